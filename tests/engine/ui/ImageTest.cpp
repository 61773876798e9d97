/*
 * Checks the geometry an Image puts into an overlay batch, reading positions, texture coordinates
 * and tints straight from the batch's vertices. The tests place a 100 x 100 square, change its
 * fields, and draw it again into a fresh batch. Fill shapes are judged by total area and centre of
 * mass, so those checks hold however the image splits its shape into triangles. Exact vertices are
 * compared where the order of a quad's corners matters.
 */
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

class ImageTest : public uitest::UiFixture {
protected:
    // A 100 x 100 image covering (100, 100)..(200, 200) on the screen.
    Image& MakeSquare() {
        Canvas& canvas = MakeCanvas();
        return MakeImage("Gauge", canvas, {100, 100}, {100, 100});
    }
    // Calls the image's own Draw on an empty batch, so the vertex and command counts belong to
    // this image alone.
    static OverlayBatch Draw(Image& image) {
        OverlayBatch batch;
        image.Draw(batch);
        return batch;
    }
};

// Total area and area-weighted centroid (relative to the square's centre) of a batch's triangles.
struct Coverage {
    float Area = 0;
    Vector2 Centroid{0.f};
};
// Adds up triangles by area and divides the summed centroids by the total at the end. The absolute
// value makes winding irrelevant, but overlapping triangles would be counted twice, which shows up
// as too large an area.
Coverage Measure(const OverlayBatch& batch) {
    Coverage coverage;
    Vector2 weighted{0.f};
    const auto& v = batch.Vertices();
    const auto& index = batch.Indices();
    // Writing the bound as i + 2 keeps an empty index list from wrapping around, as size() - 2
    // would in unsigned arithmetic.
    for (std::size_t i = 0; i + 2 < index.size(); i += 3) {
        const Vector2 a = v[index[i]].Position, b = v[index[i + 1]].Position, c = v[index[i + 2]].Position;
        const float area = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        coverage.Area += area;
        weighted += area * (a + b + c) / 3.f;
    }
    // An empty batch keeps a zero centroid instead of dividing by zero. (150, 150) is the centre
    // of MakeSquare's rectangle, so this offset is valid for that square only.
    if (coverage.Area > 0) coverage.Centroid = weighted / coverage.Area - Vector2{150, 150};
    return coverage;
}

TEST_F(ImageTest, SimpleImageIsOneQuadOverItsRectangle) {
    Image& image = MakeSquare();
    Texture texture;
    image.Sprite = &texture;
    image.UvMin = {0.25f, 0.5f};
    image.UvMax = {0.75f, 1.f};
    image.Color = {1, 0.5f, 0.25f, 1};
    image.SetTint({0.5f, 1, 1, 0.5f});
    const OverlayBatch batch = Draw(image);
    ASSERT_EQ(batch.Vertices().size(), 4u);
    ASSERT_EQ(batch.Commands().size(), 1u);
    EXPECT_EQ(batch.Commands()[0].Image, &texture);
    EXPECT_EQ(batch.Vertices()[0].Position, Vector2(100, 100));
    EXPECT_EQ(batch.Vertices()[2].Position, Vector2(200, 200));
    EXPECT_EQ(batch.Vertices()[0].UV, Vector2(0.25f, 0.5f));
    EXPECT_EQ(batch.Vertices()[2].UV, Vector2(0.75f, 1.f));
    EXPECT_EQ(batch.Vertices()[0].Tint, (Color{0.5f, 0.5f, 0.25f, 0.5f})) << "colour times tint";
}

struct FillCase {
    const char* Name;
    FillMethod Method;
    int Origin;
    float Amount;
    bool Clockwise;
    float Area;       // of the 100 x 100 square
    int SideX, SideY; // sign of the covered part's centroid from the centre (0: on the axis)
};

TEST_F(ImageTest, FilledImagesCoverTheirShareFromTheirOrigin) {
    // Clockwise from the bottom sweeps towards the left, so a quarter covers the lower left 50 x
    // 50 square with its centroid at (-25, -25). At seven eighths, the missing triangle of 1250
    // lies at about (16.7, -33.3), which pushes the remaining 8750 to about (-2.4, 4.8), hence the
    // signs -1 and 1.
    const FillCase cases[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0, 0.25f, true, 2500, -1, 0},
        {"horizontal from the right", FillMethod::Horizontal, 1, 0.25f, true, 2500, 1, 0},
        {"vertical from the bottom", FillMethod::Vertical, 0, 0.5f, true, 5000, 0, -1},
        {"vertical from the top", FillMethod::Vertical, 1, 0.5f, true, 5000, 0, 1},
        {"radial from the bottom, clockwise", FillMethod::Radial360, 0, 0.25f, true, 2500, -1, -1},
        {"radial from the bottom, counter-clockwise", FillMethod::Radial360, 0, 0.25f, false, 2500, 1, -1},
        {"radial from the right, clockwise", FillMethod::Radial360, 1, 0.25f, true, 2500, 1, -1},
        {"radial from the top, clockwise", FillMethod::Radial360, 2, 0.25f, true, 2500, 1, 1},
        {"radial from the left, clockwise", FillMethod::Radial360, 3, 0.25f, true, 2500, -1, 1},
        {"radial half", FillMethod::Radial360, 0, 0.5f, true, 5000, -1, 0},
        {"radial eighth", FillMethod::Radial360, 0, 0.125f, true, 1250, -1, -1},
        {"radial seven eighths", FillMethod::Radial360, 0, 0.875f, true, 8750, -1, 1},
        {"radial full", FillMethod::Radial360, 2, 1.f, false, 10000, 0, 0},
        {"an origin out of range counts as 0", FillMethod::Radial360, 9, 0.25f, true, 2500, -1, -1},
        {"an amount above 1 is clamped", FillMethod::Horizontal, 0, 4.f, true, 10000, 0, 0},
    };
    Image& image = MakeSquare();
    image.Type = ImageType::Filled;
    for (const FillCase& c : cases) {
        image.Method = c.Method;
        image.FillOrigin = c.Origin;
        image.FillAmount = c.Amount;
        image.FillClockwise = c.Clockwise;
        const Coverage coverage = Measure(Draw(image));
        EXPECT_NEAR(coverage.Area, c.Area, 0.5f) << c.Name;
        // The band of half a unit absorbs rounding for shapes centred on an axis. It stays well
        // below the smallest real offset in the table, about 2.4.
        auto side = [](float v) { return v > 0.5f ? 1 : v < -0.5f ? -1 : 0; };
        EXPECT_EQ(side(coverage.Centroid.x), c.SideX) << c.Name;
        EXPECT_EQ(side(coverage.Centroid.y), c.SideY) << c.Name;
    }
}

TEST_F(ImageTest, EmptyFillDrawsNothingAndSimpleIgnoresTheAmount) {
    Image& image = MakeSquare();
    image.FillAmount = 0;
    // MakeSquare leaves the type at its default, so this draw takes the simple path, where a zero
    // amount still gives the full quad.
    EXPECT_EQ(Draw(image).Vertices().size(), 4u) << "Simple";
    image.Type = ImageType::Filled;
    for (FillMethod method : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360}) {
        image.Method = method;
        EXPECT_TRUE(Draw(image).Vertices().empty()) << static_cast<int>(method);
    }
}

TEST_F(ImageTest, FillsCropTheSpriteInsteadOfSqueezingIt) {
    Image& image = MakeSquare();
    image.Type = ImageType::Filled;
    image.Method = FillMethod::Horizontal;
    image.FillOrigin = 1;
    image.FillAmount = 0.5f;
    OverlayBatch batch = Draw(image);
    ASSERT_EQ(batch.Vertices().size(), 4u);
    // Half filled from the right starts at x = 150, and the left UV moves to 0.5 with it, so the
    // visible half keeps its texel density.
    EXPECT_EQ(batch.Vertices()[0].Position, Vector2(150, 100));
    EXPECT_EQ(batch.Vertices()[0].UV, Vector2(0.5f, 0.f));
    EXPECT_EQ(batch.Vertices()[2].UV, Vector2(1.f, 1.f));

    image.Method = FillMethod::Radial360;
    image.FillOrigin = 0;
    batch = Draw(image);
    // The amount is still 0.5 from above. Wherever the fan places a vertex, its UV must be its
    // fraction of the whole square: the centre (150, 150) maps to (0.5, 0.5).
    for (const OverlayVertex& vertex : batch.Vertices()) {
        EXPECT_NEAR(vertex.UV.x, (vertex.Position.x - 100) / 100, 1e-5f);
        EXPECT_NEAR(vertex.UV.y, (vertex.Position.y - 100) / 100, 1e-5f);
    }
    EXPECT_EQ(batch.Vertices()[0].Position, Vector2(150, 150)) << "the fan's centre";
}

TEST_F(ImageTest, RotatedImagesDrawRotatedQuads) {
    Image& image = MakeSquare();
    RectTransform& rect = *image.GetRectTransform();
    // The anchored position places the pivot, so moving the pivot to the middle needs the new
    // position (150, 150) to keep the square where it was. The bottom-left offset (-50, -50)
    // turned by 45 degrees becomes (0, -70.7).
    rect.SetPivot({0.5f, 0.5f});
    rect.SetAnchoredPosition({150, 150});
    rect.SetLocalRotation(45);
    const OverlayBatch batch = Draw(image);
    ASSERT_EQ(batch.Vertices().size(), 4u);
    const float reach = 50.f * std::sqrt(2.f);
    EXPECT_NEAR(batch.Vertices()[0].Position.x, 150, 1e-3f) << "the bottom-left corner now points down";
    EXPECT_NEAR(batch.Vertices()[0].Position.y, 150 - reach, 1e-3f);
}

} // namespace
} // namespace engine
