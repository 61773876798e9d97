#pragma once
// What the render system hands its back end each frame: per camera, the culled and sorted
// draw lists, the lights and the sky; per frame, the packed particle and trail vertices all
// views share. Everything points into the system's buffers and is valid until the call
// returns. Back ends only draw: visibility, sorting and simulation are done before.
#include <cstdint>
#include <span>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/data/FieldCodec.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkyConfig.h"

namespace engine {

class Material;
class MaterialPropertyBlock;

// One sub-mesh of one renderer with one material.
struct DrawItem {
    const engine::Mesh* Mesh = nullptr;
    engine::SubMesh Range; // into the mesh's drawn index list (Mesh::GetSubMesh with a level)
    const engine::Material* Material = nullptr;
    const MaterialPropertyBlock* Block = nullptr; // null: no overrides
    const glm::mat4* World = nullptr;             // local to world
    float Distance = 0;                           // from the camera to the bounds' centre (m)
    bool ReceiveShadows = true;
    std::uint32_t LightMask = 0; // bit i: the view's Lights[i] reaches the item's bounds
    Bounds WorldBounds;          // the renderer's world box
};

struct LightData {
    LightType Type = LightType::Point;
    Vector3 Position{0.f};
    Vector3 Direction{0, 0, 1}; // where the light shines (unit)
    Vector3 Color{1.f};         // colour times intensity
    float Range = 10;           // m
    float SpotCosOuter = 0;     // cosine of half the cone angle
    float SpotCosInner = 0;     // cosine where the cone's edge fade starts
};

enum class EffectBlend { Alpha, Additive };

template <>
inline const EnumTable<EffectBlend> EnumNames<EffectBlend>{{EffectBlend::Alpha, "Alpha"},
                                                           {EffectBlend::Additive, "Additive"}};

// One camera-facing particle.
struct ParticleVertex {
    Vector3 Position{0.f}; // world centre (m)
    float Size = 1;        // full width (m)
    Color Tint;
};

// One side of one trail point: the back end offsets Position by Offset along the direction
// across both Tangent and the view, so the strip faces the camera.
struct TrailVertex {
    Vector3 Position{0.f}; // world point on the trail's path (m)
    float Offset = 0;      // signed half width (m)
    Vector3 Tangent{0, 0, 1};
    float U = 0; // 0 at the head, 1 at the tail
    Color Tint;
};

// A run of the frame's particle or trail vertices drawn with one material (null: a soft
// round sprite or plain strip).
struct EffectBatch {
    std::uint32_t First = 0;
    std::uint32_t Count = 0;
    const engine::Material* Material = nullptr;
    EffectBlend Blend = EffectBlend::Alpha;
};

// The sun's shadow map for one view.
struct ShadowView {
    glm::mat4 LightViewProjection{1.f}; // world to the light's clip space
    int Resolution = 1024;              // texels a side of the map (the quality level's)
    int Filter = 8;                     // depth comparisons averaged per shadowed pixel (the quality level's)
    std::span<const DrawItem> Casters;  // opaque items that cast, any order
};

struct RenderView {
    glm::mat4 View{1.f};
    glm::mat4 Projection{1.f};
    glm::mat4 ViewProjection{1.f};
    Vector3 CameraPosition{0.f};
    glm::ivec4 Viewport{0, 0, 1, 1}; // pixels: x, y from the bottom left, width, height
    CameraClear Clear = CameraClear::Sky;
    Color ClearColor;
    float Exposure = 1; // scales the view's light before the display curve
    SkyConfig Sky;
    float Time = 0;                        // s of game time, moves the clouds
    const LightData* Sun = nullptr;        // the brightest directional light, or null
    std::span<const LightData> Lights;     // point and spot lights, nearest first (32 at most)
    const ShadowView* Shadow = nullptr;    // null: no sun shadow in this view
    std::span<const DrawItem> Opaque;      // front to back
    std::span<const DrawItem> Transparent; // back to front
    std::span<const EffectBatch> Particles;
    std::span<const EffectBatch> Trails;
};

struct RenderFrame {
    int Width = 0; // pixels
    int Height = 0;
    float RenderScale = 1; // the views are drawn at this share of Width and Height, then scaled up
    int MsaaSamples = 0;   // samples a pixel of the views, 0 or 1: one
    int ReflectionSize = 0; // texels a side of the sky's reflection cube, 0: no reflections
    std::span<const ParticleVertex> ParticleVertices;
    std::span<const TrailVertex> TrailVertices; // each trail a strip of vertex pairs
};

} // namespace engine
