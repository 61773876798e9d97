// The friction curve's shape (key points, smoothness, symmetry, flat tail) and its
// validation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics/WheelFrictionCurve.h"

namespace engine {
namespace {

// NaN compares false with everything, so a range check has to be written to reject it. Both
// constants serve as slips to evaluate and as bad fields to validate.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Fields run extremum slip, extremum value, asymptote slip, asymptote value, stiffness. The
// validation tests also pass this curve as the fallback that bad fields are replaced from.
const WheelFrictionCurve Forward{0.4f, 1.f, 0.8f, 0.5f, 1.f};
const WheelFrictionCurve Sideways{0.2f, 1.f, 0.5f, 0.75f, 1.f};
const WheelFrictionCurve Rising{0.1f, 0.6f, 0.3f, 0.9f, 2.f}; // asymptote above the extremum

// Value is the expected result before stiffness, which is why Rising (stiffness 2) is listed with
// its plain 0.6 and 0.9.
struct Point {
    const WheelFrictionCurve* Curve;
    float Slip;
    float Value;
};

TEST(WheelFrictionCurveTest, PassesThroughItsKeyPoints) {
    const Point points[] = {
        {&Forward, 0.f, 0.f},    {&Forward, 0.4f, 1.f},    {&Forward, 0.8f, 0.5f},  {&Forward, 5.f, 0.5f},
        {&Forward, 0.2f, 0.75f}, // the rise is ye * t * (2 - t): 3/4 of the way up at half the slip
        {&Forward, 0.6f, 0.75f}, // halfway between extremum and asymptote in slip and in value
        {&Sideways, 0.2f, 1.f},  {&Sideways, 0.5f, 0.75f}, {&Sideways, 3.f, 0.75f},
        {&Rising, 0.1f, 0.6f},   {&Rising, 0.3f, 0.9f},     {&Rising, 100.f, 0.9f},
    };
    for (const Point& p : points) {
        EXPECT_NEAR(p.Curve->Evaluate(p.Slip), p.Value, 1e-6f) << "slip " << p.Slip;
    }
}

TEST(WheelFrictionCurveTest, IsOddInSlip) {
    for (const WheelFrictionCurve* curve : {&Forward, &Sideways, &Rising}) {
        for (float slip : {0.01f, 0.1f, 0.3f, 0.45f, 0.7f, 2.f}) {
            // Compared exactly: a negative slip must give the mirrored bits, not just a close
            // value. The slips reach the rise, the middle segment and the tail of each curve.
            EXPECT_EQ(curve->Evaluate(-slip), -curve->Evaluate(slip)) << slip;
        }
    }
}

TEST(WheelFrictionCurveTest, IsSmoothWhereTheSegmentsMeet) {
    // Value and slope continuous at the extremum and at the asymptote; the slope at 0 is
    // InitialSlope() and 0 at both joints.
    for (const WheelFrictionCurve* curve : {&Forward, &Sideways, &Rising}) {
        // Scaled to the curve so that h is the same small fraction of each rise. On Forward it is
        // 0.0004, and the left slope at the extremum comes out near 0.0025, well inside the
        // tolerance of 0.05.
        const float h = 1e-3f * curve->ExtremumSlip;
        for (float joint : {curve->ExtremumSlip, curve->AsymptoteSlip}) {
            const float left = (curve->Evaluate(joint) - curve->Evaluate(joint - h)) / h;
            const float right = (curve->Evaluate(joint + h) - curve->Evaluate(joint)) / h;
            EXPECT_NEAR(left, 0.f, 0.01f * curve->InitialSlope()) << joint;
            EXPECT_NEAR(right, 0.f, 0.01f * curve->InitialSlope()) << joint;
        }
        // The chord from 0 is ye / xe * (2 - t) with t = 0.001, so Forward gives 4.9975 against a
        // slope of 5.
        EXPECT_NEAR(curve->Evaluate(h) / h, curve->InitialSlope(), 0.01f * curve->InitialSlope());
    }
}

TEST(WheelFrictionCurveTest, IsMonotonicWithinEachSegmentAndFlatBeyond) {
    for (const WheelFrictionCurve* curve : {&Forward, &Sideways, &Rising}) {
        const bool falls = curve->AsymptoteValue < curve->ExtremumValue;
        float previous = 0;
        for (int i = 1; i <= 2000; ++i) {
            // Runs to one and a half times the asymptote slip, so the last third of the samples
            // lies on the flat tail.
            const float slip = curve->AsymptoteSlip * 1.5f * static_cast<float>(i) / 2000.f;
            const float value = curve->Evaluate(slip);
            // A curve that doesn't fall, like Rising, takes this branch for every sample and must
            // never decrease. The 1e-6 allows for rounding between neighbouring samples.
            if (slip <= curve->ExtremumSlip || !falls) EXPECT_GE(value, previous - 1e-6f) << slip;
            else if (slip <= curve->AsymptoteSlip) EXPECT_LE(value, previous + 1e-6f) << slip;
            else EXPECT_EQ(value, curve->AsymptoteValue) << slip;
            previous = value;
        }
    }
}

TEST(WheelFrictionCurveTest, ExcludesStiffnessAndGivesZeroForNaN) {
    EXPECT_FLOAT_EQ(Rising.Evaluate(0.3f), 0.9f); // Stiffness 2 is the caller's to apply
    EXPECT_EQ(Forward.Evaluate(NaN), 0.f);
    EXPECT_EQ(Forward.Evaluate(Inf), 0.5f);
    EXPECT_EQ(Forward.Evaluate(-Inf), -0.5f);
    EXPECT_FLOAT_EQ(Forward.PeakValue(), 1.f);
    // The peak is the larger of the two key values, here the asymptote's 0.9 and not the
    // extremum's 0.6.
    EXPECT_FLOAT_EQ(Rising.PeakValue(), 0.9f);
}

TEST(WheelFrictionCurveTest, SlipPerValueIsFiniteAtZeroAndMatchesTheCurve) {
    // Slip over value is 0/0 at rest, so the limit is expected instead: 1 / 5 = 0.2 for Forward.
    EXPECT_FLOAT_EQ(Forward.SlipPerValue(0.f), 1.f / Forward.InitialSlope());
    for (float slip : {1e-7f, 0.05f, 0.4f, 0.6f, 3.f}) {
        EXPECT_NEAR(Forward.SlipPerValue(slip), slip / Forward.Evaluate(slip), 1e-4f * slip / Forward.Evaluate(slip));
    }
    // With an asymptote value of 0, slip 1 is past 0.8 and yields no force, so the ratio is
    // infinite. EXPECT_NEAR couldn't check that, as Inf - Inf is NaN.
    const WheelFrictionCurve none{0.4f, 1.f, 0.8f, 0.f, 1.f};
    EXPECT_EQ(none.SlipPerValue(1.f), Inf);
}

// One validation case: the curve going in, the exact messages in the order they are reported, and
// the curve expected afterwards.
struct BadCurve {
    const char* Name;
    WheelFrictionCurve Curve;
    std::vector<std::string> Problems;
    WheelFrictionCurve Fixed;
};

TEST(WheelFrictionCurveTest, ValidationReplacesEachUnusableFieldAndSaysSo) {
    const WheelFrictionCurve fallback = Forward;
    // A replacement must itself keep the slips in order: with the extremum at 2, the fallback's
    // asymptote slip of 0.8 would still lie before it, so 4 is expected. Two bad fields give two
    // messages, since the first doesn't end the check.
    const BadCurve cases[] = {
        {"zero extremum slip", {0.f, 1.f, 0.8f, 0.5f, 1.f}, {"ExtremumSlip 0 must be above 0; using 0.4"},
         {0.4f, 1.f, 0.8f, 0.5f, 1.f}},
        {"negative extremum slip", {-0.1f, 1.f, 0.8f, 0.5f, 1.f}, {"ExtremumSlip -0.1 must be above 0; using 0.4"},
         {0.4f, 1.f, 0.8f, 0.5f, 1.f}},
        {"NaN extremum slip", {NaN, 1.f, 0.8f, 0.5f, 1.f}, {"ExtremumSlip nan must be above 0; using 0.4"},
         {0.4f, 1.f, 0.8f, 0.5f, 1.f}},
        {"asymptote before extremum", {0.4f, 1.f, 0.3f, 0.5f, 1.f},
         {"AsymptoteSlip 0.3 must be above ExtremumSlip; using 0.8"}, {0.4f, 1.f, 0.8f, 0.5f, 1.f}},
        {"asymptote at a large extremum", {2.f, 1.f, 2.f, 0.5f, 1.f},
         {"AsymptoteSlip 2 must be above ExtremumSlip; using 4"}, {2.f, 1.f, 4.f, 0.5f, 1.f}},
        {"negative values", {0.4f, -1.f, 0.8f, -0.5f, 1.f},
         {"ExtremumValue -1 must be 0 or more; using 1", "AsymptoteValue -0.5 must be 0 or more; using 0.5"},
         {0.4f, 1.f, 0.8f, 0.5f, 1.f}},
        {"infinite stiffness", {0.4f, 1.f, 0.8f, 0.5f, Inf}, {"Stiffness inf must be 0 or more; using 1"},
         {0.4f, 1.f, 0.8f, 0.5f, 1.f}},
        {"negative stiffness", {0.4f, 1.f, 0.8f, 0.5f, -2.f}, {"Stiffness -2 must be 0 or more; using 1"},
         {0.4f, 1.f, 0.8f, 0.5f, 1.f}},
    };
    for (const BadCurve& c : cases) {
        // Validate repairs the curve in place, so it works on a copy of the const case.
        WheelFrictionCurve curve = c.Curve;
        std::vector<std::string> problems;
        EXPECT_FALSE(curve.Validate(fallback, &problems)) << c.Name;
        EXPECT_EQ(problems, c.Problems) << c.Name;
        EXPECT_EQ(curve, c.Fixed) << c.Name;
        for (float slip : {0.f, 0.1f, 0.5f, 1.f, 10.f}) EXPECT_TRUE(std::isfinite(curve.Evaluate(slip))) << c.Name;
    }
}

TEST(WheelFrictionCurveTest, ValidCurvesAndZeroGripPassUntouched) {
    // The last curve sets both values and the stiffness to 0, the inclusive lower bound for these
    // fields. The slips have no such case, as the extremum slip must be above 0.
    for (WheelFrictionCurve curve : {Forward, Sideways, Rising, WheelFrictionCurve{0.4f, 0.f, 0.8f, 0.f, 0.f}}) {
        const WheelFrictionCurve before = curve;
        std::vector<std::string> problems;
        EXPECT_TRUE(curve.Validate(Forward, &problems));
        EXPECT_TRUE(problems.empty());
        EXPECT_EQ(curve, before);
    }
}

} // namespace
} // namespace engine
