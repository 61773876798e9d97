/*
 * Pins down the conventions of the math helpers: +Z forward, +X right, +Y up, angles in degrees,
 * and positive yaw turning forward towards right. Tests feed tables, grids or generated samples
 * into the helpers and compare float results mainly within a tolerance. Rotations go through
 * SameRotation, which accepts either sign of a quaternion, and vectors through Near; both print
 * the values when they differ. The formatting tests share one table, so the same strings are
 * required under the ordinary locale and under one with a decimal comma.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

const Vector3 Forward3(0, 0, 1);
const Vector3 Right3(1, 0, 0);
const Vector3 Up3(0, 1, 0);

// q and -q are the same rotation, so compare against the nearer of the two.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 1e-5f) {
    // For unit quaternions with b equal to -a, the difference has length 2 but the sum has length
    // 0, so the smaller length is the one that counts.
    const float distance = std::min(glm::length(a - b), glm::length(a + b));
    if (distance <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.w << ", " << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.w << ", " << b.x << ", " << b.y << ", " << b.z
                                         << "), distance " << distance;
}

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    const float distance = glm::length(a - b);
    // A NaN distance is not <= tolerance, so a NaN result fails here and cannot pass as equal.
    if (distance <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << "), distance " << distance;
}

// ---- Handedness and Euler order ------------------------------------------------------------

TEST(MathTest, PositiveYawTurnsForwardToRight) {
    EXPECT_TRUE(Near(math::AngleAxis(90, Up3) * Forward3, Right3));
    EXPECT_TRUE(Near(math::Forward(math::Euler({0, 90, 0})), Right3));
    EXPECT_TRUE(Near(math::Right(math::Euler({0, 90, 0})), -Forward3));
    EXPECT_NEAR(math::SignedAngle(Forward3, Right3, Up3), 90.0f, 1e-4f);
    EXPECT_NEAR(math::SignedAngle(Right3, Forward3, Up3), -90.0f, 1e-4f);
    // Same rule about the other axes: positive pitch lowers the nose, positive roll raises the right side.
    EXPECT_TRUE(Near(math::Forward(math::Euler({90, 0, 0})), -Up3));
    EXPECT_TRUE(Near(math::Right(math::Euler({0, 0, 90})), Up3));
}

TEST(MathTest, EulerAppliesRollThenPitchThenYaw) {
    // The rightmost factor acts on a vector first: 50 degrees of roll about Z, then 30 of pitch
    // about X, then 40 of yaw about Y.
    const Quaternion expected = math::AngleAxis(40, Up3) * math::AngleAxis(30, Right3) * math::AngleAxis(50, Forward3);
    EXPECT_TRUE(SameRotation(math::Euler({30, 40, 50}), expected));
    // The order is observable: the reverse product is a different rotation.
    const Quaternion reversed = math::AngleAxis(50, Forward3) * math::AngleAxis(30, Right3) * math::AngleAxis(40, Up3);
    // The wider tolerance makes this check stricter, as the two rotations must differ by more than
    // 0.01.
    EXPECT_FALSE(SameRotation(math::Euler({30, 40, 50}), reversed, 1e-2f));
}

TEST(MathTest, EulerAnglesRecoversOrdinaryAnglesInZeroTo360) {
    struct Case {
        Vector3 In;
        Vector3 Out;
    };
    // Angles come back in [0, 360): -30 as 330, 370 as 10 and -720 as 0. The pitches stay within
    // 90 degrees of level, because beyond that another triple can describe the same rotation.
    const Case cases[] = {
        {{30, 40, 50}, {30, 40, 50}},
        {{-30, -40, -50}, {330, 320, 310}},
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 370, -720}, {10, 10, 0}},
        {{45, 180, 90}, {45, 180, 90}},
    };
    for (const Case& c : cases) {
        const Vector3 angles = math::EulerAngles(math::Euler(c.In));
        SCOPED_TRACE(::testing::Message() << "in " << c.In.x << ", " << c.In.y << ", " << c.In.z);
        // These vectors hold degrees up to 360, so the tolerance is wider than the one for unit
        // vectors.
        EXPECT_TRUE(Near(angles, c.Out, 2e-3f));
    }
}

TEST(MathTest, EulerAnglesRoundTripsOverGridIncludingGimbal) {
    // At a pitch of 90 or -90 yaw and roll turn about the same line, so only their combination is
    // defined. The values just beside 90 test the approach to that point, and 179 goes past it.
    const float pitches[] = {-90, -89.999f, -89.9f, -60, -1, 0, 0.001f, 45, 89.9f, 89.999f, 90, 179, 270};
    const float turns[] = {-359, -180, -91, -45, 0, 17.5f, 90, 135, 180, 270, 359.99f};
    for (float pitch : pitches) {
        for (float yaw : turns) {
            for (float roll : turns) {
                const Quaternion q = math::Euler({pitch, yaw, roll});
                const Vector3 angles = math::EulerAngles(q);
                SCOPED_TRACE(::testing::Message() << pitch << ", " << yaw << ", " << roll);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_GE(angles[i], 0.0f);
                    // The upper end is open. Adding 360 to a tiny negative angle rounds to exactly
                    // 360 in float, which would fail here.
                    EXPECT_LT(angles[i], 360.0f);
                }
                // Compares rotations and not angles, since several triples can stand for the same
                // rotation, above all at a pitch of 90.
                EXPECT_TRUE(SameRotation(math::Euler(angles), q, 2e-5f));
            }
        }
    }
}

TEST(MathTest, EulerAnglesRoundTripsArbitraryQuaternions) {
    // Fixed pseudo-random unit quaternions, plus non-unit ones which mean the same rotation.
    uint32_t state = 12345u;
    // The unsigned state wraps on overflow. Dropping the low 8 bits leaves 24, which a float holds
    // exactly, so the result lies in [-1, 1): 0 gives -1 and 2^23 gives 0.5 * 2 - 1 = 0.
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    };
    for (int i = 0; i < 2000; ++i) {
        const Quaternion raw(next(), next(), next(), next());
        // A quaternion this close to zero has no dependable direction to normalize.
        if (glm::length(raw) < 1e-3f) {
            continue;
        }
        const Quaternion q = glm::normalize(raw);
        // Takes the raw value times 3, while the expected rotation comes from the unit one, so
        // length must not affect the angles.
        const Vector3 angles = math::EulerAngles(raw * 3.0f);
        for (int axis = 0; axis < 3; ++axis) {
            // ASSERT ends the test at the first bad sample, where EXPECT could report thousands.
            ASSERT_GE(angles[axis], 0.0f);
            ASSERT_LT(angles[axis], 360.0f);
        }
        ASSERT_TRUE(SameRotation(math::Euler(angles), q, 2e-5f)) << "sample " << i;
    }
}

// ---- Rotation helpers ----------------------------------------------------------------------

TEST(MathTest, LookRotationPointsForwardAndKeepsUpClose) {
    struct Case {
        Vector3 Forward;
        Vector3 Up;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}},  {{1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}, {{3, 4, 5}, {0, 1, 0}},
        {{-1, -2, 0.5f}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}}, {{0, 1, 1}, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "forward " << c.Forward.x << ", " << c.Forward.y << ", " << c.Forward.z);
        const Quaternion q = math::LookRotation(c.Forward, c.Up);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(math::Forward(q), glm::normalize(c.Forward)));
        // Up can be met only as far as it is at right angles to forward. For forward {0, 1, 1} and
        // up {0, 2, 0}, the part along forward is {0, 1, 1}, which leaves {0, 1, -1}, or about {0,
        // 0.707, -0.707} at unit length.
        const Vector3 expectedUp = glm::normalize(math::ProjectOnPlane(c.Up, c.Forward));
        EXPECT_TRUE(Near(math::Up(q), expectedUp));
    }
    EXPECT_TRUE(SameRotation(math::LookRotation(Forward3), math::Identity()));
}

TEST(MathTest, LookRotationHandlesDegenerateInput) {
    // A zero forward gives no direction to look in, so the result is no rotation at all.
    EXPECT_TRUE(SameRotation(math::LookRotation(Vector3(0)), math::Identity()));
    // Forward parallel to up: any roll will do, but +Z must still land on forward.
    for (const Vector3& forward : {Up3, -Up3, Vector3(0, 5, 0)}) {
        const Quaternion q = math::LookRotation(forward, Up3);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(math::Forward(q), glm::normalize(forward)));
    }
    // A zero up says nothing about roll, but forward must still be met.
    EXPECT_TRUE(Near(math::Forward(math::LookRotation(Right3, Vector3(0))), Right3));
}

TEST(MathTest, FromToRotationMapsFromOntoTo) {
    struct Case {
        Vector3 From;
        Vector3 To;
    };
    // Opposite vectors are the hard rows: their cross product is zero and gives no axis, though
    // any axis at right angles to them would do. Lengths differ on purpose, as only direction
    // counts.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}}, {{1, 2, 3}, {-2, 0.5f, 1}}, {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-4, 0, 0}},
        {{0, 1, 0}, {0, -1, 0}}, {{2, 2, 2}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "to " << c.To.x << ", " << c.To.y << ", " << c.To.z);
        const Quaternion q = math::FromToRotation(c.From, c.To);
        EXPECT_TRUE(Near(q * glm::normalize(c.From), glm::normalize(c.To)));
        // Mapping one vector onto the other would still allow an extra twist about the target.
        // Requiring the turn to be as large as the angle between the vectors rules that out.
        EXPECT_NEAR(math::Angle(math::Identity(), q), math::Angle(c.From, c.To), 1e-3f);
    }
    EXPECT_TRUE(SameRotation(math::FromToRotation(Vector3(0), Right3), math::Identity()));
}

TEST(MathTest, SlerpAndNlerpTakeTheShorterPath) {
    const Quaternion start = math::Identity();
    const Quaternion end = math::AngleAxis(90, Up3);
    const Quaternion halfway = math::AngleAxis(45, Up3);
    EXPECT_TRUE(SameRotation(math::Slerp(start, end, 0.5f), halfway));
    // -end is the same rotation as end but has a negative dot product with start. Blending without
    // a sign flip would go 270 degrees the other way round.
    EXPECT_TRUE(SameRotation(math::Slerp(start, -end, 0.5f), halfway));
    EXPECT_TRUE(SameRotation(math::NlerpComponentwise(start, end, 0.5f), halfway));
    EXPECT_TRUE(SameRotation(math::NlerpComponentwise(start, -end, 0.5f), halfway));
    // t is clamped by the clamped forms only.
    EXPECT_TRUE(SameRotation(math::Slerp(start, end, 2.0f), end));
    EXPECT_TRUE(SameRotation(math::NlerpComponentwise(start, end, -1.0f), start));
    // With t unclamped, 2 covers the 90 degrees twice and reaches 180.
    EXPECT_TRUE(SameRotation(math::SlerpUnclamped(start, end, 2.0f), math::AngleAxis(180, Up3)));
    // Slerp moves at constant angular speed; the component-wise blend does not.
    EXPECT_NEAR(math::Angle(start, math::Slerp(start, end, 0.25f)), 22.5f, 1e-3f);
    // A quarter of the way along, the blend stands at about 21.6 degrees, roughly 0.9 short of the
    // 22.5 that Slerp gives.
    EXPECT_GT(std::fabs(math::Angle(start, math::NlerpComponentwise(start, end, 0.25f)) - 22.5f), 0.1f);
}

TEST(MathTest, RotateTowardsStepsByAtMostMaxDegrees) {
    const Quaternion from = math::Euler({10, 20, 30});
    const Quaternion to = math::Euler({-40, 100, 5});
    const float total = math::Angle(from, to);
    const Quaternion step = math::RotateTowards(from, to, 10.0f);
    EXPECT_NEAR(math::Angle(from, step), 10.0f, 1e-3f);
    // The step must also be 10 degrees nearer the target. A 10 degree turn in some other direction
    // would pass the check above but not this one.
    EXPECT_NEAR(math::Angle(step, to), total - 10.0f, 1e-3f);
    // A limit larger than the remaining angle stops at the target and does not overshoot.
    EXPECT_TRUE(SameRotation(math::RotateTowards(from, to, total + 1.0f), to));
    EXPECT_TRUE(SameRotation(math::RotateTowards(from, to, 0.0f), from));
}

TEST(MathTest, QuaternionAngleInverseAndAxes) {
    const Quaternion q = math::Euler({12, 34, 56});
    EXPECT_NEAR(math::Angle(math::Identity(), math::AngleAxis(90, Up3)), 90.0f, 1e-4f);
    EXPECT_NEAR(math::Angle(q, -q), 0.0f, 1e-3f);
    // The factor on the right turns about q's own X axis, and the angle between the two does not
    // depend on q.
    EXPECT_NEAR(math::Angle(q, q * math::AngleAxis(170, Right3)), 170.0f, 1e-3f);
    EXPECT_TRUE(SameRotation(math::Inverse(q) * q, math::Identity()));
    EXPECT_TRUE(Near(math::Forward(q), q * Forward3));
    EXPECT_NEAR(glm::dot(math::Right(q), math::Up(q)), 0.0f, 1e-6f);
    // Fixes the order of the cross product: Y cross Z is X, so up cross forward is right, and
    // swapping them would give left.
    EXPECT_TRUE(Near(glm::cross(math::Up(q), math::Forward(q)), math::Right(q)));
    // The axis need not have unit length, and a zero axis means no rotation.
    EXPECT_TRUE(SameRotation(math::AngleAxis(33, Vector3(0, 5, 0)), math::AngleAxis(33, Up3)));
    EXPECT_TRUE(SameRotation(math::AngleAxis(33, Vector3(0)), math::Identity()));
}

// ---- Vectors -------------------------------------------------------------------------------

TEST(MathTest, VectorAngles) {
    EXPECT_NEAR(math::Angle(Forward3, Right3), 90.0f, 1e-5f);
    EXPECT_NEAR(math::Angle(Forward3, -Forward3), 180.0f, 1e-5f);
    EXPECT_NEAR(math::Angle(Vector3(1, 1, 0), Vector3(3, 0, 0)), 45.0f, 1e-5f);
    // A zero vector has no direction; the angle is then exactly 0, not NaN.
    EXPECT_EQ(math::Angle(Vector3(0), Right3), 0.0f);
    // The cosine of this angle is about 1 - 5e-9, which a float rounds to 1, so an arccosine of a
    // float dot product would give 0 and not the expected 0.0057 degrees.
    EXPECT_NEAR(math::Angle(Right3, Vector3(1, 1e-4f, 0)), 1e-4f * math::Rad2Deg, 1e-6f);

    struct Case2D {
        Vector2 From;
        Vector2 To;
        float Expected;
    };
    // Positive turns go from +X towards +Y. Opposite vectors give +180, not -180.
    const Case2D cases[] = {
        {{1, 0}, {0, 1}, 90}, {{1, 0}, {0, -1}, -90}, {{1, 0}, {-1, 0}, 180}, {{0, 1}, {1, 1}, -45}, {{2, 0}, {5, 0}, 0},
    };
    for (const Case2D& c : cases) {
        EXPECT_NEAR(math::SignedAngle2D(c.From, c.To), c.Expected, 1e-4f);
    }
}

TEST(MathTest, VectorHelpers) {
    // The length of the normal does not matter: {0, 5, 0} removes just the y part. A zero normal
    // removes nothing.
    EXPECT_TRUE(Near(math::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(1, 0, 3)));
    EXPECT_TRUE(Near(math::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0)), Vector3(1, 2, 3)));
    // {3, 4, 0} has length 5, so a limit of 2.5 halves it, while a limit of 10 leaves it alone.
    EXPECT_TRUE(Near(math::ClampMagnitude(Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0)));
    EXPECT_TRUE(Near(math::ClampMagnitude(Vector3(3, 4, 0), 10), Vector3(3, 4, 0)));
    EXPECT_TRUE(Near(math::MoveTowards(Vector3(0), Vector3(10, 0, 0), 3), Vector3(3, 0, 0)));
    EXPECT_TRUE(Near(math::MoveTowards(Vector3(0), Vector3(1, 0, 0), 3), Vector3(1, 0, 0)));
    EXPECT_TRUE(Near(math::Lerp(Vector3(0), Vector3(2, 4, 6), 0.5f), Vector3(1, 2, 3)));
    EXPECT_TRUE(Near(math::Lerp(Vector3(0), Vector3(2, 4, 6), 3.0f), Vector3(2, 4, 6)));
    EXPECT_TRUE(Near(math::LerpUnclamped(Vector3(0), Vector3(2, 4, 6), -1.0f), Vector3(-2, -4, -6)));
}

// ---- Scalars -------------------------------------------------------------------------------

TEST(MathTest, ScalarHelpers) {
    struct Case {
        const char* Name;
        float Actual;
        float Expected;
    };
    // Some rows fix a choice at an edge. Repeat of -1e-9 over 360 must give 0, because adding 360
    // rounds to 360 itself, which is outside the range. DeltaAngle takes the short way: 10 - 350
    // is -340, which wraps to 20, and 725 drops two whole turns to 5. An exact half turn counts as
    // +180, and the sign of zero is 1.
    const Case cases[] = {
        {"Clamp below", math::Clamp(-1, 0, 5), 0},
        {"Clamp above", math::Clamp(7, 0, 5), 5},
        {"Clamp01 inside", math::Clamp01(0.25f), 0.25f},
        {"Lerp clamps t", math::Lerp(2, 4, 1.5f), 4},
        {"Lerp middle", math::Lerp(2, 4, 0.25f), 2.5f},
        {"LerpUnclamped extrapolates", math::LerpUnclamped(2, 4, 1.5f), 5},
        {"InverseLerp", math::InverseLerp(2, 4, 3.5f), 0.75f},
        {"InverseLerp clamps", math::InverseLerp(2, 4, 9), 1},
        {"InverseLerp reversed", math::InverseLerp(4, 2, 3.5f), 0.25f},
        {"InverseLerp equal ends", math::InverseLerp(3, 3, 3), 0},
        {"MoveTowards step", math::MoveTowards(1, 10, 2), 3},
        {"MoveTowards down", math::MoveTowards(1, -10, 2), -1},
        {"MoveTowards arrives", math::MoveTowards(1, 2, 5), 2},
        {"Repeat", math::Repeat(7.5f, 3), 1.5f},
        {"Repeat negative", math::Repeat(-1, 3), 2},
        {"Repeat length zero", math::Repeat(4, 0), 0},
        {"Repeat tiny negative stays below length", math::Repeat(-1e-9f, 360), 0},
        {"DeltaAngle wraps", math::DeltaAngle(350, 10), 20},
        {"DeltaAngle backwards", math::DeltaAngle(10, 350), -20},
        {"DeltaAngle large", math::DeltaAngle(0, 725), 5},
        {"DeltaAngle opposite", math::DeltaAngle(0, 180), 180},
        {"Sign positive", math::Sign(3), 1},
        {"Sign zero", math::Sign(0), 1},
        {"Sign negative", math::Sign(-0.5f), -1},
    };
    for (const Case& c : cases) {
        // Equal ends in InverseLerp would mean 0 / 0 if divided directly, and the resulting NaN
        // would fail this comparison.
        EXPECT_NEAR(c.Actual, c.Expected, 1e-5f) << c.Name;
    }
}

TEST(MathTest, ApproximatelyUsesRelativeToleranceWithTinyFloor) {
    // The allowed gap grows with the values. Near 1 it lies between 5e-7 and 5e-6; near 1e6 a gap
    // of 0.5 passes and one of 2 does not.
    EXPECT_TRUE(math::Approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(math::Approximately(1.0f, 1.0f + 5e-6f));
    EXPECT_TRUE(math::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(math::Approximately(1e6f, 1e6f + 2.0f));
    EXPECT_TRUE(math::Approximately(0.0f, 0.0f));
    // Next to zero a relative tolerance shrinks to almost nothing, so a fixed floor takes over. It
    // accepts seven of the smallest denormals but is far below 1e-30.
    EXPECT_TRUE(math::Approximately(0.0f, std::numeric_limits<float>::denorm_min() * 7));
    EXPECT_FALSE(math::Approximately(0.0f, 1e-30f));
}

TEST(MathTest, ColorLerpClampsT) {
    const Color black{0, 0, 0, 1};
    // A default Color is opaque white, which the exact results below depend on.
    const Color white{};
    EXPECT_EQ(Color::Lerp(black, white, 0.5f), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(Color::Lerp(black, white, 4.0f), white);
    EXPECT_EQ(Color::Lerp(black, white, -4.0f), black);
}

TEST(MathTest, RoundHalfToEven) {
    struct Case {
        float In;
        int Out;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while 2.4999 and 2.5001 are
    // no ties and round as usual. Values outside the range of int stop at its limits and NaN gives
    // 0, since a plain cast of either is undefined.
    const Case cases[] = {
        {2.5f, 2},   {3.5f, 4},     {-2.5f, -2}, {-3.5f, -4},       {0.5f, 0},      {1.5f, 2},
        {-0.5f, 0},  {2.4999f, 2},  {2.5001f, 3}, {-2.7f, -3},      {7.0f, 7},      {0.0f, 0},
        {1e10f, std::numeric_limits<int>::max()}, {-1e10f, std::numeric_limits<int>::min()},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(math::RoundHalfToEven(c.In), c.Out) << c.In;
    }
}

// ---- Formatting ----------------------------------------------------------------------------

struct FormatCase {
    float In;
    const char* Out;
};
// At most seven significant digits, with trailing zeros dropped. 1234567 just fits, while 12345678
// has eight digits before the point and becomes 1.234568e+07.
const FormatCase FormatCases[] = {
    {1.5f, "1.5"},        {0.1f, "0.1"},          {2.0f, "2"},         {1e10f, "1e+10"},  {-0.25f, "-0.25"},
    {0.0f, "0"},          {1234567.0f, "1234567"}, {12345678.0f, "1.234568e+07"}, {1e-5f, "1e-05"},
    {3.14159265f, "3.141593"}, {100.0f, "100"},    {-7.125f, "-7.125"},
};

TEST(MathTest, FormatGeneralMatchesPrintfG7) {
    for (const FormatCase& c : FormatCases) {
        EXPECT_EQ(math::FormatGeneral(c.In), c.Out);
        char printed[64];
        std::snprintf(printed, sizeof(printed), "%.7g", static_cast<double>(c.In));
        // The C library serves as a second source for the table. It writes the decimal point of
        // the current C locale, so this comparison needs one that uses '.'.
        EXPECT_EQ(math::FormatGeneral(c.In), printed);
    }
}

// Switches the whole process to a locale whose decimal point is not '.', restoring on exit.
class CommaLocale {
public:
    // setlocale with a null name only asks for the current setting. Its result can be overwritten
    // by a later setlocale call, so it is copied into a string before anything changes.
    CommaLocale() : _PreviousGlobal(std::locale()), _PreviousC(std::setlocale(LC_ALL, nullptr)) {
        const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                                    "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8", "pt_BR.UTF-8", "de_DE"};
        // Installed locales and their spellings differ between systems, so names are tried in turn
        // until one works.
        for (const char* name : candidates) {
            try {
                // Throws std::runtime_error for a name the system does not have, which moves the
                // loop on to the next one.
                std::locale::global(std::locale(name));
            } catch (const std::runtime_error&) {
                continue;
            }
            std::setlocale(LC_ALL, name);
            char probe[16];
            // Looks at real output, since a locale that loads need not print a decimal comma.
            std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
            if (std::strcmp(probe, "1.5") != 0) {
                // Set only while such a locale is in force; the test reads an empty name as "none
                // found" and skips.
                Name = name;
                return;
            }
        }
        // No candidate served, but one that loaded and printed '.' may still be active, so the
        // previous settings are put back.
        Restore();
    }
    // After a search without success this runs a second time, which just sets the same values
    // again.
    ~CommaLocale() { Restore(); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    std::string Name;

private:
    void Restore() {
        // The C++ locale goes first because setting a named one also changes the C locale; the
        // saved C setting then has the last word.
        std::locale::global(_PreviousGlobal);
        std::setlocale(LC_ALL, _PreviousC.c_str());
    }

    std::locale _PreviousGlobal;
    std::string _PreviousC;
};

TEST(MathTest, FormatGeneralIgnoresLocale) {
    // Holds the comma locale until the test returns, and its destructor also runs when the test is
    // skipped.
    CommaLocale locale;
    if (locale.Name.empty()) {
        GTEST_SKIP() << "no installed locale with a decimal comma (see locale -a)";
    }
    for (const FormatCase& c : FormatCases) {
        EXPECT_EQ(math::FormatGeneral(c.In), c.Out) << "in locale " << locale.Name;
    }
}

} // namespace
} // namespace engine
