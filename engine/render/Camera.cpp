/*
 * Converts between world points, viewport fractions and screen pixels for one camera, and enters
 * the camera in the scene's RenderSystem when it is enabled. The pixel rectangle comes first: it
 * gives the aspect ratio, which shapes the projection, which together with the view matrix places
 * points on the screen. The way back inverts no matrix but works from the field of view directly,
 * so both directions must use the same clamped angle and the same rectangle. No matrix or
 * rectangle is cached, so changed fields take effect on the next call.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Camera* Camera::Main() {
    RenderSystem* system = Runtime::Get().ActiveScene().FindService<RenderSystem>();
    if (system == nullptr) return nullptr;
    for (Camera* camera : system->Cameras()) {
        if (camera->IsActiveAndEnabled() && camera->GetObject().CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

glm::ivec4 Camera::PixelRect(int screenWidth, int screenHeight) const {
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    const float x0 = std::clamp(Viewport.x, 0.f, 1.f), y0 = std::clamp(Viewport.y, 0.f, 1.f);
    const float x1 = std::clamp(Viewport.x + Viewport.z, 0.f, 1.f), y1 = std::clamp(Viewport.y + Viewport.w, 0.f, 1.f);
    // Edges are rounded, not sizes, so side-by-side viewports meet without a gap: on a screen 1281
    // pixels wide, two halves meet at 640.5, which rounds to 641, giving widths of 641 and 640.
    const int left = static_cast<int>(std::lround(x0 * w)), bottom = static_cast<int>(std::lround(y0 * h));
    const int right = static_cast<int>(std::lround(x1 * w)), top = static_cast<int>(std::lround(y1 * h));
    // The minimum of 1 keeps Aspect and ScreenToWorldPoint from dividing by zero.
    return {left, bottom, std::max(right - left, 1), std::max(top - bottom, 1)};
}

glm::ivec4 Camera::PixelRect() const {
    const RenderSystem* system = _System ? _System : GetObject().GetScene().FindService<RenderSystem>();
    if (system == nullptr) return PixelRect(RenderSystem::DefaultScreenWidth, RenderSystem::DefaultScreenHeight);
    return PixelRect(system->ScreenWidth(), system->ScreenHeight());
}

int Camera::PixelWidth() const { return PixelRect().z; }
int Camera::PixelHeight() const { return PixelRect().w; }

float Camera::Aspect() const {
    const glm::ivec4 rect = PixelRect();
    return static_cast<float>(rect.z) / static_cast<float>(rect.w);
}

float Camera::SafeNear() const { return std::max(Near, 1e-4f); }
// With Near and Far both 0 the pair becomes 0.0001 and about 0.0002, so far minus near, a divisor
// in the projection, stays above zero.
float Camera::SafeFar() const { return std::max(Far, SafeNear() * 1.001f + 1e-4f); }

glm::mat4 Camera::WorldToCameraMatrix() const {
    const Transform& transform = GetTransform();
    const glm::quat inverse = glm::conjugate(glm::normalize(transform.Rotation()));
    // Moves first, then rotates. The conjugate is the inverse just for a unit quaternion, hence
    // the normalize.
    return glm::mat4_cast(inverse) * glm::translate(glm::mat4(1.f), -transform.Position());
}

glm::mat4 Camera::ProjectionMatrix() const { return ProjectionFor(Aspect()); }

glm::mat4 Camera::ProjectionFor(float aspect) const {
    const float fov = std::clamp(FieldOfView, 1e-2f, 179.f) * math::Deg2Rad;
    // Camera space is left-handed like the world (z forward), and so is clip space: the
    // left-handed projection keeps +X on the right of the image.
    return glm::perspectiveLH_NO(fov, aspect, SafeNear(), SafeFar());
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const glm::vec4 view = WorldToCameraMatrix() * glm::vec4(world, 1.f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    // In this projection w equals the distance in front, so a point level with the camera has a w
    // of 0 and would divide by zero.
    const float w = std::abs(clip.w) > 1e-20f ? clip.w : 1e-20f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const glm::ivec4 rect = PixelRect();
    const Vector3 viewport = WorldToViewportPoint(world);
    return {static_cast<float>(rect.x) + viewport.x * static_cast<float>(rect.z),
            static_cast<float>(rect.y) + viewport.y * static_cast<float>(rect.w), viewport.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const glm::ivec4 rect = PixelRect();
    const float ndcX = (screen.x - static_cast<float>(rect.x)) / static_cast<float>(rect.z) * 2.f - 1.f;
    const float ndcY = (screen.y - static_cast<float>(rect.y)) / static_cast<float>(rect.w) * 2.f - 1.f;
    const float tanHalf = std::tan(std::clamp(FieldOfView, 1e-2f, 179.f) * math::Deg2Rad * 0.5f);
    // At 60 degrees tanHalf is about 0.577, so the top edge 10 m ahead lies about 5.77 m up.
    const Vector3 local(ndcX * tanHalf * Aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z);
    const Transform& transform = GetTransform();
    return transform.Position() + glm::normalize(transform.Rotation()) * local;
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    const Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, SafeNear()});
    // A second depth on the same pixel gives the direction; doubling the near distance, which is
    // above zero, keeps the two points apart.
    const Vector3 farPoint = ScreenToWorldPoint({screen.x, screen.y, SafeNear() * 2.f});
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

void Camera::OnEnable() { GetObject().GetScene().Service<RenderSystem>().Add(*this); }

void Camera::OnDisable() {
    if (_System != nullptr) _System->Remove(*this);
}

} // namespace engine
