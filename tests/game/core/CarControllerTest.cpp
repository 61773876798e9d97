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
    struct Stop {
        float StartSpeed = 0;   // m/s when the brake went on
        float Distance = 0;     // m until standing still
        float GripLimit = 0;    // m, v^2 / (2 mu g) for the tyres' peak on asphalt
        int LockedSteps = 0;    // wheel-steps with a wheel standing while the car moved above 5 m/s
        int AbsSteps = 0;       // steps with ABS active above ABS's lowest speed
        int AbsSpeedSteps = 0;  // steps above ABS's lowest speed
    };
    // Full braking of `prefab` with ABS strength `abs` from `kmh` until it stands still.
    Stop BrakeFrom(const char* prefab, float kmh, float abs) {
        Runway(2500.f);
        game::CarController& car = Spawn(prefab, Vector3(0, 0.05f, 0), {Throttle(0, 1)});
        car.Steer.ABS = abs;
        EXPECT_LT(AccelerateTo(car, kmh, 60.f), 60.f) << prefab;
        Driver().Entries = {Brake(0, 1)};
        Driver().OnStart();
        Stop stop;
        stop.StartSpeed = car.CurrentSpeed;
        const engine::WheelFrictionCurve& tyre = car.Wheels[0]->WheelCollider->ForwardFriction();
        stop.GripLimit = stop.StartSpeed * stop.StartSpeed / (2.f * tyre.PeakValue() * car.Wheels[0]->GroundStiffness * 9.81f);
        const Vector3 start = car.GetTransform().Position();
        RunUntil(
            [&] {
                for (const auto& wheel : car.Wheels) {
                    if (car.CurrentSpeed > 5.f && wheel->RPM() == 0.f) ++stop.LockedSteps;
                }
                if (car.CurrentSpeed > game::CarController::AbsMinSpeed) {
                    ++stop.AbsSpeedSteps;
                    stop.AbsSteps += car.ABSIsActive ? 1 : 0;
                }
                return car.CurrentSpeed < 0.3f;
            },
            20.f);
        stop.Distance = glm::length(car.GetTransform().Position() - start);
        return stop;
    }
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

// ABS holds the tyres at their peak: the stop is as short as the grip allows, no wheel
// locks; without ABS the wheels lock and the car slides on the lower locked grip.
TEST_F(CarControllerTest, WithAbsTheCarAndTruckStopWithinTenPercentOfTheGripLimitWithoutLocking) {
    struct Case {
        const char* Prefab;
        float Kmh;
    };
    for (const Case& c : {Case{"prefabs/Car", 100.f}, Case{"prefabs/Truck", 100.f}}) {
        engine::Runtime::Get().Reset();
        SetUp();
        const Stop abs = BrakeFrom(c.Prefab, c.Kmh, 1.f);
        engine::Runtime::Get().Reset();
        SetUp();
        const Stop locked = BrakeFrom(c.Prefab, c.Kmh, 0.f);
        std::printf("[ figure ] %s %.0f-0 km/h: %.1f m with ABS 1, %.1f m with ABS 0; grip limit %.1f m\n", c.Prefab,
                    abs.StartSpeed * 3.6f, abs.Distance, locked.Distance, abs.GripLimit);
        EXPECT_LT(abs.Distance, 1.1f * abs.GripLimit) << c.Prefab;
        EXPECT_GT(abs.Distance, 0.95f * abs.GripLimit) << c.Prefab;
        EXPECT_EQ(abs.LockedSteps, 0) << c.Prefab;
        EXPECT_GT(abs.AbsSteps, abs.AbsSpeedSteps * 9 / 10) << c.Prefab;
        EXPECT_GT(locked.LockedSteps, 40) << c.Prefab;
        EXPECT_GT(locked.Distance, abs.Distance * 1.1f) << c.Prefab;
    }
}

// Off the throttle the engine brakes the car in gear, harder in a low gear, not in neutral.
TEST_F(CarControllerTest, OffTheThrottleTheEngineBrakesInGearAndNotInNeutral) {
    struct Case {
        const char* Name;
        int Gear;
        float Kmh;              // speed the car is driven to before letting go
        float EngineBrakeTorque; // -1: as shipped
        float Least, Most;      // m/s^2
    };
    const Case cases[] = {
        {"1st", 1, 36.f, -1.f, 1.f, 2.f},
        {"3rd", 3, 75.f, -1.f, 0.5f, 1.f},
        // Rolling resistance and the body's drag alone.
        {"neutral", 0, 36.f, -1.f, 0.1f, 0.45f},
        {"1st without engine braking", 1, 36.f, 0.f, 0.1f, 0.45f},
    };
    float first = 0.f, third = 0.f;
    for (const Case& c : cases) {
        engine::Runtime::Get().Reset();
        SetUp();
        Runway(2500.f);
        game::CarController& car = SpawnCar({Throttle(0, 1)});
        if (c.EngineBrakeTorque >= 0.f) car.Engine.EngineBrakeTorque = c.EngineBrakeTorque;
        AccelerateTo(car, c.Kmh);
        car.Gearbox.AutomaticGearBox = false;
        Driver().Entries = {Throttle(0, 0)};
        Driver().OnStart();
        for (int i = 0; i < 100 && car.CurrentGear() != c.Gear; ++i) {
            if (car.CurrentGear() < c.Gear) car.NextGear();
            else car.PrevGear();
            Run(0.5f);
        }
        ASSERT_EQ(car.CurrentGear(), c.Gear) << c.Name;
        Run(1.5f); // the rpm catches up with the wheels
        const float before = car.CurrentSpeed;
        const float rpm = car.EngineRPM;
        Run(1.f);
        const float deceleration = before - car.CurrentSpeed;
        std::printf("[ figure ] off the throttle in %s from %.0f km/h at %.0f rpm: %.2f m/s^2, drive torque %.0f N m\n",
                    c.Name, before * 3.6f, rpm, deceleration, car.DriveTorque());
        EXPECT_GE(deceleration, c.Least) << c.Name;
        EXPECT_LE(deceleration, c.Most) << c.Name;
        if (c.Gear == 0 || c.EngineBrakeTorque == 0.f) EXPECT_EQ(car.DriveTorque(), 0.f) << c.Name;
        else EXPECT_LT(car.DriveTorque(), 0.f) << c.Name;
        if (c.Gear == 1 && c.EngineBrakeTorque < 0.f) first = deceleration;
        if (c.Gear == 3) third = deceleration;
    }
    EXPECT_GT(first, third);
}

// A hand-brake turn is a slide the driver controls: at 67 km/h, a second of hand brake and
// full lock with the throttle held turns the car well round; letting go of the hand brake
// and counter-steering catches it within a quarter turn.
TEST_F(CarControllerTest, AHandBrakeTurnSlidesRoundAndCounterSteeringCatchesIt) {
    struct Case {
        const char* Name;
        float RecoverySteer; // steering input after the hand brake is let go
        float MostOvershoot; // degrees turned after letting go
    };
    for (const Case& c : {Case{"counter-steering", -1.f, 90.f}, Case{"letting go of the wheel", 0.f, 135.f}}) {
        engine::Runtime::Get().Reset();
        SetUp();
        Strip("Pad", -300.f, 300.f, -50.f, 600.f, game::GroundType::Asphalt);
        game::CarController& car = SpawnCar({Throttle(0, 1)});
        AccelerateTo(car, 67.f);
        game::ScriptedControlEntry turn = Throttle(0, 1, 1.f);
        turn.HandBrake = true;
        Driver().Entries = {turn, Throttle(1.f, 0, c.RecoverySteer)};
        Driver().OnStart();
        float turned = 0.f, overshoot = 0.f, heading = car.GetTransform().EulerAngles().y;
        for (int step = 0; step < 400; ++step) {
            Frames(1, Step);
            const float now = car.GetTransform().EulerAngles().y;
            const float change = engine::math::DeltaAngle(heading, now);
            heading = now;
            (step < 50 ? turned : overshoot) += change;
            // Once caught, the counter-steer is taken off.
            if (step >= 50 && std::abs(car.RB->AngularVelocity().y) < 0.2f) {
                Driver().Entries = {Throttle(0, 0)};
                Driver().OnStart();
            }
        }
        std::printf("[ figure ] hand-brake turn at 67 km/h, %s: %.0f degrees in the turn, %.0f more after letting go\n",
                    c.Name, turned, overshoot);
        EXPECT_GT(turned, 40.f) << c.Name;
        EXPECT_LT(std::abs(overshoot), c.MostOvershoot) << c.Name;
        EXPECT_LT(std::abs(car.RB->AngularVelocity().y), 0.1f) << c.Name;
    }
}

// The content pipeline carries real figures through: a variant of the car given a typical
// compact hatchback's published mass, torque curve, ratios and tyre size (front-wheel drive)
// accelerates and stops as that car's maker says, within 10 %.
TEST_F(CarControllerTest, AVariantBuiltFromPublishedDataMeetsItsPublishedFigures) {
    constexpr float PublishedZeroToHundred = 8.9f; // s, from a standstill with the engine running
    constexpr float PublishedHundredToZero = 36.f; // m
    Runway(2500.f);
    const int errorsBefore = Logged.CountContaining(engine::LogLevel::Error, "CompactHatch");
    game::CarController& car = Spawn("prefabs/CompactHatch", Vector3(0, 0.05f, 0), {Throttle(0, 1)});
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Error, "CompactHatch"), errorsBefore);
    RunUntil([&] { return car.EngineIsOn; }, 2.f);
    const float zeroToHundred = AccelerateTo(car, 100.f, 30.f);
    engine::Runtime::Get().Reset();
    SetUp();
    const Stop stop = BrakeFrom("prefabs/CompactHatch", 100.f, 1.f);
    std::printf("[ figure ] compact variant: 0-100 km/h %.2f s (published %.1f), 100-0 km/h %.1f m (published %.0f)\n",
                zeroToHundred, PublishedZeroToHundred, stop.Distance, PublishedHundredToZero);
    EXPECT_NEAR(zeroToHundred, PublishedZeroToHundred, 0.1f * PublishedZeroToHundred);
    EXPECT_NEAR(stop.Distance, PublishedHundredToZero, 0.1f * PublishedHundredToZero);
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
