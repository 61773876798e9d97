/*
 * Checks the life of the single player controller: created from the template of the current
 * platform, bound to a car, placed in the world and destroyed. GetOrCreatePlayerController makes
 * it and Instance returns it until it is destroyed. Destruction is checked one frame after the
 * request, both for Instance and for the car that was bound.
 */
#include "game/player/PlayerController.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/player/CarControllerInput.h"
#include "tests/game/player/PlayerFixture.h"

namespace {

using engine::Vector3;

class PlayerControllerTest : public playertest::PlayerFixture {};

TEST_F(PlayerControllerTest, EachPlatformGetsItsOwnTemplate) {
    struct Case {
        const char* Name;
        bool Mobile;
        bool MobileControls;
    };
    for (const Case& c : {Case{"desktop", false, false}, Case{"phone", true, true}}) {
        SCOPED_TRACE(c.Name);
        game::GameSettings::SetMobileOverride(c.Mobile);
        game::PlayerController* player = game::PlayerController::GetOrCreatePlayerController();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(game::PlayerController::Instance(), player);
        EXPECT_EQ(player->GetTransform().Find("Mobile Controls") != nullptr, c.MobileControls);
        EXPECT_NE(player->GetComponentInChildren<game::CarControllerInput>(true), nullptr);
        // The first controller has to be gone before the second case, or the call there could
        // return it instead of creating one from the phone's template.
        CurrentScene().Destroy(player->GetObject());
        Frames(1, Step);
        EXPECT_EQ(game::PlayerController::Instance(), nullptr);
    }
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(PlayerControllerTest, DestroyingABoundPlayerControllerGivesTheCarBack) {
    Runway();
    game::CarController& car = SpawnCar();
    game::PlayerController* player = game::PlayerController::GetOrCreatePlayerController();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Initialize(&car));
    // Asserted before the destruction, because the checks after it would also pass for a car that
    // was never bound.
    ASSERT_TRUE(car.IsPlayerVehicle);
    ASSERT_NE(car.CarControl.Get(), nullptr);
    CurrentScene().Destroy(player->GetObject());
    Frames(1, Step);
    EXPECT_FALSE(car.IsPlayerVehicle);
    EXPECT_EQ(car.CarControl.Get(), nullptr);
    EXPECT_EQ(game::PlayerController::Instance(), nullptr);
}

TEST_F(PlayerControllerTest, SetWorldPosPutsThePlayerOnAPoint) {
    game::PlayerController* player = game::PlayerController::GetOrCreatePlayerController();
    ASSERT_NE(player, nullptr);
    engine::SceneObject& point = CurrentScene().CreateObject("Door");
    // Three different coordinates and a turn away from zero, so a dropped or swapped axis or an
    // ignored rotation shows up.
    point.GetTransform().SetPositionAndRotation(Vector3(4, 1, -7), engine::math::Euler(Vector3(0, 120, 0)));
    player->SetWorldPos(point.GetTransform());
    EXPECT_LT(glm::distance(player->GetTransform().Position(), Vector3(4, 1, -7)), 1e-5f);
    // Compared by the angle between them, since a quaternion and its negative are the same
    // rotation.
    EXPECT_NEAR(engine::math::Angle(player->GetTransform().Rotation(), point.GetTransform().Rotation()), 0.f, 1e-3f);
}

} // namespace
