/*
 * Checks how a path driver measures its progress along a path, ends its run, reacts to a missing
 * path or configuration, and keeps its car when the player's input asks for it. A test lays a
 * ground strip and usually a path, places a car, attaches a driver, and then runs frames so that
 * the driver starts. Most tests then let the simulation move the car; the stepping test sets
 * position and speed by hand and calls the progress update directly. Tests that loop over cases
 * clear the previous car or the whole runtime first, so that no case sees leftovers of another.
 */
#include "game/ai/PositioningAIControl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/ai/DriftAIControl.h"
#include "game/ai/RaceAIControl.h"
#include "game/player/CarControllerInput.h"
#include "game/player/ScriptedCarControl.h"
#include "tests/game/ai/AiFixture.h"

namespace {

using engine::Vector3;

// The progress tracking alone, for tests that move the car by hand.
class ProgressProbe : public game::PositioningAIControl {
public:
    using PositioningAIControl::UpdateProgress;
};

class PositioningAIControlTest : public gametest::AiFixture {};

TEST_F(PositioningAIControlTest, TheStartDistanceIsTheNearestHalfMetreSampleOfThePath) {
    Strip("Pad", -60.f, 60.f, -60.f, 60.f, game::GroundType::Asphalt);
    game::AIPath& path = MakePath("Line", Line(11, 10.f, 20.f), false);
    struct Case {
        Vector3 Car;
        float Expected;
    };
    // The samples around the car at 50.2 are 50 and 50.5: 50 is nearer, by 0.2 m against 0.3 m. At
    // 50.3 the same gaps swap and 50.5 wins. A car before the path's start gets 0, not a negative
    // distance, and the sideways shift of 2 or 3 m doesn't change the result.
    for (const Case& c : {Case{Vector3(0, 0.05f, 0), 0.f}, Case{Vector3(3, 0.05f, 50.2f), 50.f},
                          Case{Vector3(-2, 0.05f, 50.3f), 50.5f}, Case{Vector3(0, 0.05f, 99.9f), 100.f},
                          Case{Vector3(0, 0.05f, -20), 0.f}}) {
        game::CarController& car = Place("prefabs/Car", c.Car);
        auto& driver = AddDriver<ProgressProbe>(car, &Config<game::RaceAIConfigAsset>(), &path);
        Frames(1);
        EXPECT_FLOAT_EQ(driver.ProgressDistance(), c.Expected) << c.Car.z;
        // The cars of all cases stand close to the same line, so the old one goes, and a frame
        // passes, before the next is placed.
        CurrentScene().Destroy(car.GetObject());
        Frames(1);
    }
}

// While the car is past the progress point it moves on by the distance the car covers in a
// step, at least half a metre.
TEST_F(PositioningAIControlTest, ProgressMovesInStepsOfTheSpeedTimesTheStepAndAtLeastHalfAMetre) {
    Strip("Pad", -60.f, 60.f, -60.f, 200.f, game::GroundType::Asphalt);
    game::AIPath& path = MakePath("Line", Line(20, 10.f, 20.f), false);
    struct Case {
        float Speed, Step;
    };
    // A step lasts 0.02 s here: 40 m/s gives 0.8 m and 60 m/s gives 1.2 m. At 10 m/s it would be
    // 0.2 m, so the half-metre minimum applies, as it does for a standing car, whose progress
    // would otherwise never advance.
    for (const Case& c : {Case{40.f, 0.8f}, Case{10.f, 0.5f}, Case{0.f, 0.5f}, Case{60.f, 1.2f}}) {
        game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 20));
        auto& driver = AddDriver<ProgressProbe>(car, &Config<game::RaceAIConfigAsset>(), &path);
        Frames(1);
        ASSERT_FLOAT_EQ(driver.ProgressDistance(), 20.f);
        // No frame runs between this move and the check, so the speed set by hand stays and the
        // single update below accounts for all the progress.
        car.GetTransform().SetPosition(Vector3(0, 0.05f, 23.1f));
        car.CurrentSpeed = c.Speed;
        // One call closes the whole gap of 3.1 m, not just one step of it. With steps of 0.8 m it
        // takes four and ends at 23.2; with 0.5 m seven, at 23.5; with 1.2 m three, at 23.6.
        driver.UpdateProgress();
        // The first point ahead of the car, in whole steps.
        const float expected = 20.f + c.Step * std::ceil((23.1f - 20.f) / c.Step);
        EXPECT_NEAR(driver.ProgressDistance(), expected, 1e-3f) << c.Speed;
        EXPECT_FLOAT_EQ(driver.SpeedLimit, 20.f);
        CurrentScene().Destroy(car.GetObject());
        Frames(1);
    }
}

TEST_F(PositioningAIControlTest, OnALoopedPathProgressGrowsLapAfterLapAndNeverFinishes) {
    Strip("Pad", -80.f, 80.f, -80.f, 80.f, game::GroundType::Asphalt);
    game::AIPath& path = Circle(40.f, 14.f);
    game::RaceAIControl& driver = CircleRacer("Car", path, 40.f, 0.f);
    const auto& car = *driver.GetComponent<game::CarController>(); // the driver takes it at its start
    float previous = -1.f;
    bool monotonic = true;
    // The condition doubles as the sampler: each time it is evaluated it compares the progress
    // with the last value, and one drop leaves the flag false for good.
    RunUntil(
        [&] {
            monotonic = monotonic && driver.ProgressDistance() >= previous;
            previous = driver.ProgressDistance();
            return driver.ProgressDistance() > 2.5f * path.Length();
        },
        120.f);
    // The run also ends at its time limit, so the distance has to be checked again.
    EXPECT_GT(driver.ProgressDistance(), 2.5f * path.Length());
    EXPECT_TRUE(monotonic);
    EXPECT_FALSE(driver.Finished());
    // Still on the circle: the progress point follows the car round.
    EXPECT_LT(glm::length(driver.ProgressPoint().Position - car.GetTransform().Position()), 8.f);
}

TEST_F(PositioningAIControlTest, AtTheEndOfAnOpenPathTheDriverStopsWithTheHandBrakeOn) {
    Strip("Pad", -40.f, 40.f, -50.f, 300.f, game::GroundType::Asphalt);
    game::AIPath& path = MakePath("Line", Line(11, 10.f, 15.f), false);
    game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 0));
    auto& driver = AddDriver<game::RaceAIControl>(car, &Config<game::RaceAIConfigAsset>(), &path);
    RunUntil([&] { return driver.Finished(); }, 30.f);
    ASSERT_TRUE(driver.Finished());
    EXPECT_GE(driver.ProgressDistance(), path.Length());
    // The inputs are read a little after the finish, once the driver has had further steps to set
    // them.
    Run(0.1f);
    EXPECT_TRUE(driver.HandBrake());
    EXPECT_FLOAT_EQ(driver.Vertical(), 0.f);
    EXPECT_FLOAT_EQ(driver.Horizontal(), 0.f);
    Run(8.f);
    EXPECT_LT(car.CurrentSpeed, 0.5f);
    // The path is 100 m long, so the car may roll up to 50 m past its end.
    EXPECT_LT(car.GetTransform().Position().z, 150.f);
}

// A path driver that cannot start logs the reason once and disables itself; the car then
// reads all-zero inputs from it and rolls to a stop.
TEST_F(PositioningAIControlTest, WithoutAUsablePathOrConfigurationTheDriverLogsOnceAndStops) {
    struct Case {
        const char* Label;
        int Waypoints;   // of the scene's only path; -1: no path at all
        // Whether the configuration is handed to the driver itself, and whether it is set on the
        // path.
        bool DriverConfig, PathConfig;
        std::vector<std::string> Errors;
        bool Drives;
    };
    const Case cases[] = {
        {"no path in the scene", -1, true, false, {"AIPath not found"}, false},
        {"no configuration anywhere", 11, false, false, {"AIConfig not found"}, false},
        {"the path's configuration", 11, false, true, {}, true},
        {"a path of one waypoint", 1, true, false, {"[AIPath] Path: a path needs at least two waypoints, it has 1"}, false},
        {"a path of no waypoint", 0, true, false, {"[AIPath] Path: a path needs at least two waypoints, it has 0"}, false},
    };
    for (const Case& c : cases) {
        // A fresh runtime for each case: a driver given no path takes the scene's first, so a path
        // left from the previous case would hide the missing one.
        engine::Runtime::Get().Reset();
        SetUp();
        Logged.Clear();
        Strip("Pad", -40.f, 40.f, -50.f, 300.f, game::GroundType::Asphalt);
        auto& config = Config<game::RaceAIConfigAsset>();
        // Zero still creates a path, only an empty one, which gives a different error from having
        // no path at all.
        if (c.Waypoints >= 0) {
            game::AIPath& path = MakePath("Path", Line(c.Waypoints, 10.f, 15.f), false);
            if (c.PathConfig) path.AIConfigAsset = &config;
        }
        game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 0));
        // No path named: the scene's first path, if any.
        auto& driver = AddDriver<game::RaceAIControl>(car, c.DriverConfig ? &config : nullptr);
        Run(4.f);
        // Comparing the whole list also proves the "once": a line repeated during the 4 s would
        // make it longer.
        EXPECT_EQ(ErrorLines(), c.Errors) << c.Label;
        EXPECT_EQ(driver.Enabled(), c.Drives) << c.Label;
        EXPECT_EQ(car.CurrentSpeed > 3.f, c.Drives) << c.Label;
        if (!c.Drives) {
            EXPECT_FLOAT_EQ(driver.Acceleration(), 0.f) << c.Label;
            EXPECT_FLOAT_EQ(car.CurrentAcceleration, 0.f) << c.Label;
        } else {
            // The driver was given no configuration of its own, so this one can only have come
            // from the path.
            EXPECT_EQ(driver.AIConfigAsset.Get(), &config) << c.Label;
        }
    }
}

// The player's input takes over a car unless a path driver drives it.
TEST_F(PositioningAIControlTest, ThePlayersInputLeavesAPathDriverInControl) {
    Strip("Pad", -40.f, 40.f, -50.f, 300.f, game::GroundType::Asphalt);
    game::AIPath& path = MakePath("Line", Line(20, 10.f, 15.f), false);
    struct Case {
        const char* Driver;
        bool KeepsControl;
    };
    for (const Case& c : {Case{"race", true}, Case{"drift", true}, Case{"scripted", false}}) {
        game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 0));
        engine::Object* driver = nullptr;
        if (std::string(c.Driver) == "race") driver = &AddDriver<game::RaceAIControl>(car, &Config<game::RaceAIConfigAsset>(), &path);
        if (std::string(c.Driver) == "drift") driver = &AddDriver<game::DriftAIControl>(car, &Config<game::DriftAIConfigAsset>(), &path);
        if (std::string(c.Driver) == "scripted") driver = &car.GetObject().AddComponent<game::ScriptedCarControl>();
        // The driver starts in this frame, before the input asks for the car.
        Frames(1);
        engine::SceneObject& holder = CurrentScene().CreateObject("Input");
        auto& input = holder.AddComponent<game::CarControllerInput>();
        ASSERT_TRUE(input.Initialize(&car));
        // The car holds its control through another type than the driver pointer, so it is cast to
        // the common object base before the two are compared.
        const engine::Object* control = dynamic_cast<const engine::Object*>(car.CarControl.Get());
        EXPECT_EQ(control == driver, c.KeepsControl) << c.Driver;
        EXPECT_EQ(car.CarControl.Get() == &input, !c.KeepsControl) << c.Driver;
        // The input lets go of the car while both still exist; only then are they destroyed.
        input.Uninitialize();
        CurrentScene().Destroy(holder);
        CurrentScene().Destroy(car.GetObject());
        Frames(1);
    }
}

} // namespace
