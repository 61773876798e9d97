/*
 * Runs game::FollowCamera against a target turned to face +X, so behind the target and behind in
 * the world are different places. The tests check where the camera starts, how fast it closes a
 * gap, the offset it uses when rotation is ignored, and what happens once the target is gone.
 */
#include "game/camera/FollowCamera.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/fixtures/RuntimeFixture.h"

namespace {

class FollowCameraTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        target = &CurrentScene().CreateObject("Car").GetTransform();
        target->SetRotation(engine::math::Euler({0, 90, 0})); // facing +X
        camera = &CurrentScene().CreateObject("Camera").AddComponent<game::FollowCamera>();
        camera->Target = target;
    }
    engine::Transform* target = nullptr;
    game::FollowCamera* camera = nullptr;
};

TEST_F(FollowCameraTest, StartsBehindAndAboveLookingAtTheTarget) {
    Frames(1);
    EXPECT_NEAR(glm::distance(camera->GetTransform().Position(), glm::vec3(-8, 3, 0)), 0.f, 1e-4f);
    const glm::vec3 toTarget = glm::normalize(glm::vec3(0, 1, 0) - camera->GetTransform().Position());
    EXPECT_GT(glm::dot(camera->GetTransform().Forward(), toTarget), 0.9999f);
}

TEST_F(FollowCameraTest, CatchesUpAtTheSameRateWhateverTheFrameRate) {
    Frames(1);
    target->SetPosition({10, 0, 0});
    // One second in 60 frames and in 10 frames must leave the same gap: e^-4 of 10 m.
    Frames(60, 1.f / 60);
    // The target at x = 10 puts the resting point 8 m behind it, at x = 2.
    const float after60 = glm::distance(camera->GetTransform().Position(), glm::vec3(2, 3, 0));
    EXPECT_NEAR(after60, 10.f * std::exp(-4.f), 0.01f);
    target->SetPosition({20, 0, 0});
    Frames(10, 0.1f);
    // What was left of the first gap adds to the new 10 m, and both shrink by e^-4: about 0.183 +
    // 0.003 m.
    EXPECT_NEAR(glm::distance(camera->GetTransform().Position(), glm::vec3(12, 3, 0)),
                10.f * std::exp(-4.f) + after60 * std::exp(-4.f), 0.01f);
}

TEST_F(FollowCameraTest, WithoutFollowingRotationItStaysOnTheWorldBackSide) {
    camera->FollowRotation = false;
    Frames(1);
    EXPECT_NEAR(glm::distance(camera->GetTransform().Position(), glm::vec3(0, 3, -8)), 0.f, 1e-4f);
}

TEST_F(FollowCameraTest, MissingTargetLeavesTheCameraAlone) {
    camera->GetTransform().SetPosition({1, 2, 3});
    // Target was assigned in SetUp, so this covers a reference that dies, not one never set.
    CurrentScene().Destroy(target->GetObject());
    Frames(3);
    EXPECT_EQ(camera->GetTransform().Position(), glm::vec3(1, 2, 3));
}

} // namespace
