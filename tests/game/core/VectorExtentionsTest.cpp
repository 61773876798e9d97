#include "game/core/VectorExtentions.h"

#include <cmath>

#include <gtest/gtest.h>

namespace game {
namespace {

using engine::Vector3;

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

TEST(VectorExtentionsTest, ZeroHeightDropsOnlyY) {
    EXPECT_EQ(VectorExtentions::ZeroHeight({1.5f, -4, 3}), Vector3(1.5f, 0, 3));
    EXPECT_EQ(VectorExtentions::ZeroHeight({0, 7, 0}), Vector3(0));
}

TEST(VectorExtentionsTest, StillTargetIsApproachedExponentially) {
    const Vector3 target(0, 0, 0);
    // k = ln 2: half the remaining gap per call, in every component.
    const float time = std::log(2.0f) / 4.0f;
    EXPECT_TRUE(Near(VectorExtentions::SuperSmoothLerp({8, -4, 2}, target, target, time, 4), {4, -2, 1}));
}

TEST(VectorExtentionsTest, FollowerOnAMovingTargetStaysOneSpeedStepBehind) {
    // k = 1, f = (1, 0, 0): the result is targetCurrent - f + (current - targetOld + f) / e.
    EXPECT_TRUE(Near(VectorExtentions::SuperSmoothLerp({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0.5f, 2), {1, 0, 0}));
    EXPECT_TRUE(Near(VectorExtentions::SuperSmoothLerp({1, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0.5f, 2),
                     {1 + std::exp(-1.0f), 0, 0}));
}

TEST(VectorExtentionsTest, ResultDoesNotDependOnHowTimeIsSplit) {
    // A target moving at constant velocity: two half steps equal one whole step.
    const Vector3 velocity(3, 0, -1);
    const Vector3 start(0, 2, 0);
    const Vector3 follower(-5, 1, 4);
    const float speed = 3;
    const Vector3 whole = VectorExtentions::SuperSmoothLerp(follower, start, start + velocity * 0.2f, 0.2f, speed);
    const Vector3 half = VectorExtentions::SuperSmoothLerp(follower, start, start + velocity * 0.1f, 0.1f, speed);
    const Vector3 twice =
        VectorExtentions::SuperSmoothLerp(half, start + velocity * 0.1f, start + velocity * 0.2f, 0.1f, speed);
    EXPECT_TRUE(Near(whole, twice));
}

TEST(VectorExtentionsTest, NoTimeOrNoSpeedLeavesTheFollowerWhereItIs) {
    const Vector3 follower(1, 2, 3);
    EXPECT_EQ(VectorExtentions::SuperSmoothLerp(follower, {0, 0, 0}, {5, 5, 5}, 0.0f, 10), follower);
    EXPECT_EQ(VectorExtentions::SuperSmoothLerp(follower, {0, 0, 0}, {5, 5, 5}, 0.02f, 0), follower);
    // Tiny k: close to the limit, without the cancellation of dividing by k first.
    EXPECT_TRUE(Near(VectorExtentions::SuperSmoothLerp(follower, {0, 0, 0}, {5, 5, 5}, 1e-7f, 1), follower, 1e-4f));
}

} // namespace
} // namespace game
