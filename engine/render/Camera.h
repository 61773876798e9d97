#pragma once
// A view of the scene from its object, looking along the object's forward (+Z) axis with +Y
// up. Screen points are pixels with the origin at the bottom left of the screen and y up;
// their z is the distance in front of the camera (m, along its forward axis, negative
// behind). Cameras draw in increasing Depth, each into its Viewport part of the screen.
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/data/FieldCodec.h"
#include "engine/render/Ray.h"

namespace engine {

class RenderSystem;

enum class CameraClear {
    Sky,        // the procedural sky (RenderSystem::Sky)
    SolidColor, // ClearColor
    DepthOnly,  // keeps the colours of cameras drawn before, clears depth
    Nothing,
};

template <>
inline const EnumTable<CameraClear> EnumNames<CameraClear>{{CameraClear::Sky, "Sky"},
                                                           {CameraClear::SolidColor, "SolidColor"},
                                                           {CameraClear::DepthOnly, "DepthOnly"},
                                                           {CameraClear::Nothing, "Nothing"}};

class Camera : public Component {
public:
    float FieldOfView = 60; // degrees, vertical, 1..179
    float Near = 0.3f;      // m, > 0
    float Far = 1000;       // m, > Near
    CameraClear Clear = CameraClear::Sky;
    engine::Color ClearColor{0.19f, 0.30f, 0.47f, 1};
    float Exposure = 1; // scales the light the camera sees before the display curve, 0.05..20
    float Depth = 0;                          // drawing order among cameras, lowest first
    LayerMask CullingMask = LayerMask::All(); // layers this camera draws
    glm::vec4 Viewport{0, 0, 1, 1};           // x, y, width, height as fractions of the screen

    // The first enabled camera on an active object tagged "MainCamera" in the active scene,
    // in the order cameras were enabled; null when there is none.
    static Camera* Main();

    // Size of the camera's part of the screen (at least 1 pixel each).
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    // From world space to the camera's space (x right, y up, z forward); scale is ignored.
    glm::mat4 WorldToCameraMatrix() const;
    // From camera space to clip space (x, y, z in -w..w).
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * WorldToCameraMatrix(); }

    // World point to screen pixels (z: distance in front, m).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // World point to 0..1 across the camera's viewport (z: distance in front, m).
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // Screen pixels with z = distance in front (m) back to a world point.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // The ray from the near plane through a screen point (pixels; z ignored), unit direction.
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector2& screen) const { return ScreenPointToRay(Vector3(screen, 0.f)); }

    void OnEnable() override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("FieldOfView", &Camera::FieldOfView);
        type.Field("Near", &Camera::Near);
        type.Field("Far", &Camera::Far);
        type.Field("Clear", &Camera::Clear);
        type.Field("ClearColor", &Camera::ClearColor);
        type.Field("Exposure", &Camera::Exposure);
        type.Field("Depth", &Camera::Depth);
        type.Field("CullingMask", &Camera::CullingMask);
        type.Field("Viewport", &Camera::Viewport);
    }

private:
    friend class RenderSystem;
    // Pixel rectangle of the viewport on a screen of this size: x, y, width, height.
    glm::ivec4 PixelRect(int screenWidth, int screenHeight) const;
    glm::ivec4 PixelRect() const;
    glm::mat4 ProjectionFor(float aspect) const;
    // Near and far as used: kept positive and apart so the projection stays finite.
    float SafeNear() const;
    float SafeFar() const;

    RenderSystem* _System = nullptr;
    int _SystemSlot = -1;
};

} // namespace engine
