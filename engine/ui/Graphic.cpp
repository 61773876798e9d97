/*
 * Supplies what drawable UI elements share: the tinted colour, the visibility and hit tests, and a
 * helper that turns a local rectangle into two triangles. Enabling or disabling an element
 * notifies the scene's UiSystem, while colour and tint are read afresh whenever visibility is
 * asked for.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/OverlayBatch.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

engine::Color Graphic::DrawColor() const {
    return {Color.r * _Tint.r, Color.g * _Tint.g, Color.b * _Tint.b, Color.a * _Tint.a};
}

bool Graphic::IsVisible() const { return IsActiveAndEnabled() && DrawColor().a > 0; }

// Looks the component up on first use and keeps it in a mutable reference, so const callers can
// fill the cache. While the reference is empty, each call searches again.
RectTransform* Graphic::GetRectTransform() const {
    if (!_Rect) _Rect = GetComponent<RectTransform>();
    return _Rect.Get();
}

bool Graphic::HitTest(Vector2 screenPoint) const {
    const RectTransform* rect = GetRectTransform();
    // Without a rectangle the element cannot be hit.
    return rect != nullptr && rect->ContainsScreenPoint(screenPoint);
}

void Graphic::OnCreate() {
    // Checks first, so an object that already has a rectangle keeps it and its layout.
    if (GetComponent<RectTransform>() == nullptr) GetObject().AddComponent<RectTransform>();
}

void Graphic::OnEnable() {
    // A scene without its UI yet has no lists to remake: they start out stale.
    if (UiSystem* system = GetObject().GetScene().FindService<UiSystem>()) system->GraphicsChanged();
}

void Graphic::OnDisable() {
    if (UiSystem* system = GetObject().GetScene().FindService<UiSystem>()) system->GraphicsChanged();
}

void Graphic::AddLocalQuad(OverlayBatch& batch, const Texture* image, const glm::mat4& screenMatrix,
                           const UiRect& local, const UiRect& uv, const engine::Color& tint) {
    // Mapped corner by corner rather than as a rectangle: the element may be rotated.
    const OverlayVertex vertices[4] = {
        {RectTransform::MapPoint(screenMatrix, local.Min), uv.Min, tint},
        {RectTransform::MapPoint(screenMatrix, {local.Max.x, local.Min.y}), {uv.Max.x, uv.Min.y}, tint},
        {RectTransform::MapPoint(screenMatrix, local.Max), uv.Max, tint},
        {RectTransform::MapPoint(screenMatrix, {local.Min.x, local.Max.y}), {uv.Min.x, uv.Max.y}, tint},
    };
    // Corners run bottom left, bottom right, top right, top left in local space; the two triangles
    // share the diagonal from 0 to 2.
    static constexpr std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    batch.AddTriangles(image, vertices, 4, indices, 6);
}

} // namespace engine
