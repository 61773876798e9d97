// The engine, gearbox and driver-aid rules of CarController, each against the formula it
// follows, on the test's own kart (tests/game/core/KartFixture.h) with values written there.
#include "game/core/CarController.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "tests/game/core/KartFixture.h"

namespace {

using engine::Vector3;
using gametest::KartFixture;

// Each test builds the rig, writes the inputs of one rule straight into the controller, the pedals
// and the wheels, runs a CarStep and compares the result with the formula worked out by hand. A
// table of cases shares one car, so each pass of a loop must set again whatever the step before it
// may have changed.
class CarControllerRulesTest : public KartFixture {
protected:
    // The rules in a forward gear that stays put: the test decides every shift.
    game::CarController& ManualRig(int gear = 1) {
        // With the automatic gearbox on, a step could pick a gear of its own. A ChangeGearTimer
        // above zero counts as a shift in progress, which refuses gear commands and drains the
        // turbo, so it has to be 0 before the rules are measured.
        game::CarController& car = Rig();
        car.Gearbox.AutomaticGearBox = false;
        car.SetCurrentGear(gear);
        car.ChangeGearTimer = 0;
        return car;
    }
    // The front pair shares one value because the rear wheels drive this kart. The rear ones are
    // set apart so that a test can tell a rule on their mean from a rule on either wheel.
    void SetForwardSlips(float front, float rearLeft, float rearRight) {
        Wheel(FrontLeft).ForwardSlipNormalized = Wheel(FrontRight).ForwardSlipNormalized = front;
        Wheel(RearLeft).ForwardSlipNormalized = rearLeft;
        Wheel(RearRight).ForwardSlipNormalized = rearRight;
    }
};

TEST_F(CarControllerRulesTest, TractionControlCutsTorqueByTheMeanForwardSlipOfTheDriveWheels) {
    game::CarController& car = ManualRig(0);
    car.Engine.EnableTurbo = false;
    // With the turbo disabled a step leaves CurrentTurbo as it is, so it must already be 0 here
    // for the torque factor to show the traction cut alone.
    ASSERT_EQ(car.CurrentTurbo, 0.f);
    struct Case {
        const char* Name;
        float Tcs, Throttle;
        float RearLeft, RearRight; // the drive wheels; the front ones slip 5 in every case
        // Example: TCS 1 and mean 1.25 give -2 (0.5 + 1.25 - 2) = 0.5. The last two cases leave
        // the formula: with TCS 0 or the throttle at 0.1 there is no cut, though a mean of 3 would
        // give 0.
        float Multiplier;
    };
    // clamp01(-2 (TCS / 2 + mean - 2)).
    const Case cases[] = {
        {"gripping", 1, 1, 0, 0, 1},
        {"where the cut begins", 1, 1, 1, 1, 1},
        {"mean 1.25", 1, 1, 1.25f, 1.25f, 0.5f},
        {"mean of 1 and 1.5", 1, 1, 1, 1.5f, 0.5f},
        {"mean 1.5", 1, 1, 1.5f, 1.5f, 0},
        {"spinning", 1, 1, 3, 3, 0},
        {"half strength at mean 1.5", 0.5f, 1, 1.5f, 1.5f, 0.5f},
        {"switched off", 0, 1, 3, 3, 1},
        {"throttle at 0.1", 1, 0.1f, 3, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        car.Steer.TCS = c.Tcs;
        Pedals().Throttle = c.Throttle;
        // The 5 on the front wheels exposes a mean taken over all four: the gripping case would
        // then average 2.5 and lose all its torque instead of keeping it.
        SetForwardSlips(5.f, c.RearLeft, c.RearRight);
        CarStep();
        EXPECT_NEAR(car.TCSMultiplayer, c.Multiplier, 1e-5f);
        // The torque factor carries the cut (the torque curve is 1 everywhere).
        EXPECT_NEAR(car.CurrentMotorTorque(), c.Multiplier, 1e-5f);
    }
}

TEST_F(CarControllerRulesTest, TheSpeedLimitFadesTorqueFromHalfTheLimitToTheLimit) {
    game::CarController& car = ManualRig(1);
    car.Engine.EnableTurbo = false;
    Pedals().Throttle = 1;
    struct Case {
        float Limit, Speed, Factor;
    };
    // The factor is clamp01(2 - 2 speed / limit): 25 of 40 gives 2 - 1.25 = 0.75, and 7.5 of 10
    // gives 0.5. Beyond the limit it stays at 0 and does not turn negative. A limit of 0 means no
    // limit, hence the full factor at 80.
    const Case cases[] = {{40, 0, 1},    {40, 20, 1},  {40, 25, 0.75f}, {40, 30, 0.5f}, {40, 40, 0},
                          {40, 55, 0},   {0, 80, 1},   {10, 7.5f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.Limit << " at " << c.Speed);
        car.Engine.SpeedLimit = c.Limit;
        // The speed is set anew before every step, so what the previous case did to the car's
        // motion does not carry over.
        Move(c.Speed);
        CarStep();
        EXPECT_NEAR(car.CurrentSpeed, c.Speed, 1e-3f);
        EXPECT_NEAR(car.CurrentMotorTorque(), c.Factor, 1e-4f);
        // Each drive wheel: throttle x factor x 200 N m x first gear's 12.
        EXPECT_NEAR(Wheel(RearLeft).WheelCollider->MotorTorque(), 2400.f * c.Factor, 0.3f);
    }
}

TEST_F(CarControllerRulesTest, TheTurboBuildsTowardsTheRpmShareAndFallsOffThrottleAndInShifts) {
    game::CarController& car = ManualRig(0);
    // Full throttle in neutral holds the top of 4,400 rpm: 0.8 of the limiter's 5,500.
    car.Engine.MaxRPM = 4400;
    // Starting at the top rpm keeps the turbo's target constant from the first step, which the
    // closed formula below depends on. Step 1 gives 0.8 x 0.032 = 0.0256.
    car.EngineRPM = 4400;
    car.CurrentTurbo = 0;
    Pedals().Throttle = 1;
    // Towards 0.8 at 0.8 x 2 per second: 0.032 of the gap each step.
    for (int step = 1; step <= 20; ++step) {
        CarStep();
        // This is an assertion that stops the test because the turbo's target and its rate both
        // follow the rpm. If the rpm drifted, the comparisons after it would mean nothing.
        ASSERT_FLOAT_EQ(car.EngineRPM, 4400.f);
        EXPECT_NEAR(car.CurrentTurbo, 0.8f * (1.f - std::pow(0.968f, static_cast<float>(step))), 1e-5f) << step;
    }
    // After 420 steps in all, 0.968 to that power leaves about a millionth of the gap, well inside
    // the tolerance.
    for (int step = 0; step < 400; ++step) CarStep();
    EXPECT_NEAR(car.CurrentTurbo, 0.8f, 1e-4f);
    // The turbo adds its value times 0.5 to a torque factor of 1, so 0.8 gives 1.4.
    EXPECT_NEAR(car.CurrentMotorTorque(), 1.f + 0.8f * 0.5f, 1e-4f);

    struct Case {
        const char* Name;
        float Throttle;
        float ShiftTimer;
    };
    // Either way it falls at 8 per second: 0.16 of what is left each step.
    for (const Case& c : {Case{"throttle below 0.2", 0.19f, 0.f}, Case{"in a shift", 1.f, 1.f}}) {
        SCOPED_TRACE(c.Name);
        // Each case starts again from 0.5, so one step must leave 0.5 x 0.84 = 0.42. The second
        // case keeps full throttle, so only the shift timer can cause the fall.
        car.CurrentTurbo = 0.5f;
        car.ChangeGearTimer = c.ShiftTimer;
        Pedals().Throttle = c.Throttle;
        CarStep();
        EXPECT_NEAR(car.CurrentTurbo, 0.5f * 0.84f, 1e-5f);
    }
    // Disabling the turbo freezes its value, neither building nor draining it. The throttle is
    // still 1 from the last case and the timer is cleared, so nothing else accounts for the value
    // standing still, and the comparison can be exact.
    car.Engine.EnableTurbo = false;
    car.ChangeGearTimer = 0;
    car.CurrentTurbo = 0.5f;
    CarStep();
    EXPECT_EQ(car.CurrentTurbo, 0.5f);
}

TEST_F(CarControllerRulesTest, BoostDoublesTheTorqueWhileHeldUntilItsSecondIsSpent) {
    game::CarController& car = ManualRig(0);
    car.Engine.EnableTurbo = false;
    ASSERT_FLOAT_EQ(car.BoostAmount, 1.f);
    Pedals().Throttle = 1;
    Pedals().BoostHeld = true;
    // Each step of 0.02 s spends 0.02 of the amount, so 49 steps leave 0.02. The loop stops short
    // of the 50th because float rounding decides whether that one ends exactly at zero.
    for (int step = 1; step <= 49; ++step) {
        CarStep();
        ASSERT_TRUE(car.InBoost) << step;
        EXPECT_NEAR(car.CurrentMotorTorque(), 2.f, 1e-5f);
        EXPECT_NEAR(car.BoostAmount, 1.f - 0.02f * static_cast<float>(step), 1e-4f);
    }
    // Three steps carry the amount past zero whichever way the rounding fell. The exact 0 expected
    // below shows that the last remainder is clamped and never goes negative.
    for (int step = 0; step < 3; ++step) CarStep();
    EXPECT_FALSE(car.InBoost);
    EXPECT_EQ(car.BoostAmount, 0.f);
    EXPECT_NEAR(car.CurrentMotorTorque(), 1.f, 1e-5f);
    // Spent is spent: letting go and pressing again gives nothing.
    Pedals().BoostHeld = false;
    CarStep();
    Pedals().BoostHeld = true;
    CarStep();
    EXPECT_FALSE(car.InBoost);

    struct Case {
        const char* Name;
        bool Held, Blocked, Enabled;
        bool Boosts;
    };
    // The first case meets all three conditions and each of the others breaks just one, so a
    // failure names the condition that is not respected.
    for (const Case& c : {Case{"held", true, false, true, true}, Case{"not held", false, false, true, false},
                          Case{"control blocked", true, true, true, false}, Case{"no boost", true, false, false, false}}) {
        SCOPED_TRACE(c.Name);
        // The amount is refilled for every case because it was used up above, and an empty boost
        // would make the refusing cases pass for the wrong reason. A step that boosts leaves 0.98,
        // one that does not leaves it untouched.
        car.BoostAmount = 1.f;
        car.BlockControl = c.Blocked;
        car.Engine.EnableBoost = c.Enabled;
        Pedals().BoostHeld = c.Held;
        CarStep();
        EXPECT_EQ(car.InBoost, c.Boosts);
        EXPECT_NEAR(car.BoostAmount, c.Boosts ? 0.98f : 1.f, 1e-5f);
    }
}

TEST_F(CarControllerRulesTest, ADeadEngineFailsToStartAndTheThrottleKeepsTrying) {
    Runway();
    // The kart's JSON is changed before the car is built from it, so that the engine is off at
    // first and only the throttle can start it. Index 2 relies on the order of the components in
    // that JSON.
    game::CarController& car = Kart([](engine::Json& kart) { kart["components"][2]["StartEngineInAwake"] = false; });
    // A fixed seed makes the random draws the same on every run.
    engine::Random::Global().Seed(5);
    int starts = 0;
    car.OnStartEngineAction.Subscribe([&](float) { ++starts; });
    EnginePart().Kill();
    Pedals().Throttle = 0.4f; // not enough to try
    Run(1.f);
    EXPECT_EQ(starts, 0);
    Pedals().Throttle = 1.f;
    Run(2.f);
    EXPECT_FALSE(car.EngineIsOn);
    // Two seconds hold about four tries; asking for three leaves room for where the first one
    // falls.
    EXPECT_GE(starts, 3); // half a second a try

    // Repaired, the next try catches; at half health half the throttle reaches the engine.
    EnginePart().RestoreObject();
    // The throttle is still at 1, so the tries go on by themselves and the start needs no new
    // input.
    RunUntil([&] { return car.EngineIsOn; }, 1.f);
    ASSERT_TRUE(car.EngineIsOn);
    EnginePart().SetDamage(EnginePart().InitHealth * 0.5f);
    Run(0.1f);
    EXPECT_FLOAT_EQ(car.CurrentAcceleration, 0.5f);
}

TEST_F(CarControllerRulesTest, TheGearboxDoesNotShiftUpWhileADriveWheelSlipsOrAllAreInTheAir) {
    // This is the plain rig and not ManualRig, because the automatic gearbox is what is being
    // tested.
    game::CarController& car = Rig();
    // Rolling at 10 m/s: first gear ties the engine to about 3,800 rpm, so 5,800 settles
    // slowly and stays above the 5,000 of the shift point for the step.
    Move(10.f);
    // The wheels need a moment to take up the car's speed. The check on the next line makes sure
    // they turn, since wheel speed feeds the engine's rpm in gear.
    Run(0.1f);
    ASSERT_GT(Wheel(RearLeft).RPM(), 250.f);
    Pedals().Throttle = 1;
    struct Case {
        const char* Name;
        float Front, RearLeft, RearRight;
        int Gear;
    };
    // One wheel at 0.95 and the other at 0.5 have a mean of only 0.725, yet the shift is held
    // back: a single drive wheel past 0.9 is enough. Slip on the front wheels has no say.
    const Case cases[] = {
        {"gripping", 0, 0.5f, 0.5f, 2},
        {"one drive wheel past 0.9", 0, 0.95f, 0.5f, 1},
        {"both just under 0.9", 0, 0.85f, 0.85f, 2},
        {"only the free wheels slip", 3, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A case that shifted up leaves second gear and a running timer behind, so gear, timer and
        // rpm are all put back before the next one.
        car.SetCurrentGear(1);
        car.ChangeGearTimer = 0;
        car.EngineRPM = 5800;
        SetForwardSlips(c.Front, c.RearLeft, c.RearRight);
        CarStep();
        // Without the rpm above the shift point, staying in first gear would prove nothing about
        // slip.
        ASSERT_GT(car.EngineRPM, car.Engine.RPMToNextGear);
        EXPECT_EQ(car.CurrentGear(), c.Gear);
    }

    // Thrown up, the wheels still turn but none touches the ground.
    car.GetTransform().SetPosition(car.GetTransform().Position() + Vector3(0, 5, 0));
    // A frame has to pass after the move before the wheels report that they have lost the ground.
    Frames(1, Step);
    ASSERT_FALSE(Wheel(RearLeft).IsGrounded());
    ASSERT_GT(Wheel(RearLeft).RPM(), 100.f);
    car.SetCurrentGear(1);
    car.ChangeGearTimer = 0;
    car.EngineRPM = 5800;
    // With all slips at 0 the slip rule cannot hold the gear, so only the lack of ground contact
    // can.
    SetForwardSlips(0, 0, 0);
    CarStep();
    ASSERT_GT(car.EngineRPM, car.Engine.RPMToNextGear);
    EXPECT_EQ(car.CurrentGear(), 1);
}

TEST_F(CarControllerRulesTest, GearCommandsStopAtTheEndsOfTheBoxAndWaitForTheShift) {
    game::CarController& car = ManualRig(0);
    // A probability of 1 takes chance out of the count, so every accepted upshift must give
    // exactly one backfire.
    car.Engine.ProbabilityBackfire = 1;
    int backfires = 0;
    car.BackFireAction.Subscribe([&] { ++backfires; });
    struct Case {
        const char* Name;
        int From;
        float Timer;
        bool Up;
        int To;
        float TimerAfter;
        int Backfires; // an upshift rolls one (certain here), a downshift none
    };
    // Gears run from -1 to 3. An accepted command moves one gear and starts the timer, 0.3 s up or
    // 0.2 s down. A refused one, at either end or during a shift, changes neither the gear nor the
    // timer and rolls no backfire.
    const Case cases[] = {
        {"up from neutral", 0, 0, true, 1, 0.3f, 1},     {"up from reverse", -1, 0, true, 0, 0.3f, 1},
        {"up in top gear", 3, 0, true, 3, 0, 0},         {"up during a shift", 1, 0.1f, true, 1, 0.1f, 0},
        {"down from top gear", 3, 0, false, 2, 0.2f, 0}, {"down from neutral", 0, 0, false, -1, 0.2f, 0},
        {"down in reverse", -1, 0, false, -1, 0, 0},     {"down during a shift", 2, 0.1f, false, 2, 0.1f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        car.SetCurrentGear(c.From);
        car.ChangeGearTimer = c.Timer;
        backfires = 0;
        // No step runs between the command and the checks, so the timer is read before it starts
        // counting down.
        if (c.Up) car.NextGear();
        else car.PrevGear();
        EXPECT_EQ(car.CurrentGear(), c.To);
        EXPECT_FLOAT_EQ(car.ChangeGearTimer, c.TimerAfter);
        EXPECT_EQ(backfires, c.Backfires);
    }
}

TEST_F(CarControllerRulesTest, InNeutralAtFullThrottleTheLimiterCutsToItsTargetForItsTime) {
    game::CarController& car = ManualRig(0);
    car.Engine.ProbabilityBackfire = 1;
    int backfires = 0;
    car.BackFireAction.Subscribe([&] { ++backfires; });
    Pedals().Throttle = 1;
    int cuts = 0, cutSteps = 0;
    float before = car.EngineRPM;
    for (int step = 0; step < 200; ++step) {
        // The state before the step is kept because CarStep changes both the flag and the timer.
        // Comparing before and after tells a step that starts a cut from one inside it and from
        // one that ends it.
        const bool wasCutting = car.InCutOff;
        const float timer = car.CutOffTimer;
        CarStep();
        const float rpm = car.EngineRPM;
        if (!wasCutting && car.InCutOff) {
            // Reaching 5,500 starts a cut of 0.1 s and rolls a backfire.
            ++cuts;
            EXPECT_GE(rpm, 5500.f);
            EXPECT_FLOAT_EQ(car.CutOffTimer, 0.1f);
            cutSteps = 0;
        } else if (wasCutting && car.InCutOff) {
            // Each step of the cut pulls the rpm a tenth of the way down to 5,000.
            ++cutSteps;
            // A fifth of the remaining gap goes each step: from 5,500 the rpm falls to 5,400, then
            // 5,320, so it nears 5,000 without reaching it while the cut lasts.
            EXPECT_NEAR(rpm, before + (5000.f - before) * 0.2f, 0.05f) << step;
            EXPECT_NEAR(car.CutOffTimer, timer - Step, 1e-5f);
        } else if (wasCutting && !car.InCutOff) {
            // The cut ends on 5,000 exactly, from where the engine revs again in the same step.
            EXPECT_EQ(cutSteps, 5) << "0.1 s of 0.02 s steps";
            // The step that ends the cut sets 5,000 first and then moves a fifth of the way to
            // TargetRPM, so the rpm read after it is already off 5,000.
            EXPECT_NEAR(rpm, 5000.f + (car.TargetRPM - 5000.f) * 0.2f, 0.05f);
        }
        before = rpm;
    }
    // The checks in the loop run only when a cut happens. A minimum number of cuts keeps the test
    // from passing with none of them reached.
    EXPECT_GE(cuts, 5);
    EXPECT_EQ(backfires, cuts);
}

TEST_F(CarControllerRulesTest, ASlideCounterSteersByTheDriftIntensityOnlyInAForwardGear) {
    game::CarController& car = ManualRig(1);
    struct Case {
        const char* Name;
        int Gear;
        float Speed, Angle;
        float Steer;
    };
    // In a forward gear the steer is 0.8 of the drift angle: 30 degrees give 24, while 40 would
    // give 32 and stops at the lock of 30. Reverse, neutral, 1.4 m/s and an angle of 125 degrees
    // each switch the help off.
    const Case cases[] = {
        {"30 degrees right", 1, 10, 30, 24},  {"30 degrees left", 1, 10, -30, -24},
        {"beyond the lock", 1, 10, 40, 30},    {"in third", 3, 10, 30, 24},
        {"in reverse", -1, 10, 30, 0},         {"in neutral", 0, 10, 30, 0},
        {"too slow", 1, 1.4f, 30, 0},          {"past the help angle", 1, 10, 125, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        car.SetCurrentGear(c.Gear);
        // Current and previous steer are both cleared, so the angle reached in one case does not
        // lead into the next.
        car.CurrentSteerAngle = car.PrevSteerAngle = 0;
        Move(c.Speed, c.Angle);
        // Twice at the same angle: the second step has no change of drift angle to feed forward.
        CarStep();
        CarStep();
        EXPECT_NEAR(car.VelocityAngle, c.Angle, 0.01f);
        EXPECT_NEAR(car.CurrentSteerAngle, c.Steer, 0.01f);
        EXPECT_NEAR(Wheel(FrontLeft).WheelCollider->SteerAngle(), c.Steer, 0.01f);
    }
}

TEST_F(CarControllerRulesTest, DriftResistanceDampsTheYawWhileSteeringIntoTheSlide) {
    game::CarController& car = ManualRig(1);
    // Twice the yaw rate it is given: e = steer x clamp01(v / 20) x dt x curve(y, or -y sliding
    // right) x clamp01(|angle| / 60).
    car.Steer.DriftResistanceCurve = engine::AnimationCurve({{-10.f, -20.f, 2.f, 2.f}, {10.f, 20.f, 2.f, 2.f}});
    struct Case {
        const char* Name;
        float Speed, Angle, Steer, Yaw;
        float YawAfter;
    };
    // First case: curve 2 x 0.5 = 1, angle share 30 / 60 = 0.5, so the yaw loses 0.02 x 1 x 0.5 =
    // 0.01 and ends at 0.49. At 90 degrees the share is held at 1, and at 10 m/s the speed share
    // halves the effect. Steering away from the slide, or not at all, changes nothing.
    const Case cases[] = {
        {"right slide steered right", 20, 30, 1, 0.5f, 0.5f - 0.02f * 1.f * 0.5f},
        {"left slide steered left", 20, -30, -1, 0.5f, 0.5f - 0.02f * 1.f * 0.5f},
        {"left slide steered left, yawing left", 20, -30, -1, -0.5f, -0.5f + 0.02f * 1.f * 0.5f},
        {"60 degrees and more count fully", 20, 90, 1, 0.5f, 0.5f - 0.02f * 1.f},
        {"at half the full-help speed", 10, 30, 1, 0.5f, 0.5f - 0.5f * 0.02f * 1.f * 0.5f},
        {"steered against the slide", 20, 30, -1, 0.5f, 0.5f},
        {"not steered", 20, 30, 0, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Pedals().Steer = c.Steer;
        Move(c.Speed, c.Angle, c.Yaw);
        CarStep();
        EXPECT_NEAR(YawRate(), c.YawAfter, 1e-5f);
    }
}

TEST_F(CarControllerRulesTest, TheHandBrakeAddsYawTowardsTheSteeredSide) {
    game::CarController& car = ManualRig(1);
    // e = steer x clamp01(v / 20) x dt x curve(-|y|); the curve answers its argument.
    car.Steer.HandBrakeAngularHelpCurve = engine::AnimationCurve({{-10.f, -10.f, 1.f, 1.f}, {10.f, 10.f, 1.f, 1.f}});
    struct Case {
        const char* Name;
        bool HandBrake;
        float Steer, Yaw;
        float YawAfter;
    };
    // The curve is asked at -|y| and returns that negative value here, so the change has the sign
    // opposite to the steer whichever way the car is yawing: 0.5 becomes 0.49 steering right and
    // 0.51 steering left.
    const Case cases[] = {
        {"held, steering right", true, 1, 0.5f, 0.5f - 0.02f * 0.5f},
        {"held, steering left", true, -1, 0.5f, 0.5f + 0.02f * 0.5f},
        {"held, yawing left", true, 1, -0.5f, -0.5f - 0.02f * 0.5f},
        {"held, half steer", true, 0.5f, 1.f, 1.f - 0.5f * 0.02f * 1.f},
        {"not held", false, 1, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Pedals().HandBrakeHeld = c.HandBrake;
        Pedals().Steer = c.Steer;
        Move(20.f, 20.f, c.Yaw);
        CarStep();
        EXPECT_NEAR(YawRate(), c.YawAfter, 1e-5f);
    }
    // Blocked control has no hand brake.
    car.BlockControl = true;
    Pedals().HandBrakeHeld = true;
    Move(20.f, 20.f, 0.5f);
    CarStep();
    EXPECT_NEAR(YawRate(), 0.5f, 1e-5f);
}

TEST_F(CarControllerRulesTest, TheDriftLimitDampsTheYawThatWidensTheSlideNearTheLimit) {
    game::CarController& car = ManualRig(1);
    car.Steer.DriftLimitAngle = 40;
    struct Case {
        const char* Name;
        float Angle, Yaw;
        int DeadRearWheels;
        float YawAfter;
    };
    // y moves towards y x d by clamp01(dt x grounded share x 10), d falling from 1 at 20
    // degrees to 0 at 40.
    const Case cases[] = {
        {"halfway to the limit", 30, -0.5f, 0, -0.5f + 0.2f * 0.25f},
        {"beyond the limit", 45, -0.5f, 0, -0.5f * 0.8f},
        {"below half the limit", 15, -0.5f, 0, -0.5f},
        {"yaw closing the slide", 30, 0.5f, 0, 0.5f},
        {"sliding left", -30, 0.5f, 0, 0.5f - 0.2f * 0.25f},
        {"half the wheels on the ground", 30, -0.5f, 2, -0.5f + 0.1f * 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A killed wheel no longer counts as grounded, which halves the share without lifting the
        // car. The wheels are restored at the end of the pass, or the later cases would run with
        // fewer.
        for (int i = 0; i < c.DeadRearWheels; ++i) Wheel(RearLeft + i).Kill();
        Move(15.f, c.Angle, c.Yaw);
        CarStep();
        EXPECT_NEAR(YawRate(), c.YawAfter, 1e-5f);
        for (int i = 0; i < c.DeadRearWheels; ++i) Wheel(RearLeft + i).RestoreObject();
    }
    // A limit of 0 turns the rule off: the same slide and yaw as in the first kind of case now
    // pass through a step unchanged.
    car.Steer.DriftLimitAngle = 0;
    Move(15.f, 30.f, -0.5f);
    CarStep();
    EXPECT_NEAR(YawRate(), -0.5f, 1e-5f);
}

TEST_F(CarControllerRulesTest, BothPedalsAtAStandstillPivotTheCarTheWayItIsSteered) {
    game::CarController& car = ManualRig(1);
    // yaw += dt x curve(|y|) x steer x 5, the curve 2 everywhere.
    car.Steer.HandBrakeAngularHelpCurve = engine::AnimationCurve({{0.f, 2.f, 0.f, 0.f}, {1.f, 2.f, 0.f, 0.f}});
    struct Case {
        const char* Name;
        float Speed, Throttle, Brake, Steer;
        float YawAfter;
    };
    // Full steer gives 0.02 x 2 x 5 = 0.2. Half of both pedals with half steer gives 0.1, so the
    // steer alone scales the result and the pedals only have to be pressed together. At 2 m/s the
    // car no longer counts as standing.
    const Case cases[] = {
        {"steering right", 0, 1, 1, 1, 0.2f},        {"steering left", 0, 1, 1, -1, -0.2f},
        {"half throttle and brake", 0, 0.5f, 0.5f, 0.5f, 0.1f},
        {"throttle only", 0, 1, 0, 1, 0},             {"brake only", 0, 0, 1, 1, 0},
        {"rolling at 2 m/s", 2, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        car.SetCurrentGear(1);
        Pedals().Throttle = c.Throttle;
        Pedals().Brake = c.Brake;
        Pedals().Steer = c.Steer;
        Move(c.Speed, 0.f, 0.f);
        CarStep();
        EXPECT_NEAR(YawRate(), c.YawAfter, 1e-5f);
    }
}

TEST_F(CarControllerRulesTest, TheAntiRollBarHoldsTheBodyLevelAgainstARollingTorque) {
    Runway();
    // The two karts stand 12 m apart on the same runway and differ only in the bar, so the gap
    // between their rolls comes from it.
    game::CarController& soft = Kart({}, Vector3(-6, 0.05f, 0), "Soft");
    game::CarController& stiff = Kart({}, Vector3(6, 0.05f, 0), "Stiff");
    for (const auto& wheel : stiff.Wheels) wheel->AntiRollBar = 1.5f;
    for (game::CarController* car : {&soft, &stiff}) {
        auto& hook = car->GetObject().AddComponent<gametest::FixedStepHook>();
        // The torque is applied again at every fixed step so that it acts as a steady load. The
        // lambda copies the pointer because the loop variable is gone by the time it runs.
        hook.Apply = [car] { car->RB->AddTorque(car->GetTransform().Forward() * 4000.f); };
    }
    Run(3.f);
    const auto roll = [](const game::CarController& car) {
        return engine::math::Angle(car.GetTransform().Up(), Vector3(0, 1, 0));
    };
    std::printf("[ figure ] roll under 4,000 N m: %.2f degrees without the bar, %.2f with 1.5\n", roll(soft), roll(stiff));
    // The kart without a bar must lean clearly, or the ratios below would compare two angles near
    // zero.
    EXPECT_GT(roll(soft), 1.f);
    EXPECT_LT(roll(stiff), 0.5f * roll(soft));
    // The lower bound keeps the bar a spring and not a lock: if the soft kart leaned 2 degrees,
    // the stiff one would have to lean between 0.2 and 1.
    EXPECT_GT(roll(stiff), 0.1f * roll(soft));
}

} // namespace
