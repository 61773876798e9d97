/*
 * Computes each element's rectangle from its anchors, pivot and parent, and writes the resulting
 * pivot position into the Transform. Setters only mark the element dirty; geometry reads go
 * through EnsureLayout, which walks up to the root and lays out on the way back down. LayoutStep
 * skips an element unless it is dirty, its Transform was moved, or its parent's stamp differs from
 * the one last seen. Code that reads the Transform for geometry must therefore run the layout
 * first.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {
std::uint64_t layoutCount = 0;
// One counter serves all elements, so rectangles set on different parents never share a stamp. It
// is incremented before use, which leaves 0 for no parent rectangle.
std::uint64_t nextStamp = 0;
} // namespace

std::uint64_t RectTransform::LayoutCount() { return layoutCount; }

Vector2 RectTransform::MapPoint(const glm::mat4& m, Vector2 p) {
    return {m[0][0] * p.x + m[1][0] * p.y + m[3][0], m[0][1] * p.x + m[1][1] * p.y + m[3][1]};
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
    _AnchorMin = anchor;
    MarkDirty();
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
    _AnchorMax = anchor;
    MarkDirty();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    _AnchorMin = min;
    _AnchorMax = max;
    MarkDirty();
}

void RectTransform::SetPivot(Vector2 pivot) {
    _Pivot = pivot;
    MarkDirty();
}

void RectTransform::SetSizeDelta(Vector2 sizeDelta) {
    _SizeDelta = sizeDelta;
    MarkDirty();
}

Vector2 RectTransform::AnchoredPosition() const {
    // A direct Transform write is turned into an anchored position only by LayoutStep, so the
    // layout has to run before the field is read.
    Mutable().EnsureLayout();
    return _AnchoredPosition;
}

void RectTransform::OnCreate() {
    const Vector3& local = GetTransform().LocalPosition();
    _CreatedLocal = {local.x, local.y};
    _HasCreatedLocal = true;
}

// Takes the Transform's current position as the known one, so the next LayoutStep sees no move and
// keeps the anchored position being set. Before the first layout the baseline is the creation
// position instead.
void RectTransform::ForgetTransformWrite() {
    const Vector3& local = GetTransform().LocalPosition();
    if (_HasLayout) _Written = {local.x, local.y};
    else _CreatedLocal = {local.x, local.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    ForgetTransformWrite();
    _AnchoredPosition = position;
    MarkDirty();
}

Vector3 RectTransform::AnchoredPosition3D() const {
    const Vector2 xy = AnchoredPosition();
    return {xy.x, xy.y, GetTransform().LocalPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vector3 position) {
    SetAnchoredPosition({position.x, position.y});
    Transform& transform = GetTransform();
    const Vector3 local = transform.LocalPosition();
    // x and y go back unchanged, so the layout does not mistake this write for a move.
    if (local.z != position.z) transform.SetLocalPosition({local.x, local.y, position.z});
}

float RectTransform::LocalRotation() const {
    const Quaternion& q = GetTransform().LocalRotation();
    // The rotation about z taken from the quaternion, from -180 to 180 degrees. For a quarter turn
    // w and z are both about 0.707, which gives atan2(1, 0), or 90.
    return std::atan2(2.f * (q.w * q.z + q.x * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z)) * math::Rad2Deg;
}

void RectTransform::SetLocalRotation(float degrees) {
    GetTransform().SetLocalRotation(math::AngleAxis(degrees, {0, 0, 1}));
}

Vector2 RectTransform::Size() const { return LocalRect().Size(); }

UiRect RectTransform::Rect() const {
    // Must come before the position is read, because the layout may still change it.
    const UiRect local = LocalRect();
    const Vector3& position = GetTransform().LocalPosition();
    const Vector2 offset{position.x, position.y};
    return {local.Min + offset, local.Max + offset};
}

UiRect RectTransform::LocalRect() const {
    Mutable().EnsureLayout();
    return _LocalRect;
}

const glm::mat4& RectTransform::ScreenMatrix() const {
    Mutable().EnsureLayout();
    return GetTransform().LocalToWorldMatrix();
}

const glm::mat4& RectTransform::ScreenMatrix(UiRect& localRect) const {
    Mutable().EnsureLayout();
    localRect = _LocalRect;
    return GetTransform().LocalToWorldMatrix();
}

std::array<Vector2, 4> RectTransform::ScreenCorners() const {
    const UiRect r = LocalRect();
    const glm::mat4& m = GetTransform().LocalToWorldMatrix();
    return {MapPoint(m, r.Min), MapPoint(m, {r.Min.x, r.Max.y}), MapPoint(m, r.Max), MapPoint(m, {r.Max.x, r.Min.y})};
}

UiRect RectTransform::ScreenRect() const {
    const auto corners = ScreenCorners();
    // Starting from a corner rather than from zero keeps the screen origin out of the bounds.
    UiRect bounds{corners[0], corners[0]};
    for (const Vector2& corner : corners) {
        bounds.Min = glm::min(bounds.Min, corner);
        bounds.Max = glm::max(bounds.Max, corner);
    }
    return bounds;
}

Vector2 RectTransform::LocalToScreen(Vector2 local) const { return MapPoint(ScreenMatrix(), local); }

std::optional<Vector2> RectTransform::ScreenToLocal(Vector2 screen) const {
    const glm::mat4& m = ScreenMatrix();
    // Inverts the x and y part of the matrix by hand; glm indexes by column, so a and b are the
    // local x axis on screen. With a scale of 2 the determinant is 4, and a point (10, 4) from the
    // pivot maps to (5, 2).
    const float a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
    const float determinant = a * d - b * c;
    if (std::abs(determinant) < 1e-12f) return std::nullopt;
    const Vector2 p = screen - Vector2{m[3][0], m[3][1]};
    return Vector2{(d * p.x - c * p.y) / determinant, (a * p.y - b * p.x) / determinant};
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    const std::optional<Vector2> local = ScreenToLocal(screen);
    // _LocalRect can be read directly since ScreenToLocal has just brought the layout up to date.
    return local && _LocalRect.Contains(*local);
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* root = nullptr;
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        Canvas* canvas = t->GetObject().GetComponent<Canvas>();
        // Later matches overwrite earlier ones on the way up, so the outermost canvas wins;
        // disabled ones are passed over.
        if (canvas != nullptr && canvas->Enabled()) root = canvas;
    }
    return root;
}

float RectTransform::CanvasScale() const {
    const Canvas* canvas = RootCanvas();
    return canvas != nullptr ? canvas->Scale() : 1.f;
}

RectTransform* RectTransform::ParentRect() {
    const Transform* parent = GetTransform().Parent();
    // A parent without a RectTransform is looked at again when its components change, in
    // case one is added; until then the answer stays.
    const std::size_t components = parent != nullptr ? parent->GetObject().Components().size() : 0;
    if (parent != _SeenParent || (parent != nullptr && !_Parent && components != _SeenParentComponents)) {
        // A new parent forces a layout even if the stamps happen to match, as with two parents
        // that both have no RectTransform.
        if (parent != _SeenParent) _Dirty = true;
        _SeenParent = parent;
        _SeenParentComponents = components;
        _Parent = parent != nullptr ? parent->GetObject().GetComponent<RectTransform>() : nullptr;
    }
    return _Parent.Get();
}

void RectTransform::EnsureLayout() {
    if (RectTransform* parent = ParentRect()) parent->EnsureLayout();
    LayoutStep();
}

void RectTransform::SetLocalRect(const UiRect& rect) {
    // An unchanged rectangle keeps its stamp, so children are not laid out again when their parent
    // merely moves; their positions are relative to its pivot.
    if (rect == _LocalRect) return;
    _LocalRect = rect;
    _Stamp = ++nextStamp;
}

void RectTransform::LayoutStep() {
    const RectTransform* parent = ParentRect();
    // A canvas nested under another RectTransform is laid out like any other element.
    if (_Canvas != nullptr && parent == nullptr) {
        LayoutCanvasRoot();
        return;
    }
    Transform& transform = GetTransform();
    const Vector3 local = transform.LocalPosition();
    // The comparison is exact: any difference from what the layout last wrote counts as a direct
    // write.
    const bool moved = _HasLayout && (local.x != _Written.x || local.y != _Written.y);
    const bool writtenBeforeLayout =
        !_HasLayout && _HasCreatedLocal && (local.x != _CreatedLocal.x || local.y != _CreatedLocal.y);
    const std::uint64_t parentStamp = parent != nullptr ? parent->_Stamp : 0;
    if (_HasLayout && !_Dirty && !moved && parentStamp == _SeenParentStamp) return;
    ++layoutCount;

    // The moved position was relative to the previous layout, so this needs the old _Reference,
    // before it is recomputed below.
    if (moved) _AnchoredPosition = Vector2{local.x, local.y} - _Reference;
    const UiRect parentRect = parent != nullptr ? parent->_LocalRect : UiRect{};
    // Example on one axis: parent from -50 to 50, anchors 0 and 1, SizeDelta -20, pivot 0.5. The
    // anchor points are -50 and 50, the size 80 and the reference point 0. An anchored position of
    // 5 puts the pivot at 5 and the local rectangle runs from -40 to 40.
    const Vector2 anchorMin = parentRect.Min + _AnchorMin * parentRect.Size();
    const Vector2 anchorMax = parentRect.Min + _AnchorMax * parentRect.Size();
    const Vector2 size = (anchorMax - anchorMin) + _SizeDelta;
    _Reference = anchorMin + (anchorMax - anchorMin) * _Pivot;
    // Before the first layout there is no earlier reference point, so this case has to wait for
    // the new one.
    if (writtenBeforeLayout) _AnchoredPosition = Vector2{local.x, local.y} - _Reference;
    const Vector2 position = _Reference + _AnchoredPosition;
    SetLocalRect({-_Pivot * size, (Vector2{1.f} - _Pivot) * size});

    // Recorded so that the layout's own write below is not taken for a move next time.
    _Written = position;
    _SeenParentStamp = parentStamp;
    _Dirty = false;
    _HasLayout = true;
    if (local.x != position.x || local.y != position.y) transform.SetLocalPosition({position.x, position.y, local.z});
}

void RectTransform::LayoutCanvasRoot() {
    // The whole screen, in canvas units; the Transform maps those units to pixels.
    const Vector2 screen = UiSystem::ScreenSize();
    const float scale = _Canvas->Scale();
    // A 1920 by 1080 screen at scale 2 gives 960 by 540 canvas units; with the pivot at 0.5 the
    // Transform sits at pixel (960, 540).
    const Vector2 size = screen / scale;
    const Vector2 position = _Pivot * screen;
    Transform& transform = GetTransform();
    const Vector3 local = transform.LocalPosition();
    const Vector3 wantedScale{scale, scale, 1.f};
    const UiRect rect{-_Pivot * size, (Vector2{1.f} - _Pivot) * size};
    // Unlike in LayoutStep, a direct write to this Transform is not adopted: it makes `placed`
    // false and is overwritten.
    const bool placed = local.x == position.x && local.y == position.y && transform.LocalScale() == wantedScale;
    if (_HasLayout && !_Dirty && placed && rect == _LocalRect) return;
    ++layoutCount;
    SetLocalRect(rect);
    _Reference = position;
    _Written = position;
    _SeenParentStamp = 0;
    _Dirty = false;
    _HasLayout = true;
    if (local.x != position.x || local.y != position.y) transform.SetLocalPosition({position.x, position.y, local.z});
    if (transform.LocalScale() != wantedScale) transform.SetLocalScale(wantedScale);
}

} // namespace engine
