#pragma once
// Base of what a UI object draws (Image, Text): a colour, a raycast-target flag and a tint
// that a Selectable sets for its states; what is drawn is Color times the tint.
//
// A graphic draws while it is enabled on an active object and its colour times tint has
// alpha above zero. Pointers hit it while it is enabled on an active object with
// RaycastTarget set, whatever its alpha, so a transparent image can catch touches.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiRect.h"

#include <glm/mat4x4.hpp>

namespace engine {

class OverlayBatch;
class RectTransform;
class Texture;

class Graphic : public Component {
public:
    engine::Color Color;
    bool RaycastTarget = true;

    // A multiplier kept apart from Color, so state tints and game colour writes do not fight.
    const engine::Color& Tint() const { return _Tint; }
    void SetTint(const engine::Color& tint) { _Tint = tint; }
    // Color times Tint, component-wise.
    engine::Color DrawColor() const;
    // Drawn this frame: active, enabled and DrawColor alpha above zero.
    bool IsVisible() const;

    // This object's RectTransform (added at creation when the object has none).
    RectTransform* GetRectTransform() const;
    // True when the screen point lies on the graphic (by default, inside its rectangle).
    virtual bool HitTest(Vector2 screenPoint) const;
    // Appends the graphic in screen pixels; UiSystem calls it only when IsVisible().
    virtual void Draw(OverlayBatch& batch) = 0;

    void OnCreate() override;
    // The scene's UI keeps lists of the graphics it draws; these tell it to remake them.
    void OnEnable() override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Color", &Graphic::Color);
        type.Field("RaycastTarget", &Graphic::RaycastTarget);
    }

protected:
    // Appends a rectangle of the element's own space, with its texture coordinates.
    static void AddLocalQuad(OverlayBatch& batch, const Texture* image, const glm::mat4& screenMatrix,
                             const UiRect& local, const UiRect& uv, const engine::Color& tint);

private:
    engine::Color _Tint;
    mutable Ref<RectTransform> _Rect;
};

} // namespace engine
