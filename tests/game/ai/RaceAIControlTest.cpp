#include "game/ai/RaceAIControl.h"

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/ai/AiFixture.h"

namespace {

using engine::Vector3;

class RaceAIControlTest : public gametest::AiFixture {
protected:
    // A car on a straight open path along +Z (limit 30, zones `zones`), turned by `yaw`, with
    // its race driver started.
    game::RaceAIControl& Driver(float yaw = 0.f, float zones = 0.f) {
        Strip("Pad", -40.f, 40.f, -50.f, 400.f, game::GroundType::Asphalt);
        game::AIPath& path = MakePath("Line", Line(40, 10.f, 30.f, zones), false);
        _Config = &Config<game::RaceAIConfigAsset>();
        game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 20), yaw);
        auto& driver = AddDriver<game::RaceAIControl>(car, _Config, &path);
        Frames(1);
        return driver;
    }
    game::RaceAIConfigAsset& Settings() { return *_Config; }
    // One forward step at `speed`, without the car's own step changing it.
    static void Step(game::RaceAIControl& driver, float speed) {
        driver.Car()->CurrentSpeed = speed;
        driver.ForwardMove();
    }
    // Throttle minus brake.
    static float Pedal(const game::RaceAIControl& driver) { return driver.Acceleration() - driver.BrakeReverse(); }

    engine::Collider& Obstacle() {
        engine::SceneObject& object = CurrentScene().CreateObject("Obstacle");
        object.GetTransform().SetPosition(Vector3(30, 1, 30));
        return object.AddComponent<engine::BoxCollider>();
    }

private:
    game::RaceAIConfigAsset* _Config = nullptr;
};

// Nothing ahead, limit 30: the target speed is 30; the pedal is target / speed - 1.
TEST_F(RaceAIControlTest, OnAStraightTheDriverAimsForTheLimit) {
    game::RaceAIControl& driver = Driver();
    struct Case {
        float Speed, Pedal;
    };
    for (const Case& c : {Case{20, 0.5f}, Case{30, 0}, Case{45, -1.f / 3.f}, Case{10, 1}, Case{100, -0.7f}}) {
        Step(driver, c.Speed);
        EXPECT_NEAR(Pedal(driver), c.Pedal, 1e-4f) << c.Speed;
    }
    EXPECT_NEAR(driver.Horizontal(), 0.f, 0.02f);
}

// The bend angle to the turn-prediction point: at LookAngleSppedFactor (30 degrees) off the
// nose the target falls to MinSpeed (6), halfway at 15 degrees, and rises again beyond.
TEST_F(RaceAIControlTest, TheBendAngleAheadLowersTheTargetSpeed) {
    struct Case {
        float Yaw, Target;
    };
    for (const Case& c : {Case{0, 30}, Case{15, 18}, Case{30, 6}, Case{-30, 6}, Case{45, 18}, Case{-15, 18}}) {
        engine::Runtime::Get().Reset();
        SetUp();
        game::RaceAIControl& driver = Driver(c.Yaw);
        Step(driver, 40.f);
        EXPECT_NEAR(Pedal(driver), c.Target / 40.f - 1.f, 0.01f) << c.Yaw;
        // And it steers back towards the path, the other way.
        if (c.Yaw != 0) {
            EXPECT_LT(driver.Horizontal() * c.Yaw, 0.f) << c.Yaw;
        }
    }
}

// A vehicle ahead: between 2 m and 2 m + ObstacleHitDistance the driver blends from a mix of
// that vehicle's speed and its own target (by Aggressiveness) to its own target.
TEST_F(RaceAIControlTest, AVehicleAheadLowersTheTargetByAggressivenessAndDistance) {
    game::RaceAIControl& driver = Driver();
    engine::SceneObject& ahead = CurrentScene().CreateObject("Slow Car");
    auto& body = ahead.AddComponent<engine::Rigidbody>();
    body.SetVelocity(Vector3(0, 0, 10)); // read at once; no step runs in this test
    struct Case {
        float Aggressiveness, Distance, Target;
    };
    for (const Case& c : {Case{0, 2, 10}, Case{0, 1, 10}, Case{1, 2, 30}, Case{0.5f, 2, 20}, Case{0, 9.5f, 20},
                          Case{0, 17, 30}, Case{0, 50, 30}}) {
        Settings().RaceAIConfig.Aggressiveness = c.Aggressiveness;
        driver.AheadRB = &body;
        driver.DistanceToAheadCollider = c.Distance;
        Step(driver, 20.f);
        EXPECT_NEAR(Pedal(driver), c.Target / 20.f - 1.f, 1e-3f) << c.Aggressiveness << " at " << c.Distance;
    }
}

// Which way the driver moves off the line for what its rays report (first matching row of
// the driver's table), how fast, and never beyond the path's overtake zones.
TEST_F(RaceAIControlTest, TheRaysMoveTheDriverWithinTheOvertakeZones) {
    struct Case {
        const char* Label;
        bool Left, Right, Centre, RearLeft, RearRight;
        float LeftDistance, RightDistance;
        float Start, Zone, Seconds, Expected;
    };
    const Case cases[] = {
        {"front left only: to the right at 0.6 m/s", true, false, false, false, false, 5, 0, 0, 3, 1, 0.6f},
        {"never beyond the zone", true, false, false, false, false, 5, 0, 0, 1, 4, 1},
        {"front right only: to the left", false, true, false, false, false, 0, 5, 0, 3, 1, -0.6f},
        {"both, left nearer: to the right", true, true, false, false, false, 4, 8, 0, 3, 1, 0.6f},
        {"both, right nearer: to the left", true, true, false, false, false, 8, 4, 0, 3, 1, -0.6f},
        {"centre, already right: further right", false, false, true, false, false, 0, 0, 0.5f, 3, 1, 1.1f},
        {"centre, on the line: to the left", false, false, true, false, false, 0, 0, 0, 3, 1, -0.6f},
        {"clear, left free: back to the line", false, false, false, false, true, 0, 0, 1, 3, 1, 0.4f},
        {"clear, left blocked: stays", false, false, false, true, false, 0, 0, 1, 3, 1, 1},
        {"clear, right free: back to the line", false, false, false, true, false, 0, 0, -1, 3, 1, -0.4f},
        {"no zones: the line whatever the rays say", true, false, true, true, true, 5, 0, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        engine::Runtime::Get().Reset();
        SetUp();
        game::RaceAIControl& driver = Driver(0.f, c.Zone);
        engine::Collider& obstacle = Obstacle();
        const auto hit = [&](bool on, float distance) {
            engine::RaycastHit result;
            if (on) {
                result.Collider = &obstacle;
                result.Distance = distance;
            }
            return result;
        };
        driver.SetCurrentHorizontalOffset(c.Start);
        const int steps = static_cast<int>(c.Seconds / 0.02f + 0.5f);
        for (int i = 0; i < steps; ++i) {
            driver.MainHits = {hit(c.Left, c.LeftDistance), hit(c.Right, c.RightDistance), hit(c.Centre, 5)};
            driver.AdditionalHits = {hit(c.RearLeft, 5), hit(c.RearRight, 5)};
            driver.AheadRB.Reset(); // the obstacle has no body: the slow rate
            Step(driver, 20.f);
        }
        EXPECT_NEAR(driver.CurrentHorizontalOffset(), c.Expected, 1e-3f) << c.Label;
        // The steering target is the path point moved by the offset, to the right for positive.
        EXPECT_NEAR(driver.HorizontalOffset.x, driver.CurrentHorizontalOffset(), 1e-3f) << c.Label;
    }
}

// The forward rays see vehicles by their detection boxes and nothing else: not a wall on the
// ordinary layer, which they pass through. The nearest hit gives the distance and the body;
// between casts the last result stands.
TEST_F(RaceAIControlTest, TheForwardRaysSeeOnlyVehiclesEveryMainHitDellayTime) {
    game::RaceAIControl& driver = Driver();
    Settings().RaceAIConfig.ObstacleHitDistance = 30.f;
    engine::SceneObject& wall = CurrentScene().CreateObject("Wall");
    wall.GetTransform().SetPosition(Vector3(0, 1, 30));
    wall.AddComponent<engine::BoxCollider>().SetSize(Vector3(10, 2, 1));
    Frames(1);
    driver.LastMainHitsTime = -1.f;
    driver.UpdateMainHits();
    for (const engine::RaycastHit& hit : driver.MainHits) EXPECT_EQ(hit.Collider, nullptr);
    EXPECT_EQ(driver.AheadRB.Get(), nullptr);

    // Far enough that the side rays, slanting in, have come in over its box, and inside their
    // reach (the car's tow ball lengthens the box to the rear).
    game::CarController& other = Place("prefabs/Car", Vector3(0, 0.05f, 37));
    Frames(1);
    driver.UpdateMainHits(); // too soon after the last cast: nothing changes
    EXPECT_EQ(driver.AheadRB.Get(), nullptr);
    driver.LastMainHitsTime = -1.f;
    driver.UpdateMainHits();
    EXPECT_EQ(driver.AheadRB.Get(), other.RB); // behind the wall
    EXPECT_GT(driver.DistanceToAheadCollider, 8.f);
    EXPECT_LT(driver.DistanceToAheadCollider, 14.f);
    EXPECT_NE(driver.MainHits[0].Collider, nullptr); // the side rays, slanting in, reach it
    EXPECT_NE(driver.MainHits[1].Collider, nullptr);

    other.GetTransform().SetPosition(Vector3(0, 0.05f, 90)); // out of reach
    other.RB->SetVelocity(Vector3(0.f));
    Frames(1);
    driver.UpdateMainHits();
    EXPECT_EQ(driver.AheadRB.Get(), other.RB);
    driver.LastMainHitsTime = -1.f;
    driver.UpdateMainHits();
    EXPECT_EQ(driver.AheadRB.Get(), nullptr);
}

} // namespace
