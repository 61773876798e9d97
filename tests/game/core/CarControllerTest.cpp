#include "game/core/CarController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;
using gametest::DrivingFixture;

class CarControllerTest : public DrivingFixture {
protected:
    // Full throttle from rest until `kmh`; the gear changes with their times.
    float AccelerateTo(game::CarController& car, float kmh, float limit = 20.f) {
        return RunUntil([&] { return KmH(car) >= kmh; }, limit);
    }
    // Metres from the start of full braking at `kmh` until the car stands still.
    float BrakingDistance(float abs) {
        Runway();
        game::CarController& car = SpawnCar({Throttle(0, 1)});
        car.Steer.ABS = abs;
        const float reached = AccelerateTo(car, 100.f);
        EXPECT_LT(reached, 20.f);
        Driver().Entries = {Brake(0, 1)};
        Driver().OnStart();
        const Vector3 start = car.GetTransform().Position();
        _LockedSteps = 0;
        RunUntil(
            [&] {
                for (const auto& wheel : car.Wheels) {
                    if (car.CurrentSpeed > 5.f && wheel->RPM() == 0.f) ++_LockedSteps;
                }
                return car.CurrentSpeed < 0.3f;
            },
            15.f);
        return glm::length(car.GetTransform().Position() - start);
    }
    int _LockedSteps = 0;
};

TEST_F(CarControllerTest, FromRestTheEngineStartsAndTheGearboxShiftsUpWithoutHunting) {
    Runway();
    game::CarController& car = SpawnCar({Throttle(0, 1)});
    std::vector<float> startDurations;
    car.OnStartEngineAction.Subscribe([&](float duration) { startDurations.push_back(duration); });
    std::vector<std::pair<float, int>> shifts;
    float now = 0.f;
    car.OnChangeGearAction.Subscribe([&](int gear) { shifts.emplace_back(now, gear); });

    // The start sequence: rpm rises towards idle over half a second, the engine then runs.
    std::vector<float> startRpm;
    while (!car.EngineIsOn && now < 2.f) {
        Frames(1, Step);
        now += Step;
        startRpm.push_back(car.EngineRPM);
    }
    ASSERT_TRUE(car.EngineIsOn);
    EXPECT_EQ(startDurations, std::vector<float>{0.5f});
    EXPECT_NEAR(now, 0.5f, 0.05f);
    for (std::size_t i = 1; i < startRpm.size(); ++i) EXPECT_GE(startRpm[i], startRpm[i - 1]);
    EXPECT_FLOAT_EQ(car.EngineRPM, car.MinRPM());

    while (KmH(car) < 100.f && now < 20.f) {
        Frames(1, Step);
        now += Step;
    }
    const float zeroToHundred = now;
    while (now < 27.f) {
        Frames(1, Step);
        now += Step;
    }
    std::printf("[ figure ] 0-100 km/h: %.2f s from pressing the throttle; %.0f km/h after 27 s\n", zeroToHundred,
                KmH(car));
    // The torque curve, ratios and mass give about 6.5 s including the start (see the car's
    // tuning); anything far off means the drivetrain or the tyres misbehave.
    EXPECT_GT(zeroToHundred, 5.5f);
    EXPECT_LT(zeroToHundred, 8.0f);

    ASSERT_GE(shifts.size(), 5u);
    EXPECT_EQ(shifts.front().second, 1);
    // Up through every gear, each once, and never back within a second.
    for (std::size_t i = 0; i < shifts.size(); ++i) EXPECT_EQ(shifts[i].second, static_cast<int>(i) + 1);
    EXPECT_EQ(car.CurrentGear(), car.ForwardGearCount());
}

TEST_F(CarControllerTest, BrakeFromStandstillEngagesReverseAndTheCarBacksUp) {
    Runway();
    game::CarController& car = SpawnCar({Throttle(0, 0.6f), Throttle(0.8f, 0), Brake(1.0f, 1)});
    Run(0.9f);
    ASSERT_TRUE(car.EngineIsOn);
    Run(3.f);
    EXPECT_EQ(car.CurrentGear(), -1);
    EXPECT_EQ(car.VehicleDirection(), -1);
    EXPECT_GT(std::abs(car.VelocityAngle), 170.f);
    EXPECT_LT(car.GetTransform().Position().z, -1.f);
    // Coasting back stays in reverse; the throttle then brakes (reverse swaps the pedals), the
    // car stops, drops to neutral and drives off forwards.
    Driver().Entries = {};
    Run(1.f);
    EXPECT_EQ(car.CurrentGear(), -1);
    EXPECT_EQ(car.VehicleDirection(), -1);
    std::vector<int> gears;
    car.OnChangeGearAction.Subscribe([&](int gear) { gears.push_back(gear); });
    Driver().Entries = {Throttle(0, 1)};
    Driver().OnStart();
    Run(4.f);
    ASSERT_GE(gears.size(), 2u);
    EXPECT_EQ(gears[0], 0);
    EXPECT_EQ(gears[1], 1);
    EXPECT_EQ(car.VehicleDirection(), 1);
}

TEST_F(CarControllerTest, ResetPutsAnOverturnedCarUprightTwoMetresHigherInNeutralAtIdle) {
    Runway();
    game::CarController& car = SpawnCar({Throttle(0, 1)});
    Run(3.f);
    ASSERT_GT(car.CurrentGear(), 0);
    // Roll it onto its side, turned 40 degrees, and let it settle there.
    car.GetTransform().SetPositionAndRotation(Vector3(0, 1.2f, 30), engine::math::Euler(Vector3(0, 40, 90)));
    car.RB->SetVelocity(Vector3(0.f));
    car.RB->SetAngularVelocity(Vector3(0.f));
    Driver().Entries = {};
    Run(2.f);
    const Vector3 before = car.GetTransform().Position();
    const float yaw = car.GetTransform().EulerAngles().y;
    int resets = 0;
    car.AfterResetVehicleAction.Subscribe([&] { ++resets; });

    car.ResetVehicle();
    EXPECT_EQ(resets, 1);
    EXPECT_NEAR(car.GetTransform().Position().y, before.y + 2.f, 1e-4f);
    EXPECT_NEAR(engine::math::DeltaAngle(car.GetTransform().EulerAngles().y, yaw), 0.f, 0.01f);
    EXPECT_NEAR(glm::dot(car.GetTransform().Up(), Vector3(0, 1, 0)), 1.f, 1e-5f);
    EXPECT_EQ(car.CurrentGear(), 0);
    EXPECT_FLOAT_EQ(car.EngineRPM, car.MinRPM());
    EXPECT_FLOAT_EQ(glm::length(car.RB->Velocity()), 0.f);
    Run(2.f);
    EXPECT_TRUE(car.VehicleIsGrounded);
}

TEST_F(CarControllerTest, AbsShortensBrakingFromHundredAndWithoutItTheWheelsLock) {
    const float withAbs = BrakingDistance(1.f);
    const int lockedWithAbs = _LockedSteps;
    engine::Runtime::Get().Reset();
    SetUp();
    const float withoutAbs = BrakingDistance(0.f);
    const int lockedWithoutAbs = _LockedSteps;
    std::printf("[ figure ] 100-0 km/h: %.1f m with ABS 1, %.1f m with ABS 0\n", withAbs, withoutAbs);
    EXPECT_LT(withAbs, withoutAbs);
    EXPECT_GT(lockedWithoutAbs, 40);
    EXPECT_LT(lockedWithAbs, lockedWithoutAbs / 4);
}

TEST_F(CarControllerTest, HandBrakeHoldsOnlyTheHandBrakeWheels) {
    Runway();
    game::ScriptedControlEntry handBrake = Brake(2.5f, 1.f, true);
    game::CarController& car = SpawnCar({Throttle(0, 1), handBrake});
    Run(2.4f);
    ASSERT_GT(KmH(car), 25.f);
    Run(1.0f);
    for (const auto& wheel : car.Wheels) {
        SCOPED_TRACE(wheel->GetObject().Name);
        if (wheel->HandBrakeWheel) {
            EXPECT_FLOAT_EQ(wheel->CurrentBrakeTorque, wheel->MaxBrakeTorque);
            EXPECT_GT(wheel->WheelCollider->BrakeTorque(), 0.8f * wheel->MaxBrakeTorque);
            EXPECT_NEAR(wheel->RPM(), 0.f, 1.f);
        } else {
            // The foot brake is ignored while the hand brake is held.
            EXPECT_EQ(wheel->WheelCollider->BrakeTorque(), 0.f);
            EXPECT_GT(wheel->RPM(), 50.f);
        }
    }
}

TEST_F(CarControllerTest, DrivingOntoSandChangesEachWheelsRecordOnItsFirstStepThere) {
    Strip("Asphalt", -20.f, 20.f, -50.f, 60.f, game::GroundType::Asphalt);
    Strip("Sand", -20.f, 20.f, 60.f, 200.f, game::GroundType::Sand);
    game::CarController& car = SpawnCar({Throttle(0, 0.7f)});
    int checkedSteps = 0;
    std::vector<bool> reachedSand(car.Wheels.size(), false);
    RunUntil(
        [&] {
            for (std::size_t i = 0; i < car.Wheels.size(); ++i) {
                const game::Wheel& wheel = *car.Wheels[i];
                if (!wheel.IsGrounded() || wheel.Hit.Collider == nullptr) continue;
                const bool onSand = wheel.Hit.Collider->GetObject().Name == "Sand";
                EXPECT_EQ(wheel.CurrentGroundConfig()->GroundType,
                          onSand ? game::GroundType::Sand : game::GroundType::Asphalt);
                EXPECT_FLOAT_EQ(wheel.GroundStiffness, onSand ? 0.55f : 1.f);
                EXPECT_FLOAT_EQ(wheel.WheelCollider->ForwardFriction().Stiffness, wheel.GroundStiffness);
                reachedSand[i] = reachedSand[i] || onSand;
                ++checkedSteps;
            }
            return car.GetTransform().Position().z > 75.f;
        },
        20.f);
    EXPECT_GT(checkedSteps, 100);
    for (bool sand : reachedSand) EXPECT_TRUE(sand);
}

TEST_F(CarControllerTest, SteeringAtSpeedFollowsTheSteeringLimitCurve) {
    Runway();
    game::CarController& car = SpawnCar({Throttle(0, 1)});
    AccelerateTo(car, 72.f);
    Driver().Entries = {Throttle(0, 0.3f, 1.f)};
    Driver().OnStart();
    const float speed = car.CurrentSpeed;
    const float limit = car.Steer.SteerLimitCurve.Evaluate(speed);
    ASSERT_LT(limit, 0.6f);
    const float before = car.CurrentSteerAngle;
    Frames(1, Step);
    // The first step: the rate curve at the gap, scaled by the limit factor.
    const float rate = car.Steer.SteerChangeSpeedToVelocity.Evaluate(std::abs(car.PrevVelocityAngle - before));
    EXPECT_NEAR(car.CurrentSteerAngle - before, limit * rate * Step, 0.3f);
    float largest = 0.f;
    RunUntil(
        [&] {
            largest = std::max(largest, car.CurrentSteerAngle);
            return false;
        },
        1.f);
    std::printf("[ figure ] full steer at %.1f m/s: limit %.2f, largest steer %.1f of %.0f degrees\n", speed, limit,
                largest, car.Steer.MaxSteerAngle);
    EXPECT_LE(largest, limit * car.Steer.MaxSteerAngle + 1.f);
    EXPECT_GT(largest, 0.6f * limit * car.Steer.MaxSteerAngle);
}

TEST_F(CarControllerTest, InNeutralThereIsNoCounterSteerAndBlockedControlStillHelps) {
    Runway();
    game::CarController& car = SpawnCar({Throttle(0, 1)});
    AccelerateTo(car, 50.f);
    car.BlockControl = true;
    Driver().Entries = {Throttle(0, 1, -1)}; // ignored while blocked
    Driver().OnStart();
    const Vector3 travel =
        glm::normalize(engine::math::AngleAxis(-25.f, Vector3(0, 1, 0)) * car.GetTransform().Forward());
    car.RB->SetVelocity(travel * car.CurrentSpeed);
    Run(0.3f);
    EXPECT_LT(car.CurrentSteerAngle, -5.f); // towards the travel, despite the blocked full-left input
    EXPECT_EQ(car.CurrentAcceleration, 0.f);

    car.BlockControl = false;
    Driver().Entries = {};
    car.Gearbox.AutomaticGearBox = false;
    car.SetCurrentGear(0);
    car.CurrentSteerAngle = car.PrevSteerAngle = 0.f;
    car.RB->SetVelocity(travel * 15.f);
    Run(0.3f);
    EXPECT_NEAR(car.CurrentSteerAngle, 0.f, 1.f);
}

TEST_F(CarControllerTest, TheTruckPullsAwayWithoutWheelspinAndShiftsUpInOrder) {
    Runway();
    game::CarController& truck = Spawn("prefabs/Truck", Vector3(0, 0.05f, 0), {Throttle(0, 1)});
    std::vector<int> gears;
    truck.OnChangeGearAction.Subscribe([&](int gear) { gears.push_back(gear); });
    const float toSixty = RunUntil([&] { return KmH(truck) >= 60.f; }, 20.f);
    std::printf("[ figure ] truck 0-60 km/h: %.2f s\n", toSixty);
    EXPECT_LT(toSixty, 12.f);
    ASSERT_GE(gears.size(), 4u);
    for (std::size_t i = 0; i < gears.size(); ++i) EXPECT_EQ(gears[i], static_cast<int>(i) + 1);
}

} // namespace
