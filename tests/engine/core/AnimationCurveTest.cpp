/*
 * Checks how a curve turns sorted keys into values: cubic Hermite interpolation between two
 * neighbours, the end values outside the range, and steps where a tangent is infinite. Expected
 * numbers are worked out by hand or come from curves made of straight lines, where any error in
 * finding the segment shows directly. The keys are public, so a few tests read or change them
 * after the curve is built.
 */
#include "engine/core/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace engine {
namespace {

// Tangents are slopes, value per unit of time, and default to flat. The weights keep the defaults
// of Keyframe.
Keyframe Key(float time, float value, float inTangent = 0, float outTangent = 0) {
    Keyframe key;
    key.Time = time;
    key.Value = value;
    key.InTangent = inTangent;
    key.OutTangent = outTangent;
    return key;
}

TEST(AnimationCurveTest, HermiteMatchesHandComputation) {
    // Segment from (0, 0) leaving with slope 2 to (2, 4) arriving with slope -1; duration 2.
    // v(s) = h00*0 + h10*2*2 + h01*4 + h11*2*(-1) with s = t / 2.
    AnimationCurve curve;
    // Given in reverse order on purpose: SetKeys has to sort, or the segment would run backwards.
    curve.SetKeys({Key(2, 4, -1, 0), Key(0, 0, 0, 2)});
    struct Case {
        float Time;
        float Expected;
    };
    // At s = 1/2 the terms are 1/8 * 4 + 1/2 * 4 + 1/8 * 2 = 2.75. The slopes are multiplied by
    // the duration 2; without that factor the result would be 2.375.
    const Case cases[] = {
        {1.0f, 2.75f},    // s = 1/2:  h10 = 1/8,    h01 = 1/2,     h11 = -1/8
        {0.5f, 1.28125f}, // s = 1/4:  h10 = 9/64,   h01 = 5/32,    h11 = -3/64
        {0.0f, 0.0f},
        {2.0f, 4.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(curve.Evaluate(c.Time), c.Expected) << "t = " << c.Time;
    }
}

TEST(AnimationCurveTest, ClampsOutsideTheKeys) {
    // Steep tangents at both ends show that the curve holds the end value and does not continue
    // along the slope.
    const AnimationCurve curve({Key(1, 10, 5, 5), Key(3, -2, 7, 7)});
    EXPECT_EQ(curve.Evaluate(-100), 10);
    EXPECT_EQ(curve.Evaluate(0.999f), 10);
    EXPECT_EQ(curve.Evaluate(3.001f), -2);
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::infinity()), -2);
    // Comparisons with NaN are false, so it needs a defined way out of the range checks; the rule
    // is the first key's value.
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 10);
}

TEST(AnimationCurveTest, EmptyAndSingleKey) {
    // Without keys there is nothing to hold, and the result is 0.
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0);
    const AnimationCurve single({Key(2, 7, 100, -100)});
    for (float t : {-5.0f, 2.0f, 2.5f, 50.0f}) {
        EXPECT_EQ(single.Evaluate(t), 7) << "t = " << t;
    }
}

TEST(AnimationCurveTest, PresetsBehaveAsNamed) {
    const AnimationCurve linear = AnimationCurve::Linear(1, 10, 3, 20);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 2, 4, 6);
    const AnimationCurve constant = AnimationCurve::Constant(0, 5, 7);
    struct Case {
        // A reference, so the curves above must outlive the table.
        const AnimationCurve& Curve;
        float Time;
        float Expected;
    };
    const Case cases[] = {
        {linear, 1.5f, 12.5f}, {linear, 2.0f, 15.0f}, {linear, 2.9f, 19.5f}, {linear, 9.0f, 20.0f},
        // Smoothstep: at a quarter of the way 3s^2 - 2s^3 = 0.15625.
        {ease, 1.0f, 2.625f},  {ease, 2.0f, 4.0f},    {ease, 4.0f, 6.0f},
        {constant, -1.0f, 7},  {constant, 2.5f, 7},   {constant, 6.0f, 7},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.Curve.Evaluate(c.Time), c.Expected) << "t = " << c.Time;
    }
    // The slope is (20 - 10) / (3 - 1) = 5 on both sides of the segment, which is what makes the
    // cubic a straight line.
    EXPECT_FLOAT_EQ(linear.Keys[0].OutTangent, 5.0f);
    EXPECT_FLOAT_EQ(linear.Keys[1].InTangent, 5.0f);
}

TEST(AnimationCurveTest, FindsTheRightSegmentAmongManyKeys) {
    // Tangents equal to each segment's slope make each segment exactly linear.
    AnimationCurve curve;
    const float times[] = {0, 1, 3, 4, 8};
    const float values[] = {0, 2, 2, -2, 6};
    for (int i = 0; i < 5; ++i) {
        // The slopes are 2, 0, -4 and 2. The first key has no segment before it and the last none
        // after it, so their outer tangents are 0 and are not used.
        const float in = i > 0 ? (values[i] - values[i - 1]) / (times[i] - times[i - 1]) : 0;
        const float out = i < 4 ? (values[i + 1] - values[i]) / (times[i + 1] - times[i]) : 0;
        curve.AddKey(Key(times[i], values[i], in, out));
    }
    struct Case {
        float Time;
        float Expected;
    };
    // At 3.5 the value is 2 - 4 * 0.5 = 0, at 7.5 it is -2 + 2 * 3.5 = 5. Times that fall exactly
    // on a key test the border between two segments.
    const Case cases[] = {{0.5f, 1}, {1, 2}, {2, 2}, {3.5f, 0}, {4, -2}, {6, 2}, {7.5f, 5}};
    for (const Case& c : cases) {
        EXPECT_NEAR(curve.Evaluate(c.Time), c.Expected, 1e-5f) << "t = " << c.Time;
    }
}

TEST(AnimationCurveTest, KeysStaySortedAndWeightsAreIgnored) {
    AnimationCurve curve;
    // AddKey returns the index at which the key was inserted: time 1 goes before 5 and gets 0,
    // time 3 goes between them and gets 1. Later insertions can shift an index returned earlier.
    EXPECT_EQ(curve.AddKey(5, 1), 0);
    EXPECT_EQ(curve.AddKey(1, 2), 0);
    EXPECT_EQ(curve.AddKey(3, 3), 1);
    EXPECT_EQ(curve.AddKey(9, 4), 3);
    EXPECT_EQ(curve.AddKey(3, 5), 2); // after the existing key at the same time
    const float expectedTimes[] = {1, 3, 3, 5, 9};
    ASSERT_EQ(curve.Keys.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(curve.Keys[i].Time, expectedTimes[i]);
    }
    // Two keys at one time make a jump: before it the first, from it on the second.
    EXPECT_NEAR(curve.Evaluate(2.9999f), 3, 1e-2f);
    EXPECT_EQ(curve.Evaluate(3), 5);

    AnimationCurve weighted({Key(0, 0, 0, 1), Key(1, 1, 1, 0)});
    const float unweighted = weighted.Evaluate(0.3f);
    weighted.Keys[0].OutWeight = 0.9f;
    weighted.Keys[1].InWeight = 0.05f;
    // Exact equality, since the weights must not enter the calculation at all.
    EXPECT_EQ(weighted.Evaluate(0.3f), unweighted);
}

TEST(AnimationCurveTest, InfiniteTangentHoldsTheLeftValue) {
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite slope cannot go through the Hermite formula, which would give infinity or NaN,
    // so the segment is a step: 1 up to time 2, and 5 from there.
    const AnimationCurve stepped({Key(0, 1, 0, inf), Key(2, 5, inf, 0)});
    EXPECT_EQ(stepped.Evaluate(1.9f), 1);
    EXPECT_EQ(stepped.Evaluate(2), 5);
}

} // namespace
} // namespace engine
