// The shipped pursuit arena: the pursuer sights the player's car across the lot, closes the
// distance and rams it, while the player drives round in circles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "game/ai/PursuitAIControl.h"
#include "game/player/ScriptedCarControl.h"
#include "tests/game/ai/AiDrivingFixture.h"

namespace {

class PursuitArenaTest : public gametest::AiDrivingFixture {};

TEST_F(PursuitArenaTest, ThePursuerSightsThePlayersCarClosesTheDistanceAndRamsIt) {
    LoadShippedScene("scenes/PursuitArena", false);
    game::PursuitAIControl* pursuer = CurrentScene().FindAll<game::PursuitAIControl>().front();
    ASSERT_NE(pursuer, nullptr);
    game::CarController& player = *CurrentScene().Find("Player")->GetComponent<game::CarController>();
    ASSERT_EQ(pursuer->TargetRB.Get(), player.RB); // the player's car, by ChasePlayer
    // The player drives round in circles (a full throttle first starts the engine).
    auto& circling = player.GetObject().AddComponent<game::ScriptedCarControl>();
    circling.Entries = {Throttle(0.f, 1.f, 0.6f), Throttle(1.f, 0.35f, 0.6f)};
    player.CarControl = &circling;

    const auto distance = [&] { return glm::length(pursuer->GetTransform().Position() - player.GetTransform().Position()); };
    const float start = distance();
    // A ram: a contact between the two cars at more than 3 m/s of relative speed.
    float sightedAt = -1.f, touchedAt = -1.f, rammedAt = -1.f, impact = 0.f, now = 0.f;
    pursuer->Car()->CollisionAction.Subscribe([&](game::VehicleController*, const engine::Collision& collision) {
        if (collision.OtherBody != player.RB) return;
        if (touchedAt < 0.f) touchedAt = now;
        const float speed = glm::length(collision.RelativeVelocity);
        impact = std::max(impact, speed);
        if (speed > 3.f && rammedAt < 0.f) rammedAt = now;
    });
    while (now < 40.f && rammedAt < 0.f) {
        Frames(1, Step);
        now += Step;
        if (pursuer->InPursuit && sightedAt < 0.f) sightedAt = now;
    }
    std::printf("[ figure ] the pursuer saw its target %.0f m away after %.2f s, first touched it after %.2f s and rammed "
                "it after %.2f s at %.1f m/s\n",
                start, sightedAt, touchedAt, rammedAt, impact);
    EXPECT_GT(start, 100.f); // beyond the 30 m of sight through anything
    EXPECT_GT(sightedAt, 0.f);
    EXPECT_LT(sightedAt, 1.5f); // the first sight ray, HitDellayTime (1 s) into the game
    ASSERT_GT(rammedAt, sightedAt);
    EXPECT_LT(rammedAt, 30.f);
    EXPECT_GT(impact, 3.f);
}

} // namespace
