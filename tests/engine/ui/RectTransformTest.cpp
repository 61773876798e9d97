/*
 * Checks how a RectTransform derives its rectangle from its parent's size, its anchors, pivot,
 * offset and size delta, and how that result is shared with the plain Transform. Setters come
 * first and reads such as Rect() or Size() afterwards, because reading brings the layout up to
 * date. A position written directly to the Transform flows the other way and becomes the anchored
 * position. A shared layout counter shows how far a change spreads down the hierarchy. The last
 * tests add a canvas, whose scale turns units into screen pixels, and cover rotation and point
 * lookup.
 */
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Transform.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

constexpr float Tolerance = 1e-3f;

void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, Tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, Tolerance) << what;
}

class RectTransformTest : public uitest::UiFixture {
protected:
    // A 400 x 200 parent with its pivot in the middle: its rectangle is (-200, -100)..(200, 100).
    RectTransform& MakeParent() {
        SceneObject& object = CurrentScene().CreateObject("Parent");
        auto& rect = object.AddComponent<RectTransform>();
        rect.SetSizeDelta({400, 200});
        return rect;
    }
    RectTransform& MakeChild(RectTransform& parent, const std::string& name = "Child") {
        return CurrentScene().CreateObject(name, &parent.GetTransform()).AddComponent<RectTransform>();
    }
};

struct LayoutCase {
    const char* Name;
    Vector2 AnchorMin, AnchorMax, Pivot, AnchoredPosition, SizeDelta;
    UiRect Expected; // in the parent's space
};

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangleInItsParent) {
    // The size is the anchors' span plus the size delta, and the position runs from the pivot's
    // fraction of that span to the pivot. For the bar along the top, the span is 400 x 0 at y =
    // 100, so the size is 400 x 30 and the pivot lands at (0, 95). With the pivot on the top edge,
    // the bar reaches from y = 65 to 95.
    const LayoutCase cases[] = {
        {"point anchors in the middle",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 20},
         {50, 40},
         {{-15, 0}, {35, 40}}},
        {"pinned to the bottom left", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}, {{-195, -95}, {-185, -85}}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {{-190, -95}, {190, 95}}},
        {"a bar along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 30}, {{-200, 65}, {200, 95}}},
        {"pinned to the top right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {20, 20}, {{170, 70}, {190, 90}}},
        {"stretched in a quarter", {0.5f, 0.5f}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {{0, 0}, {200, 100}}},
    };
    RectTransform& parent = MakeParent();
    for (const LayoutCase& c : cases) {
        RectTransform& child = MakeChild(parent, c.Name);
        child.SetAnchors(c.AnchorMin, c.AnchorMax);
        child.SetPivot(c.Pivot);
        child.SetAnchoredPosition(c.AnchoredPosition);
        child.SetSizeDelta(c.SizeDelta);
        ExpectNear(child.Rect().Min, c.Expected.Min, c.Name);
        ExpectNear(child.Rect().Max, c.Expected.Max, c.Name);
        ExpectNear(child.Size(), c.Expected.Size(), c.Name);
        // The local rectangle has the pivot as its origin, so its minimum depends on pivot and
        // size alone: (-200, -30) for the bar.
        ExpectNear(child.LocalRect().Min, -c.Pivot * c.Expected.Size(), c.Name);
    }
}

TEST_F(RectTransformTest, StretchedChildFollowsItsParentsSize) {
    RectTransform& parent = MakeParent();
    RectTransform& child = MakeChild(parent);
    child.SetAnchors({0, 0}, {1, 1});
    child.SetSizeDelta({-10, -10});
    ExpectNear(child.Size(), {390, 190}, "before");
    // The child is not touched here. Its size is the parent's plus the delta of -10, so 390 x 190
    // has to become 90 x 40 at the next read.
    parent.SetSizeDelta({100, 50});
    ExpectNear(child.Size(), {90, 40}, "after the parent shrank");
}

TEST_F(RectTransformTest, LayoutWritesThePivotIntoTheTransformAndKeepsZ) {
    RectTransform& parent = MakeParent();
    RectTransform& child = MakeChild(parent);
    child.SetAnchors({0, 0}, {0, 0});
    child.SetAnchoredPosition3D({10, 20, 7});
    (void)child.Rect();
    // The parent's bottom-left corner (-200, -100) plus the offset (10, 20) gives (-190, -80).
    // Layout works in the plane, so the depth of 7 must pass through unchanged.
    EXPECT_EQ(child.GetTransform().LocalPosition(), Vector3(-190, -80, 7));
    EXPECT_EQ(child.AnchoredPosition3D(), Vector3(10, 20, 7));
}

TEST_F(RectTransformTest, DirectTransformWritesBecomeTheAnchoredPosition) {
    RectTransform& parent = MakeParent();
    RectTransform& child = MakeChild(parent);
    child.SetAnchors({1, 1}, {1, 1});
    child.SetAnchoredPosition({-20, -20});
    (void)child.Rect();
    child.GetTransform().SetLocalPosition({150, 60, 0}); // the anchor point is (200, 100)
    // The write is turned back into an offset from the anchor point: 150 - 200 = -50 and 60 - 100
    // = -40.
    ExpectNear(child.AnchoredPosition(), {-50, -40}, "adopted");
    // The adopted offset now holds as the parent grows.
    parent.SetSizeDelta({600, 400});
    ExpectNear(child.AnchoredPosition(), {-50, -40}, "kept");
    // The grown parent has its top right corner at (300, 200), and adding the adopted offset (-50,
    // -40) gives (250, 160).
    const Vector3 local = child.GetTransform().LocalPosition();
    ExpectNear({local.x, local.y}, {250, 160}, "moved with the anchor");
    // A setter after a direct write wins over it.
    child.GetTransform().SetLocalPosition({0, 0, 0});
    // If the direct write to the origin were adopted after this call, the offset would read (-300,
    // -200) instead.
    child.SetAnchoredPosition({-1, -1});
    ExpectNear(child.AnchoredPosition(), {-1, -1}, "setter");
}

TEST_F(RectTransformTest, AWriteBeforeTheFirstLayoutCountsAsWellAndTheDesignersOffsetOtherwise) {
    RectTransform& parent = MakeParent();
    RectTransform& placed = MakeChild(parent);
    placed.SetAnchors({1, 1}, {1, 1});
    placed.GetTransform().SetLocalPosition({150, 60, 0}); // placed by code before any layout
    ExpectNear(placed.AnchoredPosition(), {-50, -40}, "written before layout");
    RectTransform& designed = MakeChild(parent);
    designed.SetAnchors({1, 1}, {1, 1});
    // Here nobody writes to the Transform. Taking its untouched origin for a deliberate position
    // would replace the offset with (-200, -100), so the layout has to tell the two cases apart.
    designed.SetAnchoredPosition({-20, -20});
    (void)designed.Rect();
    ExpectNear(designed.AnchoredPosition(), {-20, -20}, "untouched");
}

// LayoutCount() is a static counter, so each step compares it with a value taken just before the
// read. The counts rely on the whole chain being laid out once at the start, and on each step
// leaving it up to date for the next.
TEST_F(RectTransformTest, RecomputesOnlyWhatChanged) {
    RectTransform& parent = MakeParent();
    RectTransform& child = MakeChild(parent); // fixed size, anchored to the parent's middle
    RectTransform& grandchild = MakeChild(child, "Grandchild");
    (void)grandchild.Rect();

    std::uint64_t before = RectTransform::LayoutCount();
    (void)grandchild.Rect();
    (void)child.ScreenCorners();
    EXPECT_EQ(RectTransform::LayoutCount(), before) << "nothing changed";

    // The two layouts expected below are those of the parent and the child. The child's size is
    // fixed, so a larger parent gives the grandchild nothing new to work from.
    parent.SetSizeDelta({300, 300});
    before = RectTransform::LayoutCount();
    (void)grandchild.Rect();
    // The child is laid out again, but its own rectangle did not change: the grandchild is not.
    EXPECT_EQ(RectTransform::LayoutCount(), before + 2);

    child.SetSizeDelta({40, 40});
    before = RectTransform::LayoutCount();
    (void)grandchild.Rect();
    EXPECT_EQ(RectTransform::LayoutCount(), before + 2) << "child and grandchild";

    // The child takes in its new position, which costs one layout. The grandchild depends on the
    // child's size, not on where the child sits.
    child.GetTransform().SetLocalPosition({3, 4, 0});
    before = RectTransform::LayoutCount();
    (void)grandchild.Rect();
    EXPECT_EQ(RectTransform::LayoutCount(), before + 1) << "a move changes no size below";
}

TEST_F(RectTransformTest, ReparentingLaysOutAgainstTheNewParent) {
    RectTransform& parent = MakeParent();
    RectTransform& other = CurrentScene().CreateObject("Other").AddComponent<RectTransform>();
    other.SetSizeDelta({50, 50});
    RectTransform& child = MakeChild(parent);
    // Full stretch with a zero delta makes the child exactly as large as its parent, so its size
    // reveals which parent the layout used.
    child.SetAnchors({0, 0}, {1, 1});
    child.SetSizeDelta({0, 0});
    ExpectNear(child.Size(), {400, 200}, "first parent");
    child.GetTransform().SetParent(&other.GetTransform(), false);
    ExpectNear(child.Size(), {50, 50}, "second parent");
}

TEST_F(RectTransformTest, ScreenGeometryUsesTheCanvasScale) {
    UiSystem::SetScreenSize({1600, 1200}); // twice the reference resolution
    Canvas& canvas = MakeCanvas();
    RectTransform& element = MakeElement("Element", canvas, {10, 20}, {30, 40});
    EXPECT_FLOAT_EQ(element.CanvasScale(), 2.f);
    EXPECT_EQ(element.RootCanvas(), &canvas);
    // Canvas units are multiplied by the scale of 2: the box (10, 20)..(40, 60) becomes (20,
    // 40)..(80, 120) in pixels.
    const UiRect screen = element.ScreenRect();
    ExpectNear(screen.Min, {20, 40}, "min");
    ExpectNear(screen.Max, {80, 120}, "max");
    const Vector3 pivot = element.GetTransform().Position();
    ExpectNear({pivot.x, pivot.y}, {20, 40}, "the Transform's position is in pixels");
}

TEST_F(RectTransformTest, RotationTurnsTheCornersCounterClockwise) {
    Canvas& canvas = MakeCanvas();
    RectTransform& element = MakeElement("Needle", canvas, {80, 90}, {40, 20});
    element.SetPivot({0.5f, 0.5f});
    element.SetAnchoredPosition({100, 100});
    element.SetLocalRotation(90);
    EXPECT_NEAR(element.LocalRotation(), 90.f, 1e-3f);
    // A turn of 90 degrees maps an offset (x, y) from the pivot to (-y, x). The bottom-left offset
    // (-20, -10) becomes (10, -20), which puts that corner at (110, 80). Corners keep their
    // unrotated names and order, so corner 0 is no longer the lowest left one on the screen.
    const auto corners = element.ScreenCorners();
    // Bottom-left, top-left, top-right, bottom-right of the unrotated box, each turned by 90 degrees.
    ExpectNear(corners[0], {110, 80}, "bottom-left");
    ExpectNear(corners[1], {100 - 10, 100 - 20}, "top-left");
    ExpectNear(corners[2], {90, 120}, "top-right");
    ExpectNear(corners[3], {110, 120}, "bottom-right");
    ExpectNear(element.ScreenRect().Min, {90, 80}, "bounds min");
    ExpectNear(element.ScreenRect().Max, {110, 120}, "bounds max");
}

TEST_F(RectTransformTest, ScreenPointsMapIntoTheRotatedRectangle) {
    Canvas& canvas = MakeCanvas();
    RectTransform& element = MakeElement("Diamond", canvas, {0, 0}, {100, 100});
    element.SetPivot({0.5f, 0.5f});
    element.SetAnchoredPosition({200, 200});
    element.SetLocalRotation(45);
    struct Probe {
        Vector2 Point;
        bool Inside;
    };
    const float reach = 50.f * std::sqrt(2.f); // the corners now point along the axes
    // The diamond contains points whose horizontal and vertical distances from (200, 200) add up
    // to less than about 70.7. At (245, 245) they add up to 90. The second probe lies inside the
    // diamond but outside the unrotated square, so a test against the plain rectangle would fail
    // on both.
    const Probe probes[] = {
        {{200, 200}, true},
        {{200 + reach - 1, 200}, true},
        {{200 + reach + 1, 200}, false},
        {{200, 200 - reach + 1}, true},
        {{245, 245}, false}, // inside the unrotated square, outside the diamond
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(element.ContainsScreenPoint(probe.Point), probe.Inside) << probe.Point.x << ", " << probe.Point.y;
    }
    const auto local = element.ScreenToLocal(element.LocalToScreen({12, -7}));
    ASSERT_TRUE(local.has_value());
    ExpectNear(*local, {12, -7}, "round trip");
    // A zero scale flattens the element to a line, so no inverse mapping exists and the result is
    // empty rather than a division by zero.
    element.GetTransform().SetLocalScale({0, 1, 1});
    EXPECT_FALSE(element.ScreenToLocal({200, 200}).has_value());
}

TEST_F(RectTransformTest, CanvasRootCoversTheScreenAndFollowsItsSize) {
    Canvas& canvas = MakeCanvas("Canvas", 0, {400, 300});
    RectTransform& root = *canvas.GetRectTransform();
    ExpectNear(root.Size(), {400, 300}, "800 x 600 at scale 2");
    ExpectNear(root.ScreenRect().Min, {0, 0}, "screen min");
    ExpectNear(root.ScreenRect().Max, {800, 600}, "screen max");
    RectTransform& corner = MakeElement("TopRight", canvas, {0, 0}, {10, 10});
    corner.SetAnchors({1, 1}, {1, 1});
    corner.SetPivot({1, 1});
    // The scale becomes 1000 / 400 = 2.5, which leaves 600 / 2.5 = 240 units of height. Matching
    // on height instead would give a root of 500 x 300.
    UiSystem::SetScreenSize({1000, 600}); // matched on width: scale 2.5
    ExpectNear(root.Size(), {400, 240}, "wider screen");
    ExpectNear(corner.ScreenRect().Max, {1000, 600}, "still in the corner");
}

} // namespace
} // namespace engine
