/*
 * Checks that the packer hands out places inside a square atlas, keeps boxes a gap apart and
 * refuses what does not fit. One test packs a stream of mixed sizes until the first refusal, then
 * compares all pairs of places it got. The other uses small atlases whose answers can be worked
 * out by hand.
 */
#include "engine/ui/AtlasPacker.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

struct Placed {
    AtlasPlace At;
    int Width, Height;
};

// Boxes are apart as soon as one axis has the full gap. With a gap of 1, a 32-wide box at X 0 and
// another at X 33 pass, since 33 < 0 + 32 + 1 is false.
bool Overlap(const Placed& a, const Placed& b) {
    // Boxes closer than the gap count as touching.
    return a.At.X < b.At.X + b.Width + AtlasPacker::Gap && b.At.X < a.At.X + a.Width + AtlasPacker::Gap &&
           a.At.Y < b.At.Y + b.Height + AtlasPacker::Gap && b.At.Y < a.At.Y + a.Height + AtlasPacker::Gap;
}

TEST(AtlasPacker, BoxesStayInsideAndApart) {
    AtlasPacker packer(128);
    std::vector<Placed> placed;
    // Sizes of a glyph set: tall and short, wide and narrow, in no particular order.
    for (int i = 0; i < 200; ++i) {
        // Widths run from 3 to 21 and heights from 4 to 26; i = 3 gives 5 x 14.
        const int width = 3 + (i * 7) % 19;
        const int height = 4 + (i * 11) % 23;
        const std::optional<AtlasPlace> at = packer.Place(width, height);
        if (!at) break;
        placed.push_back({*at, width, height});
    }
    // Keeps the pair checks below from passing on an almost empty list.
    ASSERT_GT(placed.size(), 20u);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& box = placed[i];
        EXPECT_GE(box.At.X, 0);
        EXPECT_GE(box.At.Y, 0);
        EXPECT_LE(box.At.X + box.Width, 128);
        EXPECT_LE(box.At.Y + box.Height, 128);
        for (std::size_t j = i + 1; j < placed.size(); ++j) EXPECT_FALSE(Overlap(box, placed[j])) << i << " " << j;
    }
}

TEST(AtlasPacker, RefusesWhatCannotFit) {
    struct Case {
        int Width, Height;
    };
    for (const Case& c : {Case{0, 4}, Case{4, 0}, Case{-1, 4}, Case{65, 4}, Case{4, 65}}) {
        AtlasPacker packer(64);
        EXPECT_FALSE(packer.Place(c.Width, c.Height).has_value()) << c.Width << " x " << c.Height;
    }
    // Halves of the atlas do not fit twice: the gap needs a texel; 31 texels do.
    AtlasPacker halves(64);
    // 32 + 1 + 32 is 65, one more than the atlas has.
    ASSERT_TRUE(halves.Place(32, 32).has_value());
    EXPECT_FALSE(halves.Place(32, 32).has_value());
    AtlasPacker narrower(64);
    ASSERT_TRUE(narrower.Place(32, 32).has_value());
    const std::optional<AtlasPlace> beside = narrower.Place(31, 32);
    ASSERT_TRUE(beside.has_value());
    EXPECT_EQ(beside->X, 33);
    EXPECT_EQ(beside->Y, 0);
    const std::optional<AtlasPlace> below = narrower.Place(31, 31);
    ASSERT_TRUE(below.has_value());
    EXPECT_EQ(below->X, 0);
    EXPECT_EQ(below->Y, 33);
    // A box may fill the atlas, as no gap is kept at the border.
    AtlasPacker exact(64);
    ASSERT_TRUE(exact.Place(64, 64).has_value());
    EXPECT_FALSE(exact.Place(1, 1).has_value());
}

} // namespace
} // namespace engine
