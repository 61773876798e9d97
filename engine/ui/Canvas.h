#pragma once
// The root of a screen-space UI. Its object's RectTransform covers the whole screen in canvas
// units, scaled so that the reference resolution fits the screen: Scale() blends the width
// ratio and the height ratio logarithmically by MatchWidthOrHeight (0: width only, 1: height
// only, 0.5: both equally). The canvas writes its own Transform (position and scale) so that
// every Transform below it maps canvas units to screen pixels: Transform::Position() of a UI
// object is its pivot in pixels.
//
// Canvases draw in SortOrder, lower first, ties in the order they were enabled; each draws
// over the ones before it and is hit first by pointers.
//
// A canvas is meant to be a root object. A canvas below another canvas is an ordinary part
// of the outer one: its scaling and sort order are ignored.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Graphic;
class RectTransform;

class Canvas : public Component {
public:
    Vector2 ReferenceResolution{800.f, 600.f}; // canvas units that fit the screen
    float MatchWidthOrHeight = 0;              // 0..1, see above
    int SortOrder = 0;                         // higher draws over lower

    // Pixels per canvas unit for the current screen size (UiSystem::ScreenSize()).
    float Scale() const;
    // The same rule for any screen; 1 when either size is not positive. `match` is clamped to 0..1.
    static float ScaleFor(Vector2 screenPixels, Vector2 referenceResolution, float match);
    // The screen's size in canvas units.
    Vector2 Size() const;
    // True when no enabled canvas lies above this one.
    bool IsRootCanvas() const;
    // This object's RectTransform (the canvas adds one at creation when the object has none).
    RectTransform* GetRectTransform() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("ReferenceResolution", &Canvas::ReferenceResolution);
        type.Field("MatchWidthOrHeight", &Canvas::MatchWidthOrHeight);
        type.Field("SortOrder", &Canvas::SortOrder);
    }

private:
    friend class UiSystem;
    mutable Ref<RectTransform> _Rect;
    // The enabled graphics of the canvas's tree in draw order, as UiSystem last made them,
    // and the generations (the UI's graphics, the transforms' hierarchy) it made them at.
    std::vector<Graphic*> _Graphics;
    std::uint64_t _GraphicsAt = 0;
    std::uint64_t _HierarchyAt = 0;
};

} // namespace engine
