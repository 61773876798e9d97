#include "game/game/RaceSpectator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/ai/RaceAIControl.h"
#include "game/ai/RaceTracker.h"
#include "game/player/PlayerController.h"
#include "tests/game/ai/AiFixture.h"

namespace {

using engine::Vector3;

class RaceSpectatorTest : public gametest::AiFixture {
protected:
    static constexpr float Radius = 45;
};

// The view goes to the leader and, a second after the lead changes, to the new one; the
// cars keep their drivers and the car left behind keeps its engine running; the player's own
// car leaves the track.
TEST_F(RaceSpectatorTest, TheViewFollowsTheLeaderAndLeavesTheRaceAsItWas) {
    Strip("Pad", -80.f, 80.f, -80.f, 80.f, game::GroundType::Asphalt);
    game::AIPath& path = Circle(Radius, 14.f);
    game::CarController& own = Place("prefabs/Car", Vector3(0, 0.05f, 0));
    own.GetObject().Name = "Own";
    // The game controller gives the player the first car of the scene: its own.
    LoadObjects(R"({"name": "Game", "components": [{"type": "GameController"}]})");
    game::RaceAIControl& ahead = CircleRacer("Ahead", path, Radius, 30.f);
    game::RaceAIControl& behind = CircleRacer("Behind", path, Radius, 0.f);
    auto& spectator = CurrentScene().CreateObject("Spectator").AddComponent<game::RaceSpectator>();
    Run(3.f);

    game::GameController& game = *game::GameController::Instance();
    EXPECT_EQ(spectator.Followed(), ahead.Car());
    EXPECT_EQ(game.PlayerCar1(), ahead.Car());
    EXPECT_EQ(ahead.Car()->CarControl.Get(), &ahead); // still driving itself
    EXPECT_TRUE(ahead.Car()->IsPlayerVehicle);
    EXPECT_FALSE(own.GetObject().ActiveSelf());

    // The one behind takes the lead (as if it had passed): the view waits a second, then moves.
    behind.SetProgressDistance(ahead.ProgressDistance() + 40.f);
    Run(0.5f);
    EXPECT_EQ(spectator.Followed(), ahead.Car());
    Run(1.f);
    EXPECT_EQ(spectator.Followed(), behind.Car());
    EXPECT_EQ(game.PlayerCar1(), behind.Car());
    EXPECT_EQ(behind.Car()->CarControl.Get(), &behind);
    EXPECT_EQ(ahead.Car()->CarControl.Get(), &ahead);
    EXPECT_TRUE(ahead.Car()->EngineIsOn);
    EXPECT_FALSE(ahead.Car()->IsPlayerVehicle);
    Run(2.f);
    EXPECT_GT(ahead.Car()->CurrentSpeed, 8.f);
}

} // namespace
