#include "game/ai/DriftAIControl.h"

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "tests/game/ai/AiFixture.h"

namespace {

using engine::Vector3;

class DriftAIControlTest : public gametest::AiFixture {
protected:
    // A car on a straight open path along +Z (limit 30), turned by `yaw`, its drift driver started.
    game::DriftAIControl& Driver(float yaw) {
        Strip("Pad", -40.f, 40.f, -50.f, 400.f, game::GroundType::Asphalt);
        game::AIPath& path = MakePath("Line", Line(40, 10.f, 30.f), false);
        game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 20), yaw);
        auto& driver = AddDriver<game::DriftAIControl>(car, &Config<game::DriftAIConfigAsset>(), &path);
        Frames(1);
        return driver;
    }
};

// A bend sharper than the look angle (30 degrees) while the car is not sliding: wanting to
// lose more than a tenth of the speed pulls the hand brake and keeps the brake pedal up.
// Sliding (a drift angle of 15 degrees or more either way), or in a gentler bend, the pedal
// brakes as usual.
TEST_F(DriftAIControlTest, InASharpBendTheHandBrakeTakesThePlaceOfTheBrakeUntilTheCarSlides) {
    struct Case {
        const char* Label;
        float Yaw, Speed, DriftAngle;
        bool HandBrake;
        float Throttle, Brake;
    };
    // With the target 45 degrees off the nose the target speed is 6 + 0.5 * (80 - 6) = 43,
    // capped by the limit of 30.
    const Case cases[] = {
        {"fast into a sharp bend", 45, 40, 0, true, 0, 0},
        {"fast into a sharp bend the other way", -45, 40, 5, true, 0, 0},
        {"a little fast: no hand brake, no pedal", 45, 32, 0, false, 0, 0},
        {"slow: throttle", 45, 20, 0, false, 0.5f, 0},
        {"sliding: the pedal brakes", 45, 40, 20, false, 0, 0.25f},
        {"sliding the other way", 45, 40, -20, false, 0, 0.25f},
        {"a gentle bend: the pedal brakes", 10, 40, 0, false, 0, 0.25f},
    };
    for (const Case& c : cases) {
        engine::Runtime::Get().Reset();
        SetUp();
        game::DriftAIControl& driver = Driver(c.Yaw);
        driver.Car()->CurrentSpeed = c.Speed;
        driver.Car()->VelocityAngle = c.DriftAngle;
        driver.ForwardMove();
        EXPECT_EQ(driver.HandBrake(), c.HandBrake) << c.Label;
        EXPECT_NEAR(driver.Acceleration(), c.Throttle, 1e-3f) << c.Label;
        EXPECT_NEAR(driver.BrakeReverse(), c.Brake, 1e-3f) << c.Label;
        // It aims between its two look-ahead points, back towards the path.
        EXPECT_LT(driver.Horizontal() * c.Yaw, 0.f) << c.Label;
    }
}

TEST_F(DriftAIControlTest, StraightAheadItRunsAtMaxSpeedCappedByThePathsLimit) {
    game::DriftAIControl& driver = Driver(0.f);
    for (float speed : {10.f, 20.f, 30.f, 36.f}) {
        driver.Car()->CurrentSpeed = speed;
        driver.ForwardMove();
        EXPECT_NEAR(driver.Acceleration() - driver.BrakeReverse(), std::clamp(30.f / speed - 1.f, -1.f, 1.f), 1e-3f) << speed;
        EXPECT_FALSE(driver.HandBrake());
    }
    EXPECT_NEAR(glm::length(driver.TargetPointResult() -
                            (driver.TargetPoint().Position + driver.TurnPredictionPoint().Position) * 0.5f),
                0.f, 1e-5f);
}

TEST_F(DriftAIControlTest, ItsRayAheadFindsAVehicleToSlowDownFor) {
    game::DriftAIControl& driver = Driver(0.f);
    game::CarController& other = Place("prefabs/Car", Vector3(0, 0.05f, 27));
    Frames(1);
    // Rolling ahead: the ray runs along the mean of heading and travel.
    driver.Car()->RB->SetVelocity(Vector3(0, 0, 10));
    driver.LastMainHitTime = -1.f;
    driver.UpdateMainHit();
    ASSERT_EQ(driver.AheadRB.Get(), other.RB);
    EXPECT_GT(driver.DistanceToAheadRB, 1.f);
    EXPECT_LT(driver.DistanceToAheadRB, 4.f);
    // Close behind a standing car the target speed falls towards its speed: at a tenth or
    // so of the ray's length, to about a tenth of MaxSpeed.
    driver.Car()->CurrentSpeed = 20.f;
    driver.Car()->VelocityAngle = 0.f;
    driver.ForwardMove();
    EXPECT_GT(driver.BrakeReverse(), 0.3f);
}

} // namespace
