/*
 * Checks a single wheel: brakes, role limits, slip and grip, temperature, suspension travel,
 * damage and the placing of its visible parts. A test sets inputs on the wheel or its collider,
 * lets the scene run for some frames and reads back what the wheel wrote to the collider and to
 * its own fields. The first group uses the content car and truck, the second a kart built by its
 * fixture. The vehicle's own controller is kept out of the way in the tests that set torques, as
 * both would write to the same wheels.
 */
#include "game/core/Wheel.h"

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackEnd.h"
#include "engine/render/RenderSystem.h"
#include "tests/game/core/DrivingFixture.h"
#include "tests/game/core/KartFixture.h"

namespace {

using engine::Vector3;
using gametest::DrivingFixture;

// Driving fixture with a settled, passive vehicle, for tests that work on its wheels directly.
class WheelTest : public DrivingFixture {
protected:
    // The content car standing on a pad, its controller switched off so that only the wheels
    // act on what the test sets.
    game::CarController& ParkedCar(const std::string& prefab = "prefabs/Car") {
        Strip("Pad", -10.f, 10.f, -10.f, 10.f, game::GroundType::Asphalt);
        game::CarController& car = Spawn(prefab, Vector3(0, 0.05f, 0));
        // Switched off before the first step, so the controller does not get to set torques or
        // brakes of its own while the car settles.
        car.SetEnabled(false);
        Run(0.5f);
        return car;
    }
};

TEST(WheelStiffness, SidewaysGripFallsWithForwardSlipBeyondThePeak) {
    // Grip is full up to a slip of 1, falls in a straight line to 0.3 at 2 and stays there.
    // Halfway, at 1.5, that gives 1 - 0.5 x 0.7 = 0.65.
    const std::pair<float, float> cases[] = {{0.f, 1.f}, {1.f, 1.f}, {1.5f, 0.65f}, {2.f, 0.3f}, {3.f, 0.3f}};
    for (auto [slip, factor] : cases) EXPECT_NEAR(game::Wheel::SidewaysStiffnessFactor(slip), factor, 1e-6f) << slip;
}

TEST_F(WheelTest, BrakesBiteProgressivelyAndReleaseAtOnce) {
    game::CarController& car = ParkedCar();
    game::Wheel& wheel = *car.Wheels[0];
    // The share of the remaining gap to the wanted torque that one step closes.
    const float fraction = wheel.BrakeSpeed * Step;
    wheel.SetBrakeTorque(1.f);
    Frames(1, Step);
    EXPECT_NEAR(wheel.WheelCollider->BrakeTorque(), wheel.MaxBrakeTorque * fraction, 1e-2f);
    Frames(1, Step);
    // The second step closes the same share of what is left, not of the whole: with a share of 0.2
    // the brake would stand at 0.2 and then at 0.2 + 0.8 x 0.2 = 0.36 of the maximum.
    const float second = wheel.MaxBrakeTorque * (fraction + (1.f - fraction) * fraction);
    EXPECT_NEAR(wheel.WheelCollider->BrakeTorque(), second, 1e-2f);
    // The lower demand must arrive in full within one step, without the gradual approach used when
    // the brake is applied.
    wheel.SetBrakeTorque(0.25f);
    Frames(1, Step);
    EXPECT_FLOAT_EQ(wheel.WheelCollider->BrakeTorque(), 0.25f * wheel.MaxBrakeTorque);
}

TEST_F(WheelTest, SettersRespectTheWheelsRole) {
    game::CarController& truck = ParkedCar("prefabs/Truck");
    game::Wheel& front = *truck.Wheels[0]; // steers, not driven, no hand brake
    game::Wheel& rear = *truck.Wheels[4];  // driven, hand brake, does not steer
    // The test rests on these roles from the prefab, so a changed wheel order or setup fails here
    // and not in a puzzling torque check.
    ASSERT_FALSE(front.DriveWheel);
    ASSERT_TRUE(rear.HandBrakeWheel);

    // The second argument overrides the role: with false an undriven wheel ignores the torque,
    // with true it takes it. A driven wheel needs no override.
    front.SetMotorTorque(300.f, false);
    EXPECT_EQ(front.WheelCollider->MotorTorque(), 0.f);
    front.SetMotorTorque(300.f, true);
    EXPECT_EQ(front.WheelCollider->MotorTorque(), 300.f);
    rear.SetMotorTorque(200.f, false);
    EXPECT_EQ(rear.WheelCollider->MotorTorque(), 200.f);

    front.SetSteerAngle(20.f);
    rear.SetSteerAngle(20.f);
    // A steering wheel turns by its own share of the requested angle, while one that does not
    // steer stays straight.
    EXPECT_FLOAT_EQ(front.WheelCollider->SteerAngle(), 20.f * front.SteerPercent);
    EXPECT_EQ(rear.WheelCollider->SteerAngle(), 0.f);

    front.SetBrakeTorque(1.f);
    front.SetHandBrake(true);
    // Full foot brake was asked for just before, yet after the hand brake call a wheel without one
    // stands at 0. The order of the two calls therefore matters.
    EXPECT_EQ(front.CurrentBrakeTorque, 0.f);
    rear.SetHandBrake(true);
    // No frame has run, so this is the wanted torque and not the collider's, which follows step by
    // step.
    EXPECT_EQ(rear.CurrentBrakeTorque, rear.MaxBrakeTorque);
}

TEST_F(WheelTest, AWheelInTheAirReportsNothingAndCoolsDown) {
    // High up and without gravity, the car stays clear of any ground for the whole second.
    game::CarController& car = Spawn("prefabs/Car", Vector3(0, 50, 0));
    car.SetEnabled(false);
    car.RB->SetUseGravity(false);
    game::Wheel& wheel = *car.Wheels[1];
    // Planted values, so that zeros afterwards prove that the airborne wheel clears them.
    wheel.CurrentForwardSlip = wheel.CurrentSidewaysSlip = 0.4f;
    wheel.WheelTemperature = 0.5f;
    Run(1.f);
    EXPECT_EQ(wheel.CurrentForwardSlip, 0.f);
    EXPECT_EQ(wheel.SlipNormalized, 0.f);
    EXPECT_EQ(wheel.SuspensionPos, 0.f);
    // Addresses are compared: without ground the wheel points at the one shared default config and
    // not at an equal copy.
    EXPECT_EQ(wheel.CurrentGroundConfig(), &game::Wheel::DefaultGroundConfig());
    // Starting at 0.5 leaves enough room that a second of cooling does not reach zero, where the
    // fall would be cut short.
    EXPECT_NEAR(wheel.WheelTemperature, 0.5f - game::Wheel::TemperatureChangeSpeed * 1.f, 1e-4f);
    EXPECT_FALSE(wheel.IsGrounded());
}

TEST_F(WheelTest, AWheelWithoutAVehicleRemovesItself) {
    engine::SceneObject& loose = CurrentScene().CreateObject("Loose wheel");
    loose.AddComponent<engine::WheelCollider>();
    // The missing vehicle is noticed as the component is added, so the error is logged before any
    // frame. The removal is checked only after the next frame.
    loose.AddComponent<game::Wheel>();
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "[Wheel] Parents without CarController"), 1);
    Frames(1, Step);
    EXPECT_EQ(loose.GetComponent<game::Wheel>(), nullptr);
}

TEST_F(WheelTest, DamageWobblesTheViewKillsTheWheelAndRestoreBringsItBack) {
    game::CarController& car = ParkedCar();
    game::Wheel& wheel = *car.Wheels[2];
    engine::Transform& view = *wheel.WheelView;
    ASSERT_FALSE(wheel.ViewChilds.empty());
    engine::Transform& tyre = *wheel.ViewChilds[0];
    // Damage turns the tyre relative to this rest rotation, and the restore has to bring it back.
    const engine::Quaternion initial = tyre.LocalRotation();

    wheel.SetDamage(wheel.InitHealth * 0.5f);
    // Half the health gone gives half the largest wobble angle. Multiplying on the right turns the
    // tyre about its own y axis, starting from the rest rotation.
    const engine::Quaternion wobble = engine::math::AngleAxis(wheel.MaxVisualDamageAngle * 0.5f, Vector3(0, 1, 0));
    EXPECT_NEAR(engine::math::Angle(tyre.LocalRotation(), initial * wobble), 0.f, 0.01f);
    EXPECT_TRUE(wheel.IsGrounded());

    // The wheel has half its health left, so a full measure of damage is more than enough to kill
    // it.
    wheel.SetDamage(wheel.InitHealth);
    EXPECT_TRUE(wheel.IsDead());
    EXPECT_FALSE(wheel.Enabled());
    EXPECT_FALSE(wheel.WheelCollider->Enabled());
    EXPECT_FALSE(wheel.IsGrounded());
    // The dead wheel's view leaves the vehicle and becomes a loose body with the collider's mass
    // and an enabled mesh collider of its own.
    EXPECT_EQ(view.Parent(), nullptr);
    auto* body = view.GetObject().GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->Mass(), wheel.WheelCollider->Mass());
    EXPECT_TRUE(view.GetObject().GetComponentInChildren<engine::MeshCollider>(true)->Enabled());
    // Gives the loose view time to move, so that the restore has a real displacement to undo.
    Run(1.f);

    wheel.RestoreObject();
    // The state is read one frame after the restore, including the removal of the Rigidbody that
    // the view was given.
    Frames(1, Step);
    EXPECT_FALSE(wheel.IsDead());
    EXPECT_TRUE(wheel.Enabled());
    EXPECT_TRUE(wheel.WheelCollider->Enabled());
    // The substep setting must be in force again after the collider was switched off and on.
    EXPECT_EQ(wheel.WheelCollider->SubstepsBelowThreshold(), game::Wheel::SubstepsBelowThreshold);
    EXPECT_EQ(view.Parent(), &wheel.GetTransform());
    EXPECT_EQ(view.GetObject().GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_FALSE(view.GetObject().GetComponentInChildren<engine::MeshCollider>(true)->Enabled());
    EXPECT_NEAR(engine::math::Angle(tyre.LocalRotation(), initial), 0.f, 1e-3f);
}

TEST_F(WheelTest, ResetClearsSlipAndGoesBackToTheDefaultSurface) {
    Strip("Beach", -10.f, 10.f, -10.f, 10.f, game::GroundType::Sand);
    game::CarController& car = Spawn("prefabs/Car", Vector3(0, 0.05f, 0));
    Run(0.5f);
    game::Wheel& wheel = *car.Wheels[0];
    // Without this the later check for the default surface would also pass on a wheel that had
    // never picked up the sand.
    ASSERT_EQ(wheel.CurrentGroundConfig()->GroundType, game::GroundType::Sand);
    wheel.CurrentForwardSlip = 0.5f;
    // No frame may run between the reset and the checks, as the wheel still stands on sand and
    // would pick that surface up again.
    car.ResetVehicle();
    EXPECT_EQ(wheel.CurrentForwardSlip, 0.f);
    EXPECT_EQ(wheel.CurrentGroundConfig(), &game::Wheel::DefaultGroundConfig());
    EXPECT_FLOAT_EQ(wheel.GroundStiffness, game::Wheel::DefaultGroundConfig().WheelStiffness);
}

// The wheel's own rules on the test's kart, its car's step switched off so that only the
// wheels and the physics act on what the test sets.
class WheelOnKartTest : public gametest::KartFixture {
protected:
    // The left rear wheel driven with `torque` on the spot while the front brakes hold the
    // kart; `each` runs after every frame of `seconds`.
    template <class Each>
    void SpinRearLeft(float torque, float seconds, Each each) {
        Wheel(FrontLeft).SetBrakeTorque(1.f);
        Wheel(FrontRight).SetBrakeTorque(1.f);
        // Written straight to the collider, past the wheel's own setter and its role check.
        Wheel(RearLeft).WheelCollider->SetMotorTorque(torque);
        // Rounded, because a quotient such as 1 / 0.02 can land just under 50 in floating point
        // and would lose a frame if cut off.
        const int frames = static_cast<int>(std::lround(seconds / Step));
        for (int i = 0; i < frames; ++i) {
            Frames(1, Step);
            each();
        }
    }
};

TEST_F(WheelOnKartTest, SidewaysGripWrittenToTheColliderFallsWithTheForwardSlip) {
    Rig();
    game::Wheel& wheel = Wheel(RearLeft);
    float lowest = 1.f;
    // Only the sideways grip is cut by the forward slip; the forward grip keeps the plain surface
    // value. A failed assertion leaves just this lambda, so later frames are still run and
    // checked.
    const auto check = [&] {
        const float expected = wheel.GroundStiffness * game::Wheel::SidewaysStiffnessFactor(wheel.ForwardSlipNormalized);
        ASSERT_FLOAT_EQ(wheel.WheelCollider->SidewaysFriction().Stiffness, expected) << wheel.ForwardSlipNormalized;
        ASSERT_FLOAT_EQ(wheel.WheelCollider->ForwardFriction().Stiffness, wheel.GroundStiffness);
        // Dividing by the surface's stiffness leaves the bare slip factor, which can be compared
        // with 0.3 on any ground.
        lowest = std::min(lowest, wheel.WheelCollider->SidewaysFriction().Stiffness / wheel.GroundStiffness);
    };
    SpinRearLeft(1500.f, 1.f, check);
    EXPECT_FLOAT_EQ(lowest, 0.3f) << "the spin passed twice the peak slip";
    // Let go: the grip comes back with the slip.
    SpinRearLeft(0.f, 2.f, check);
    // Below a slip of 1 the factor is 1, so the collider must be back at the full surface
    // stiffness.
    EXPECT_LT(wheel.ForwardSlipNormalized, 1.f);
    EXPECT_FLOAT_EQ(wheel.WheelCollider->SidewaysFriction().Stiffness, wheel.GroundStiffness);
}

TEST_F(WheelOnKartTest, ASlidingTyreWarmsAtATenthPerSecondAndCoolsAsFast) {
    game::CarController& car = Rig();
    game::Wheel& wheel = Wheel(RearLeft);
    int forward = 0, sideways = 0;
    float previous = wheel.WheelTemperature;
    const auto check = [&] {
        forward += wheel.HasForwardSlip() ? 1 : 0;
        // Counts only frames that slide sideways and not forwards, so the warming at the end
        // cannot be put down to wheel spin.
        sideways += wheel.HasSideSlip() && !wheel.HasForwardSlip() ? 1 : 0;
        const bool slides = wheel.HasForwardSlip() || wheel.HasSideSlip();
        // Each frame moves the temperature towards 1 while sliding and towards 0 otherwise, by at
        // most the change speed times the step: at a tenth per second and 0.02 s that is 0.002.
        ASSERT_FLOAT_EQ(wheel.WheelTemperature,
                        engine::math::MoveTowards(previous, slides ? 1.f : 0.f, game::Wheel::TemperatureChangeSpeed * Step));
        previous = wheel.WheelTemperature;
    };
    ASSERT_EQ(previous, 0.f);
    // Spun on the spot: sliding forwards.
    SpinRearLeft(800.f, 1.5f, check);
    // 1.5 s are 75 frames, and more than 60 must slide. 60 frames of warming give 0.12, which
    // clears the limit of 0.1 below.
    EXPECT_GT(forward, 60);
    EXPECT_GT(wheel.WheelTemperature, 0.1f);
    // Braked to a stop it grips again and cools.
    const float warm = wheel.WheelTemperature;
    // SpinRearLeft leaves this wheel's brake alone, so it stays applied during the run and through
    // the sideways slide further down.
    wheel.SetBrakeTorque(1.f);
    SpinRearLeft(0.f, 2.5f, check);
    // A fall of 0.05 takes half a second, so most of the 2.5 s may go to stopping the wheel.
    EXPECT_LT(wheel.WheelTemperature, warm - 0.05f);
    // The wheel on the other side never slid.
    EXPECT_EQ(Wheel(RearRight).WheelTemperature, 0.f);

    // Carried sideways: sliding sideways warms it too.
    const float cool = wheel.WheelTemperature;
    auto& carry = car.GetObject().AddComponent<gametest::FixedStepHook>();
    // The velocity is set again on each step, because the tyres' friction would otherwise soon end
    // the slide.
    carry.Apply = [&] { car.RB->SetVelocity(Vector3(4, 0, 0)); };
    SpinRearLeft(0.f, 1.f, check);
    EXPECT_GT(sideways, 30);
    EXPECT_GT(wheel.WheelTemperature, cool + 0.05f);
}

TEST_F(WheelOnKartTest, SuspensionPositionIsTheCompressionOfTheTravel) {
    game::CarController& car = Rig();
    game::Wheel& wheel = Wheel(FrontRight);
    // 0 fully out (the centre the travel below the mount), 1 fully in.
    struct Case {
        // The collider's centre height and travel, then the height of the wheel within the car;
        // Position is the compression expected for them.
        float CenterY, Distance, LocalY;
        float Position;
    };
    // Compression is the height above the lowest point divided by the travel: for centre 0.1,
    // travel 0.2 and height 0.05 it is (0.05 + 0.1) / 0.2 = 0.75. Heights outside the travel are
    // held at 0 or 1, and a travel of zero gives 0 instead of a division by zero.
    const Case cases[] = {{0.1f, 0.2f, -0.1f, 0},   {0.1f, 0.2f, 0.f, 0.5f}, {0.1f, 0.2f, 0.05f, 0.75f},
                          {0.1f, 0.2f, 0.1f, 1},    {0.1f, 0.2f, -0.4f, 0},  {0.1f, 0.2f, 0.3f, 1},
                          {0.f, 0.f, -0.1f, 0}};
    // The cases overwrite the collider of a working wheel, so its values are kept and put back
    // before the physics runs again.
    const Vector3 centre = wheel.WheelCollider->Center();
    const float distance = wheel.WheelCollider->SuspensionDistance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "centre " << c.CenterY << " travel " << c.Distance << " at " << c.LocalY);
        wheel.WheelCollider->SetCenter(Vector3(0, c.CenterY, 0));
        wheel.WheelCollider->SetSuspensionDistance(c.Distance);
        EXPECT_NEAR(wheel.SuspensionPosOf(Vector3(0, c.LocalY, 0)), c.Position, 1e-5f);
    }
    wheel.WheelCollider->SetCenter(centre);
    wheel.WheelCollider->SetSuspensionDistance(distance);
    Run(1.f);

    // Standing, part of the way in; pressed down, further in, step by step.
    const float standing = wheel.SuspensionPos;
    EXPECT_FLOAT_EQ(standing, wheel.SuspensionPosOf(wheel.LocalPosition));
    // The kart must rest between the two stops, or the push below could not show any further
    // compression.
    EXPECT_GT(standing, 0.05f);
    EXPECT_LT(standing, 0.95f);
    auto& press = car.GetObject().AddComponent<gametest::FixedStepHook>();
    press.Apply = [&] { car.RB->AddForce(Vector3(0, -15000, 0)); };
    float rising = 0.f;
    for (int i = 0; i < 25; ++i) {
        // Read before the frame, because the step moves this value into PrevSuspensionPos and
        // stores a new one.
        const float before = wheel.SuspensionPos;
        Frames(1, Step);
        EXPECT_FLOAT_EQ(wheel.PrevSuspensionPos, before);
        EXPECT_FLOAT_EQ(wheel.SuspensionPosDiff, wheel.SuspensionPos - before);
        // The spring may push back in some steps, so only the largest single rise is required to
        // be positive.
        rising = std::max(rising, wheel.SuspensionPosDiff);
    }
    EXPECT_GT(rising, 0.f);
    EXPECT_GT(wheel.SuspensionPos, standing + 0.05f);
    EXPECT_FLOAT_EQ(wheel.SuspensionPos, wheel.SuspensionPosOf(wheel.LocalPosition));
}

TEST_F(WheelOnKartTest, TheHubFollowsTheViewsPlaceSteerAndCamberButNotItsSpin) {
    engine::NullRenderBackEnd backEnd{640, 360};
    CurrentScene().Service<engine::RenderSystem>().SetBackEnd(&backEnd);
    game::CarController& car = Rig();
    engine::SceneObject& camera = CurrentScene().CreateObject("Camera");
    camera.Tag = "MainCamera";
    camera.GetTransform().SetPositionAndRotation(Vector3(0, 3, -12), engine::math::LookRotation(Vector3(0, 0, 1)));
    camera.AddComponent<engine::Camera>();
    game::Wheel& wheel = Wheel(FrontLeft);
    // A generous angle makes the lean large enough to tell from the rounding allowed in the
    // rotation checks.
    wheel.MaxSuspensionWheelAngle = 6.f;
    wheel.SetSteerAngle(20.f);
    Move(4.f);
    Frames(30, Step); // the visibility answer refreshes
    // The view and hub are moved only for a vehicle that is seen, so without this the loop would
    // compare stale positions.
    ASSERT_TRUE(car.VehicleIsVisible());
    ASSERT_NE(wheel.WheelHub.Get(), nullptr);
    const engine::Transform& hub = *wheel.WheelHub;
    const engine::Transform& view = *wheel.WheelView;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const float spin = wheel.CurrentRotateAngle;
        Frames(1, Step);
        EXPECT_NE(wheel.CurrentRotateAngle, spin);
        // A left wheel leans the other way: camber -(compression - 0.5) x 6 degrees.
        const float camber = -(wheel.SuspensionPos - 0.5f) * 6.f;
        // Rotations apply from right to left: the wheel is steered first and then leaned in the
        // car's frame. At a compression of 0.7 the lean is -(0.7 - 0.5) x 6 = -1.2 degrees.
        const engine::Quaternion camberAndSteer = engine::math::AngleAxis(camber, Vector3(0, 0, 1)) *
                                                  engine::math::AngleAxis(20.f, Vector3(0, 1, 0));
        EXPECT_LT(glm::distance(hub.LocalPosition(), view.LocalPosition()), 1e-6f);
        EXPECT_NEAR(engine::math::Angle(hub.LocalRotation(), camberAndSteer), 0.f, 0.01f);
        // The view has the hub's rotation with the spin added on the right, so it rolls about its
        // own axle after steer and camber.
        EXPECT_NEAR(engine::math::Angle(view.LocalRotation(),
                                        camberAndSteer * engine::math::AngleAxis(wheel.CurrentRotateAngle, Vector3(1, 0, 0))),
                    0.f, 0.01f);
    }
    // At exactly half travel the camber vanishes and a wrong sign would go unnoticed. An offset of
    // 0.01 already leans the wheel 0.06 degrees, more than the 0.01 allowed above.
    EXPECT_GT(std::abs(wheel.SuspensionPos - 0.5f), 0.01f) << "the camber is not zero";
}

} // namespace
