/*
 * Checks the value noise function PerlinNoise by its mathematical properties instead of recorded
 * outputs: exact midpoints on the lattice, range, continuity, repetition and non-finite input. The
 * tests are independent and share no state.
 */
#include "engine/core/PerlinNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(PerlinNoiseTest, IsHalfAtLatticePoints) {
    // At whole coordinates the offset within the cell is zero, so gradients contribute nothing and
    // the middle value remains. 1e7 is below 2^24 and therefore still an exact float.
    const float lattice[][2] = {{0, 0}, {1, 0}, {0, 1}, {17, -3}, {-1, -1}, {255, 256}, {-1000, 4096}, {1e7f, 3}};
    for (const auto& point : lattice) {
        EXPECT_EQ(PerlinNoise(point[0], point[1]), 0.5f) << point[0] << ", " << point[1];
    }
}

TEST(PerlinNoiseTest, StaysInUnitRangeAndUsesMostOfIt) {
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = -300; i < 300; ++i) {
        for (int j = -300; j < 300; ++j) {
            const float value = PerlinNoise(i * 0.137f, j * 0.113f);
            ASSERT_GE(value, 0.0f);
            ASSERT_LE(value, 1.0f);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
    }
    // Without these two limits a function that returned 0.5 everywhere would pass.
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
}

TEST(PerlinNoiseTest, IsContinuousIncludingAcrossCellEdges) {
    // The field's slope is bounded, so a tiny step gives a proportionally tiny change, also
    // where a step crosses from one lattice cell into the next.
    constexpr float Step = 1e-3f;
    constexpr float MaxSlope = 3.0f;
    float largest = 0.0f;
    for (int i = -200; i < 200; ++i) {
        for (int j = -50; j < 50; ++j) {
            // Half a step back puts the cell edge in the middle of the step: for i = 20 it runs
            // from 0.9995 to 1.0005.
            const float x = i * 0.05f - Step * 0.5f;
            const float y = j * 0.25f + 0.0371f;
            const float here = PerlinNoise(x, y);
            largest = std::max(largest, std::fabs(PerlinNoise(x + Step, y) - here));
            // Swapping the arguments tests the slope along the second axis too.
            largest = std::max(largest, std::fabs(PerlinNoise(y, x + Step) - PerlinNoise(y, x)));
        }
    }
    EXPECT_LE(largest, MaxSlope * Step);
    EXPECT_GT(largest, 0.0f);
}

TEST(PerlinNoiseTest, IsDeterministicAndRepeatsEvery256) {
    // Binary fractions, so adding 256 or 512 is exact and the cell offset is unchanged.
    const float points[][2] = {{0.375f, 0.625f}, {12.125f, -4.875f}, {-100.0625f, 31.8125f}};
    for (const auto& p : points) {
        const float value = PerlinNoise(p[0], p[1]);
        // A lattice value would make the comparisons below hold for the wrong reason.
        EXPECT_NE(value, 0.5f);
        EXPECT_EQ(PerlinNoise(p[0], p[1]), value);
        EXPECT_EQ(PerlinNoise(p[0] + 256.0f, p[1]), value);
        EXPECT_EQ(PerlinNoise(p[0], p[1] - 512.0f), value);
    }
    EXPECT_NE(PerlinNoise(0.3f, 0.7f), PerlinNoise(0.7f, 0.3f));
}

TEST(PerlinNoiseTest, NonFiniteInputGivesMidValue) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(PerlinNoise(inf, 0.5f), 0.5f);
    // A NaN result would fail here, as NaN equals nothing, not even itself.
    EXPECT_EQ(PerlinNoise(0.5f, std::numeric_limits<float>::quiet_NaN()), 0.5f);
}

} // namespace
} // namespace engine
