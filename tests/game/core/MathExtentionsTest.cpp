/*
 * Checks the number helpers: wrapping into a range, absolute value, clamping and rounding to int.
 * Except for the absolute values, each helper has a case struct holding the input and expected
 * result, a printer for it, and a parameterised test run over a table of cases. The int and float
 * forms of Repeat are tested apart because their ranges differ: the int range includes its upper
 * end, the float range does not.
 */
#include "game/core/MathExtentions.h"

#include <climits>
#include <cmath>
#include <limits>

#include <ostream>

#include <gtest/gtest.h>

namespace game {
namespace {

struct IntRepeat {
    int Value, Min, Max, Expected;
};

// GoogleTest prints a case through this operator; without it, a failing case would be listed as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const IntRepeat& c) {
    return out << "Repeat(" << c.Value << ", " << c.Min << ", " << c.Max << ") = " << c.Expected;
}

class IntRepeatTest : public ::testing::TestWithParam<IntRepeat> {};

TEST_P(IntRepeatTest, WrapsIntoTheClosedRange) {
    const IntRepeat& c = GetParam();
    EXPECT_EQ(MathExtentions::Repeat(c.Value, c.Min, c.Max), c.Expected)
        << "Repeat(" << c.Value << ", " << c.Min << ", " << c.Max << ")";
}

// With both ends included the range 0 to 4 has five values, so -11 + 15 = 4 and 17 - 15 = 2. From
// 2 to 6, 0 + 5 = 5. A reversed range gives Min. The last two rows probe overflow: the full int
// range has 2^32 values, more than an int can count, and INT_MIN ends in 8, so wrapping by 10
// gives -8 + 10 = 2.
INSTANTIATE_TEST_SUITE_P(Cases, IntRepeatTest,
                         ::testing::Values(IntRepeat{5, 0, 4, 0},     // one past the end: back to the start
                                           IntRepeat{-1, 0, 4, 4},    // one before the start: the end
                                           IntRepeat{2, 0, 4, 2},     // inside: unchanged
                                           IntRepeat{0, 0, 4, 0}, IntRepeat{4, 0, 4, 4},  // both ends are inside
                                           IntRepeat{-11, 0, 4, 4},   // several ranges below
                                           IntRepeat{17, 0, 4, 2},    // several ranges above
                                           IntRepeat{3, 3, 3, 3}, IntRepeat{9, 3, 3, 3},  // a single-entry range
                                           IntRepeat{0, 2, 6, 5}, IntRepeat{7, 2, 6, 2},  // a range not starting at 0
                                           IntRepeat{1, 4, 0, 4},     // reversed range
                                           IntRepeat{INT_MAX, INT_MIN, INT_MAX, INT_MAX},
                                           IntRepeat{INT_MIN, 0, 9, 2}));

struct FloatRepeat {
    float Value, Min, Max, Expected;
};

std::ostream& operator<<(std::ostream& out, const FloatRepeat& c) {
    return out << "Repeat(" << c.Value << ", " << c.Min << ", " << c.Max << ") = " << c.Expected;
}

class FloatRepeatTest : public ::testing::TestWithParam<FloatRepeat> {};

TEST_P(FloatRepeatTest, WrapsIntoTheHalfOpenRange) {
    const FloatRepeat& c = GetParam();
    const float result = MathExtentions::Repeat(c.Value, c.Min, c.Max);
    // The tolerance alone would let a result slip slightly outside the range, so the bounds are
    // checked exactly as well.
    EXPECT_NEAR(result, c.Expected, 1e-5f) << "Repeat(" << c.Value << ", " << c.Min << ", " << c.Max << ")";
    EXPECT_GE(result, c.Min);
    // An empty range has no value below Max; there the result is Min, which equals Max.
    if (c.Max > c.Min) {
        EXPECT_LT(result, c.Max);
    }
}

// The length here is Max - Min, with no extra one: 9.5 - 2 * 4 = 1.5 and 190 - 360 = -170. For
// -1e-9, adding 4 in float rounds to exactly 4, the excluded end, so 0 is expected instead.
INSTANTIATE_TEST_SUITE_P(Cases, FloatRepeatTest,
                         ::testing::Values(FloatRepeat{4.0f, 0.0f, 4.0f, 0.0f},  // the upper end is outside
                                           FloatRepeat{0.0f, 0.0f, 4.0f, 0.0f}, FloatRepeat{3.5f, 0.0f, 4.0f, 3.5f},
                                           FloatRepeat{-1.0f, 0.0f, 4.0f, 3.0f}, FloatRepeat{9.5f, 0.0f, 4.0f, 1.5f},
                                           FloatRepeat{-8.0f, 0.0f, 4.0f, 0.0f},
                                           FloatRepeat{190.0f, -180.0f, 180.0f, -170.0f},
                                           FloatRepeat{-180.0f, -180.0f, 180.0f, -180.0f},
                                           // just below the lower end: must not round onto the excluded upper end
                                           FloatRepeat{-1e-9f, 0.0f, 4.0f, 0.0f},
                                           FloatRepeat{2.0f, 1.0f, 1.0f, 1.0f}));  // empty range

TEST(MathExtentionsTest, AbsoluteValues) {
    EXPECT_EQ(MathExtentions::Abs(-3.5f), 3.5f);
    EXPECT_EQ(MathExtentions::Abs(2.0f), 2.0f);
    EXPECT_EQ(MathExtentions::Abs(-7), 7);
    EXPECT_EQ(MathExtentions::Abs(7), 7);
}

// One input with four expected results: Clamp and AbsClamp called without limits, which then use 0
// to 1, and both called with 2 to 5.
struct ClampCase {
    float Value, Clamp01, AbsClamp01, Clamp2To5, AbsClamp2To5;
};

std::ostream& operator<<(std::ostream& out, const ClampCase& c) { return out << "value " << c.Value; }

class ClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, LimitsTheValueOrItsMagnitude) {
    const ClampCase& c = GetParam();
    EXPECT_EQ(MathExtentions::Clamp(c.Value), c.Clamp01);
    EXPECT_EQ(MathExtentions::AbsClamp(c.Value), c.AbsClamp01);
    EXPECT_EQ(MathExtentions::Clamp(c.Value, 2.0f, 5.0f), c.Clamp2To5);
    EXPECT_EQ(MathExtentions::AbsClamp(c.Value, 2.0f, 5.0f), c.AbsClamp2To5);
}

// The negative rows tell the two helpers apart. For -3, Clamp stops at the lower limit, giving 0
// and 2, while AbsClamp limits the magnitude 3, giving 1 and 3. The sign is dropped, so the result
// is positive.
INSTANTIATE_TEST_SUITE_P(Cases, ClampTest,
                         ::testing::Values(ClampCase{0.5f, 0.5f, 0.5f, 2.0f, 2.0f},
                                           ClampCase{-0.5f, 0.0f, 0.5f, 2.0f, 2.0f},
                                           ClampCase{3.0f, 1.0f, 1.0f, 3.0f, 3.0f},
                                           ClampCase{-3.0f, 0.0f, 1.0f, 2.0f, 3.0f},
                                           ClampCase{-9.0f, 0.0f, 1.0f, 2.0f, 5.0f},
                                           ClampCase{9.0f, 1.0f, 1.0f, 5.0f, 5.0f}));

struct Rounding {
    float Value;
    int Expected;
};

std::ostream& operator<<(std::ostream& out, const Rounding& c) { return out << "ToInt(" << c.Value << ") = " << c.Expected; }

class ToIntTest : public ::testing::TestWithParam<Rounding> {};

TEST_P(ToIntTest, RoundsToNearestWithTiesToEven) {
    EXPECT_EQ(MathExtentions::ToInt(GetParam().Value), GetParam().Expected) << GetParam().Value;
}

// The ties separate this rule from others: 2.5 goes to 2 but 3.5 to 4, where rounding halves away
// from zero would give 3 and 4. The rows at 2.6 and -2.6 rule out plain truncation.
INSTANTIATE_TEST_SUITE_P(Cases, ToIntTest,
                         ::testing::Values(Rounding{2.5f, 2}, Rounding{3.5f, 4}, Rounding{-2.5f, -2},
                                           Rounding{-3.5f, -4}, Rounding{0.5f, 0}, Rounding{1.5f, 2},
                                           Rounding{2.4f, 2}, Rounding{2.6f, 3}, Rounding{-2.6f, -3},
                                           Rounding{0.0f, 0}));

} // namespace
} // namespace game
