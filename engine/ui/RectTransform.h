#pragma once
// Layout of a UI object inside its parent's rectangle, kept beside the object's Transform.
//
// Units are canvas units. The parent's rectangle (its RectTransform; a zero-size rectangle
// at the parent's origin when the parent has none) gives two anchor points, AnchorMin and
// AnchorMax, as fractions (normally 0..1) of its size. The element's size is the distance
// between the anchor points plus SizeDelta. Its pivot (Pivot, as fractions of its own size)
// sits AnchoredPosition away from the anchors' reference point, the point between the anchor
// points at the pivot's fractions. Anchors together pin a fixed-size element to a point of
// the parent; anchors apart stretch it with the parent.
//
// The layout writes the pivot's place into the Transform's local position x and y; the
// local z is AnchoredPosition3D's z. Rotation about z and scale stay the Transform's own. A
// local position written to the Transform directly becomes the new anchored position. A
// root canvas's RectTransform is sized and placed by its Canvas (see Canvas.h).
//
// Layout is lazy and incremental: reading any geometry brings the element and its ancestors
// up to date, parent before child, and an element is recomputed only when one of its
// fields, its parent's rectangle, its Transform's local position or the screen changed.
//
// Limitation: the Transforms above a canvas must keep the identity pose; screen geometry
// projects the 3D pose onto the screen plane (only rotation about z is meant).
#include <array>
#include <cstdint>
#include <optional>

#include <glm/mat4x4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
public:
    // Remembers the Transform's local position as loaded, so that a write to it before the
    // first layout (a freshly cloned element placed by code) is taken as the new anchored
    // position like any later write.
    void OnCreate() override;

    // Layout fields. Setting one marks the element for layout at the next read.
    Vector2 AnchorMin() const { return _AnchorMin; }
    Vector2 AnchorMax() const { return _AnchorMax; }
    void SetAnchorMin(Vector2 anchor);
    void SetAnchorMax(Vector2 anchor);
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 Pivot() const { return _Pivot; }
    void SetPivot(Vector2 pivot);
    Vector2 SizeDelta() const { return _SizeDelta; }
    void SetSizeDelta(Vector2 sizeDelta);
    // The pivot's offset from the anchors' reference point (reflects direct Transform writes).
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    // The anchored position with the Transform's local z.
    Vector3 AnchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 position);
    // Rotation about z in degrees, counter-clockwise positive; stored in the Transform.
    float LocalRotation() const;
    void SetLocalRotation(float degrees);

    // Geometry, all brought up to date on read.
    // The element's size in canvas units.
    Vector2 Size() const;
    // The rectangle in the parent's space (the parent's pivot at the origin), before the
    // element's own rotation and scale.
    UiRect Rect() const;
    // The rectangle in the element's own space (its pivot at the origin).
    UiRect LocalRect() const;
    // Maps the element's own space to screen pixels.
    const glm::mat4& ScreenMatrix() const;
    // ScreenMatrix, with LocalRect written to `localRect`: the layout is brought up to date
    // once for both, as a graphic's draw needs them together every frame.
    const glm::mat4& ScreenMatrix(UiRect& localRect) const;
    // The rectangle's corners in screen pixels: bottom-left, top-left, top-right, bottom-right
    // (of the unrotated rectangle, so a rotated element gives a rotated quad).
    std::array<Vector2, 4> ScreenCorners() const;
    // Bounds of ScreenCorners.
    UiRect ScreenRect() const;
    Vector2 LocalToScreen(Vector2 local) const;
    // The point in the element's own space; nullopt when the element is scaled to nothing.
    std::optional<Vector2> ScreenToLocal(Vector2 screen) const;
    bool ContainsScreenPoint(Vector2 screen) const;
    // Maps a point through a ScreenMatrix (x and y only).
    static Vector2 MapPoint(const glm::mat4& screenMatrix, Vector2 local);

    // The outermost enabled canvas above (or on) this object, or null.
    Canvas* RootCanvas() const;
    // Pixels per canvas unit: the root canvas's scale, 1 without one.
    float CanvasScale() const;

    // Number of element layouts computed since start (for tests and benchmarks).
    static std::uint64_t LayoutCount();

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("AnchorMin", &RectTransform::_AnchorMin);
        type.Field("AnchorMax", &RectTransform::_AnchorMax);
        type.Field("Pivot", &RectTransform::_Pivot);
        type.Field("AnchoredPosition", &RectTransform::_AnchoredPosition);
        type.Field("SizeDelta", &RectTransform::_SizeDelta);
    }

private:
    friend class Canvas;

    // Geometry reads are logically const; the layout they trigger only refreshes caches
    // (and writes the derived local position), so they go through this.
    RectTransform& Mutable() const { return const_cast<RectTransform&>(*this); }
    void EnsureLayout();
    // Lays this element out, assuming its parent's layout is current.
    void LayoutStep();
    void LayoutCanvasRoot();
    void SetLocalRect(const UiRect& rect);
    RectTransform* ParentRect();
    void MarkDirty() { _Dirty = true; }
    // A direct write to Transform's local position since the last layout is discarded.
    void ForgetTransformWrite();

    Vector2 _AnchorMin{0.5f, 0.5f};
    Vector2 _AnchorMax{0.5f, 0.5f};
    Vector2 _Pivot{0.5f, 0.5f};
    Vector2 _AnchoredPosition{0.f, 0.f};
    Vector2 _SizeDelta{100.f, 100.f};

    Canvas* _Canvas = nullptr; // the enabled Canvas on this object, set by it
    bool _Dirty = true;
    bool _HasLayout = false;
    UiRect _LocalRect;
    Vector2 _Reference{0.f};  // the anchors' reference point in the parent's space
    Vector2 _Written{0.f};    // the local x, y the layout last wrote
    Vector2 _CreatedLocal{0.f}; // the local x, y at creation, until the first layout
    bool _HasCreatedLocal = false;
    std::uint64_t _Stamp = 0; // changes whenever _LocalRect changes
    std::uint64_t _SeenParentStamp = 0;
    const Transform* _SeenParent = nullptr;
    std::size_t _SeenParentComponents = 0; // the parent's component count when last looked at
    Ref<RectTransform> _Parent;
};

} // namespace engine
