#include "tools/soundgen/Noise.h"

#include <gtest/gtest.h>

namespace {

TEST(NoiseTest, SeededSequencesRepeatAndDiffer) {
    soundgen::Noise a(7), b(7), c(8);
    int differ = 0;
    double sum = 0;
    double low = 1, high = -1;
    for (int i = 0; i < 100000; ++i) {
        const double x = a.Bipolar();
        EXPECT_EQ(x, b.Bipolar());
        if (x != c.Bipolar()) ++differ;
        sum += x;
        low = std::min(low, x);
        high = std::max(high, x);
    }
    EXPECT_GT(differ, 99990);
    EXPECT_NEAR(sum / 100000, 0.0, 0.01); // white: no offset
    EXPECT_GE(low, -1.0);
    EXPECT_LT(high, 1.0);
    EXPECT_LT(low, -0.999);
    EXPECT_GT(high, 0.999);
}

TEST(NoiseTest, TheSequenceIsPinned) {
    // Generated sounds must not change with the compiler or library, so the numbers are fixed.
    soundgen::Noise noise(42);
    for (std::uint32_t expected : {3413346080u, 3508673569u, 3540666473u}) EXPECT_EQ(noise.NextBits(), expected);
}

} // namespace
