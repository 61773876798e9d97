/*
 * Checks how a canvas works out its scale from the screen size, and how it joins the UI system and
 * relates to a canvas above it. The scale is tested as a pure function with a table of sizes; the
 * other tests build canvases in a scene and read back the registered list, the size and the root.
 */
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

class CanvasTest : public uitest::UiFixture {};

// The two ratios are mixed by their logarithms, so doubling one and halving the other cancel out:
// 1600 x 300 against 800 x 600 gives ratios 2 and 0.5, and an even match gives 1 where a plain
// average would give 1.25.
TEST(CanvasScale, BlendsWidthAndHeightRatiosLogarithmically) {
    struct Case {
        Vector2 Screen, Reference;
        float Match, Expected;
    };
    const Case cases[] = {
        {{800, 600}, {800, 600}, 0.5f, 1.f},
        {{1600, 600}, {800, 600}, 0.f, 2.f},             // width only
        {{1600, 600}, {800, 600}, 1.f, 1.f},             // height only
        {{1600, 600}, {800, 600}, 0.5f, std::sqrt(2.f)}, // the geometric mean
        {{1600, 300}, {800, 600}, 0.5f, 1.f},            // twice as wide, half as high
        {{1600, 600}, {800, 600}, 3.f, 1.f},             // match clamped to 1
        {{1600, 600}, {800, 600}, -1.f, 2.f},            // and to 0
        {{0, 600}, {800, 600}, 0.f, 1.f},                // degenerate sizes
        {{800, 600}, {0, 600}, 0.f, 1.f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Canvas::ScaleFor(c.Screen, c.Reference, c.Match), c.Expected, 1e-5f)
            << c.Screen.x << "x" << c.Screen.y << " match " << c.Match;
    }
}

TEST_F(CanvasTest, AddsItsRectTransformAndRegistersWhileEnabled) {
    Canvas& canvas = MakeCanvas();
    ASSERT_NE(canvas.GetRectTransform(), nullptr);
    // The canvas itself and the RectTransform it added.
    EXPECT_EQ(canvas.GetObject().Components().size(), 2u);
    EXPECT_EQ(Ui().Canvases().size(), 1u);
    canvas.SetEnabled(false);
    EXPECT_TRUE(Ui().Canvases().empty());
    canvas.GetObject().SetActive(true);
    canvas.SetEnabled(true);
    EXPECT_EQ(Ui().Canvases().size(), 1u);
    UiSystem::SetScreenSize({1600, 1200});
    EXPECT_FLOAT_EQ(canvas.Scale(), 2.f);
    // The size is in canvas units: 1600 x 1200 pixels at scale 2.
    EXPECT_EQ(canvas.Size(), Vector2(800, 600));
}

TEST_F(CanvasTest, ACanvasBelowAnotherIsNotARoot) {
    Canvas& outer = MakeCanvas("Outer");
    SceneObject& inner = CurrentScene().CreateObject("Inner", &outer.GetTransform());
    auto& nested = inner.AddComponent<Canvas>();
    EXPECT_TRUE(outer.IsRootCanvas());
    EXPECT_FALSE(nested.IsRootCanvas());
    // Its object lays out as an ordinary element of the outer canvas.
    RectTransform& rect = *nested.GetRectTransform();
    // With anchors and pivot at the bottom-left corner, the size delta alone decides where the
    // top-right corner lies.
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0, 0});
    rect.SetSizeDelta({10, 10});
    EXPECT_EQ(rect.ScreenRect().Max, Vector2(10, 10));
    EXPECT_EQ(rect.RootCanvas(), &outer);
}

} // namespace
} // namespace engine
