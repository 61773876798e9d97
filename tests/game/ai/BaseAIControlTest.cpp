/*
 * Checks behaviour the AI drivers share, using pursuit and race drivers on a content car:
 * splitting one signed pedal value, taking over the car, coping without a configuration, boosting
 * in zones and getting free when stuck. Some tests call the driver's setters without stepping the
 * simulation, so the driver's own update cannot overwrite the values. The others add the driver
 * first and then step, since it starts only with the next step, and read its outputs afterwards.
 */
#include "game/ai/BaseAIControl.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "game/ai/AITrigger.h"
#include "game/ai/PursuitAIControl.h"
#include "game/ai/RaceAIControl.h"
#include "game/core/B.h"
#include "game/core/GameSettings.h"
#include "tests/game/ai/AiFixture.h"

namespace {

using engine::Vector3;

class BaseAIControlTest : public gametest::AiFixture {
protected:
    // The default position is 50 m down, out of reach of the cars, for tests that hand the trigger
    // to the driver themselves. A position on the road lets a car drive through it.
    game::AITrigger& Trigger(float probability, const Vector3& position = Vector3(0, -50, 0)) {
        engine::SceneObject& object = CurrentScene().CreateObject("Boost Zone");
        object.GetTransform().SetPosition(position);
        auto& box = object.AddComponent<engine::BoxCollider>();
        box.SetIsTrigger(true);
        box.SetSize(Vector3(12, 3, 40));
        auto& trigger = object.AddComponent<game::AITrigger>();
        trigger.BoostProbability = probability;
        return trigger;
    }
};

TEST_F(BaseAIControlTest, VerticalSplitsIntoThrottleAndBrakeAndReadsBackTheirSum) {
    Runway();
    game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 0));
    auto& driver = AddDriver<game::PursuitAIControl>(car, &Config<game::PursuitAIConfigAsset>());
    struct Case {
        float Set, Acceleration, BrakeReverse, Read;
    };
    // A negative value lands on the brake without its sign: -0.5 gives throttle 0 and brake 0.5,
    // so the sum read back is 0.5, not -0.5.
    for (const Case& c : {Case{-0.5f, 0, 0.5f, 0.5f}, Case{0.7f, 0.7f, 0, 0.7f}, Case{0, 0, 0, 0}, Case{-1, 0, 1, 1}}) {
        driver.SetVertical(c.Set);
        EXPECT_FLOAT_EQ(driver.Acceleration(), c.Acceleration) << c.Set;
        EXPECT_FLOAT_EQ(driver.BrakeReverse(), c.BrakeReverse) << c.Set;
        EXPECT_FLOAT_EQ(driver.Vertical(), c.Read) << c.Set;
    }
}

TEST_F(BaseAIControlTest, AtStartTheDriverTakesTheCarAndSeesOnlyTheDetectionLayer) {
    Runway();
    game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 0));
    auto& config = Config<game::PursuitAIConfigAsset>();
    auto& driver = AddDriver<game::PursuitAIControl>(car, &config);
    driver.TargetRB = car.RB;
    Frames(1);
    EXPECT_EQ(car.CarControl.Get(), &driver);
    EXPECT_EQ(driver.Car(), &car);
    EXPECT_EQ(driver.BaseAIConfig, &config.AIConfig);
    EXPECT_EQ(driver.AiDetectionMask(), engine::LayerMask::Of(game::B::GameSettings().LayerForAiDetection));
}

TEST_F(BaseAIControlTest, WithoutAConfigurationAssetOneErrorAndTheCarStopsDrivingItself) {
    Runway();
    game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 0));
    auto& driver = AddDriver<game::PursuitAIControl>(car, nullptr);
    driver.TargetRB = car.RB;
    Frames(50);
    // Comparing the whole list also checks the count: a message logged again on a later step would
    // add an entry.
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"AIConfigAsset is Null"});
    EXPECT_EQ(driver.BaseAIConfig, nullptr);
    EXPECT_FALSE(driver.Enabled());
    // The disabled driver remains the car's control, so its outputs have to be at rest, as the
    // next checks require.
    EXPECT_EQ(car.CarControl.Get(), &driver);
    EXPECT_FLOAT_EQ(driver.Acceleration(), 0.f);
    EXPECT_FLOAT_EQ(driver.Horizontal(), 0.f);
    EXPECT_LT(car.CurrentSpeed, 0.1f);
}

// Entering a trigger draws once; leaving it takes back the boost it gave; a trigger with
// probability 0 never touches the boost.
TEST_F(BaseAIControlTest, BoostTriggersDrawOnEntryAndTakeTheirBoostBackOnExit) {
    Runway();
    game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 0));
    auto& driver = AddDriver<game::PursuitAIControl>(car, &Config<game::PursuitAIConfigAsset>());
    game::AITrigger& sure = Trigger(1.f);
    game::AITrigger& never = Trigger(0.f);
    game::AITrigger& even = Trigger(0.5f);

    engine::Random::Global().Seed(7);
    driver.SetActiveTrigger(&sure);
    EXPECT_TRUE(driver.Boost());
    driver.SetActiveTrigger(nullptr);
    EXPECT_FALSE(driver.Boost());

    driver.SetBoost(true); // from elsewhere: a zero trigger leaves it alone, entering and leaving
    driver.SetActiveTrigger(&never);
    EXPECT_TRUE(driver.Boost());
    driver.SetActiveTrigger(nullptr);
    EXPECT_TRUE(driver.Boost());
    driver.SetBoost(false);

    int boosts = 0;
    for (int i = 0; i < 2000; ++i) {
        driver.SetActiveTrigger(&even);
        boosts += driver.Boost() ? 1 : 0;
        // Leaving takes back a boost that was won, so the next entry starts without one and counts
        // a fresh draw.
        driver.SetActiveTrigger(nullptr);
    }
    // Accepts about 900 to 1100 boosts. For 2000 fair draws the standard deviation is about 22, so
    // the margin is more than four of them either way.
    EXPECT_NEAR(boosts / 2000.f, 0.5f, 0.05f);
}

// The car's colliders report the trigger volume to the driver on its root.
TEST_F(BaseAIControlTest, DrivingThroughABoostZoneBoostsInsideAndNotAfter) {
    Strip("Road", -20.f, 20.f, -50.f, 600.f, game::GroundType::Asphalt);
    game::AIPath& path = MakePath("Path", Line(60, 10.f, 25.f), false);
    game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 0));
    auto& race = AddDriver<game::RaceAIControl>(car, &Config<game::RaceAIConfigAsset>(), &path);
    Trigger(1.f, Vector3(0, 1.5f, 150));
    bool boostedBefore = false, boostedInside = false, boostedAfter = false;
    RunUntil(
        [&] {
            const float z = car.GetTransform().Position().z;
            // The zone is 40 m long and centred at z = 150, so it covers 130 to 170. The three
            // windows keep at least 10 m from its ends, because the car's colliders reach beyond
            // its position and touch the zone earlier and later than that point does.
            if (z < 120) boostedBefore = boostedBefore || race.Boost();
            if (z > 140 && z < 160) boostedInside = boostedInside || race.Boost();
            if (z > 185) boostedAfter = boostedAfter || race.Boost();
            return z > 260;
        },
        40.f);
    EXPECT_FALSE(boostedBefore);
    EXPECT_TRUE(boostedInside);
    EXPECT_FALSE(boostedAfter);
}

// Against a wall with the throttle open: stuck for ReverseWaitTime, the driver reverses for
// ReverseTime with opposite steering; stuck again within BetweenReverseTimeForReset of that
// reverse's end, it resets the car. Within the first BetweenReverseTimeForReset seconds of
// game time the first reaction is already a reset.
TEST_F(BaseAIControlTest, StuckAgainstAWallTheDriverReversesThenResets) {
    Strip("Road", -30.f, 30.f, -50.f, 200.f, game::GroundType::Asphalt);
    engine::SceneObject& wall = CurrentScene().CreateObject("Wall");
    wall.GetTransform().SetPosition(Vector3(0, 1.5f, 8));
    wall.AddComponent<engine::BoxCollider>().SetSize(Vector3(20, 3, 1));
    // The path runs on to z = 190, straight through the wall with its near face at z = 7.5, so
    // following it keeps the car pressed there.
    game::AIPath& path = MakePath("Path", Line(20, 10.f, 25.f), false);
    game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 0));
    auto& race = AddDriver<game::RaceAIControl>(car, &Config<game::RaceAIConfigAsset>(), &path);

    std::vector<float> resets;
    std::vector<std::pair<float, float>> reverses; // start, end
    float now = 0.f;
    // Fires during a step, before now is advanced: a reset carries the time at the step's start,
    // while a reverse carries the time at its end.
    car.AfterResetVehicleAction.Subscribe([&] { resets.push_back(now); });
    bool wasReversing = false;
    float steerBefore = 0.f, steerReversing = 0.f;
    while (now < 20.f) {
        // Read before the step, because the step that switches Reverse on has already mirrored the
        // steering by the time it returns.
        const float steer = race.Horizontal();
        Frames(1, Step);
        now += Step;
        // Holds only on the step where a reverse begins, so each reverse adds one entry, whose end
        // stays 0 until it is over.
        if (race.Reverse && !wasReversing) {
            reverses.emplace_back(now, 0.f);
            steerBefore = steer;
            steerReversing = race.Horizontal();
            EXPECT_GT(race.BrakeReverse(), 0.1f);
            EXPECT_FLOAT_EQ(race.Acceleration(), 0.f);
        }
        if (!race.Reverse && wasReversing) reverses.back().second = now;
        wasReversing = race.Reverse;
    }
    ASSERT_GE(resets.size(), 2u);
    ASSERT_GE(reverses.size(), 1u);
    // The first reaction comes 2 s after the car got stuck, inside the first 6 s: a reset.
    EXPECT_LT(resets.front(), reverses.front().first);
    EXPECT_LT(resets.front(), 6.f);
    // The reverse lasts ReverseTime, with the steering mirrored.
    EXPECT_NEAR(reverses.front().second - reverses.front().first, 2.f, 0.1f);
    EXPECT_NEAR(steerReversing, -steerBefore, 0.05f);
    // Stuck again soon after that reverse: a reset, not another reverse.
    const float afterReverse = reverses.front().second;
    // Finds the first reset later than the reverse's end; a reverse ending at 12 s, say, needs one
    // before 18 s.
    const auto next = std::find_if(resets.begin(), resets.end(), [&](float t) { return t > afterReverse; });
    ASSERT_NE(next, resets.end());
    EXPECT_LT(*next - afterReverse, 6.f);
    // Either no second reverse began within the 20 s, or it began after that reset.
    EXPECT_TRUE(reverses.size() == 1 || reverses[1].first > *next);
}

} // namespace
