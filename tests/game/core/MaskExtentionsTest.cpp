/*
 * Checks that LayerInMask tests a single bit of the mask, with the layer number taken modulo 32.
 */
#include "game/core/MaskExtentions.h"

#include <ostream>

#include <gtest/gtest.h>

namespace game {
namespace {

struct MaskCase {
    unsigned Bits;
    int Layer;
    bool Expected;
};

std::ostream& operator<<(std::ostream& out, const MaskCase& c) { return out << "mask " << c.Bits << ", layer " << c.Layer; }

class MaskExtentionsTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskExtentionsTest, TestsTheLayersBitModulo32) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(MaskExtentions::LayerInMask(engine::LayerMask{c.Bits}, c.Layer), c.Expected)
        << "mask " << c.Bits << ", layer " << c.Layer;
}

// Layers past 31 wrap round: 63 mod 32 = 31 finds the top bit and 32 mod 32 = 0 the lowest. A
// plain C++ shift of a 32-bit value by such a number would be undefined.
INSTANTIATE_TEST_SUITE_P(Cases, MaskExtentionsTest,
                         ::testing::Values(MaskCase{1u << 8, 8, true}, MaskCase{1u << 8, 9, false},
                                           MaskCase{1u << 8, 40, true},   // 40 mod 32 = 8
                                           MaskCase{1u << 31, 31, true}, MaskCase{1u << 31, 63, true},
                                           MaskCase{1u << 0, 32, true}, MaskCase{0u, 0, false},
                                           MaskCase{0xffffffffu, 17, true}));

} // namespace
} // namespace game
