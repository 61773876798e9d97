/*
 * Checks that Random gives a reproducible sequence for a seed and that the values drawn from it
 * respect their bounds and look evenly spread. Generators here have fixed seeds, so the
 * statistical tests give the same result on each run. Floating-point ranges include both ends,
 * while integer ranges leave out the top.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

namespace engine {
namespace {

TEST(RandomTest, SameSeedGivesSameSequence) {
    Random a(987654321);
    Random b(987654321);
    for (int i = 0; i < 1000; ++i) {
        // Mixing the kinds of draw shows that each consumes the same amount of the sequence in
        // both generators; a difference would put all later draws out of step.
        ASSERT_EQ(a.NextUInt32(), b.NextUInt32());
        ASSERT_EQ(a.Value(), b.Value());
        ASSERT_EQ(a.Range(-5, 17), b.Range(-5, 17));
        ASSERT_EQ(a.Range(-2.5f, 3.0f), b.Range(-2.5f, 3.0f));
        ASSERT_EQ(a.Coin(), b.Coin());
    }
    // Reseeding restarts the sequence.
    a.Seed(987654321);
    Random fresh(987654321);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.NextUInt32(), fresh.NextUInt32());
    }
}

TEST(RandomTest, DifferentSeedsDiverge) {
    for (uint64_t seed : {0ull, 1ull, 2ull, 0xFFFFFFFFFFFFFFFFull}) {
        Random a(seed);
        // For the largest seed the unsigned addition wraps to 0, so that pair compares the two
        // ends of the seed range.
        Random b(seed + 1);
        int equal = 0;
        for (int i = 0; i < 100; ++i) {
            equal += a.NextUInt32() == b.NextUInt32() ? 1 : 0;
        }
        // Two independent 32-bit outputs are rarely equal, so up to two matches in 100 are put
        // down to chance.
        EXPECT_LT(equal, 3) << "seed " << seed;
    }
}

TEST(RandomTest, SequenceIsFixedAcrossPlatforms) {
    // Recorded outputs: replays and the --seed option rely on these never changing.
    Random random(42);
    const uint32_t expected[] = {0x69e85a2au, 0xf843fad0u, 0x0105185fu, 0x8a1f1ea6u};
    for (uint32_t value : expected) {
        EXPECT_EQ(random.NextUInt32(), value);
    }
    // Starts afresh because the loop above has used up four outputs. The first output, 0x69e85a2a,
    // is about 0.4137 of the 32-bit range, in line with the first value here.
    Random values(42);
    EXPECT_FLOAT_EQ(values.Value(), 0.413701653f);
    EXPECT_FLOAT_EQ(values.Value(), 0.9697873f);
}

TEST(RandomTest, FromBitsCoversZeroToOneInclusive) {
    EXPECT_EQ(Random::FromBits(0), 0.0f);
    EXPECT_EQ(Random::FromBits(Random::ValueSteps), 1.0f);
    EXPECT_EQ(Random::FromBits(Random::ValueSteps / 2), 0.5f);
    // The last step below the top must not round up to 1.
    EXPECT_LT(Random::FromBits(Random::ValueSteps - 1), 1.0f);
    EXPECT_GT(Random::FromBits(1), 0.0f);
    EXPECT_EQ(Random::FromBits(0xFFFFFFFFu), 1.0f);
}

TEST(RandomTest, ValueReachesBothEnds) {
    // Seeds and draw positions found by searching seeds for an exact 1 and an exact 0.
    struct Case {
        uint64_t Seed;
        // Number of values to discard first: with 5, the sixth value is the one checked.
        int Draw;
        float Expected;
    };
    for (const Case& c : {Case{155668, 5, 1.0f}, Case{421592, 17, 0.0f}}) {
        Random random(c.Seed);
        for (int i = 0; i < c.Draw; ++i) {
            random.Value();
        }
        EXPECT_EQ(random.Value(), c.Expected) << "seed " << c.Seed;

        // Range(float) consumes one Value the same way, so it hits its ends exactly there too.
        Random ranged(c.Seed);
        for (int i = 0; i < c.Draw; ++i) {
            ranged.Range(-0.1f, 0.3f);
        }
        // Compared exactly, so rounding in the scaling may not miss either bound.
        EXPECT_EQ(ranged.Range(-0.1f, 0.3f), c.Expected == 1.0f ? 0.3f : -0.1f);
    }
}

TEST(RandomTest, ValueAndFloatRangeStayInsideAndLookUniform) {
    Random random(7);
    double sum = 0;
    int lowerHalf = 0;
    constexpr int Count = 100000;
    for (int i = 0; i < Count; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        lowerHalf += v < 0.5f ? 1 : 0;
        // The bounds are given in reverse on purpose; the result must still lie between them.
        const float r = random.Range(3.0f, -2.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 3.0f);
        const float s = random.Symmetric(0.25f);
        ASSERT_GE(s, -0.25f);
        ASSERT_LE(s, 0.25f);
    }
    // The mean of 100000 uniform values has a standard error of about 0.0009, so 0.01 leaves ample
    // room.
    EXPECT_NEAR(sum / Count, 0.5, 0.01);
    EXPECT_NEAR(static_cast<double>(lowerHalf) / Count, 0.5, 0.01);
}

TEST(RandomTest, IntRangeExcludesTop) {
    struct Case {
        int Min;
        int Max;
    };
    // {5, 6} can only give 5, and {-2, 3} gives five values, from -2 to 2.
    for (const Case& c : {Case{0, 10}, Case{-3, -1}, Case{5, 6}, Case{-2, 3}}) {
        Random random(11);
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            const int value = random.Range(c.Min, c.Max);
            ASSERT_GE(value, c.Min);
            ASSERT_LT(value, c.Max);
            seen.insert(value);
        }
        // Every value of these small ranges shows up, so the bottom is included.
        EXPECT_EQ(static_cast<int>(seen.size()), c.Max - c.Min) << c.Min << ".." << c.Max;
    }
}

TEST(RandomTest, IntRangeEdgeCases) {
    Random random(3);
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(7, 3), 7);
    bool sawNegative = false;
    bool sawPositive = false;
    for (int i = 0; i < 1000; ++i) {
        // The width of this range, 2^32 - 1, does not fit an int, so computing it in int would
        // overflow. Seeing both signs shows that the range did not collapse.
        const int value = random.Range(INT_MIN, INT_MAX);
        ASSERT_LT(value, INT_MAX);
        sawNegative = sawNegative || value < 0;
        sawPositive = sawPositive || value > 0;
    }
    EXPECT_TRUE(sawNegative);
    EXPECT_TRUE(sawPositive);
}

TEST(RandomTest, CoinIsFair) {
    Random random(99);
    int heads = 0;
    constexpr int Count = 20000;
    for (int i = 0; i < Count; ++i) {
        heads += random.Coin() ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(heads) / Count, 0.5, 0.02);
}

TEST(RandomTest, GlobalIsOneInstanceThatCanBeReseeded) {
    EXPECT_EQ(&Random::Global(), &Random::Global());
    Random::Global().Seed(1234);
    Random expected(1234);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Random::Global().NextUInt32(), expected.NextUInt32());
    }
    // The global generator is shared by the whole process, so it goes back to its default seed for
    // whatever runs next.
    Random::Global().Seed(Random::DefaultSeed);
}

} // namespace
} // namespace engine
