#include "game/core/Wheel.h"

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;
using gametest::DrivingFixture;

class WheelTest : public DrivingFixture {
protected:
    // The content car standing on a pad, its controller switched off so that only the wheels
    // act on what the test sets.
    game::CarController& ParkedCar(const std::string& prefab = "prefabs/Car") {
        Strip("Pad", -10.f, 10.f, -10.f, 10.f, game::GroundType::Asphalt);
        game::CarController& car = Spawn(prefab, Vector3(0, 0.05f, 0));
        car.SetEnabled(false);
        Run(0.5f);
        return car;
    }
};

TEST(WheelStiffness, SidewaysGripFallsWithForwardSlipBeyondThePeak) {
    const std::pair<float, float> cases[] = {{0.f, 1.f}, {1.f, 1.f}, {1.5f, 0.65f}, {2.f, 0.3f}, {3.f, 0.3f}};
    for (auto [slip, factor] : cases) EXPECT_NEAR(game::Wheel::SidewaysStiffnessFactor(slip), factor, 1e-6f) << slip;
}

TEST_F(WheelTest, BrakesBiteProgressivelyAndReleaseAtOnce) {
    game::CarController& car = ParkedCar();
    game::Wheel& wheel = *car.Wheels[0];
    const float fraction = wheel.BrakeSpeed * Step;
    wheel.SetBrakeTorque(1.f);
    Frames(1, Step);
    EXPECT_NEAR(wheel.WheelCollider->BrakeTorque(), wheel.MaxBrakeTorque * fraction, 1e-2f);
    Frames(1, Step);
    const float second = wheel.MaxBrakeTorque * (fraction + (1.f - fraction) * fraction);
    EXPECT_NEAR(wheel.WheelCollider->BrakeTorque(), second, 1e-2f);
    wheel.SetBrakeTorque(0.25f);
    Frames(1, Step);
    EXPECT_FLOAT_EQ(wheel.WheelCollider->BrakeTorque(), 0.25f * wheel.MaxBrakeTorque);
}

TEST_F(WheelTest, SettersRespectTheWheelsRole) {
    game::CarController& truck = ParkedCar("prefabs/Truck");
    game::Wheel& front = *truck.Wheels[0]; // steers, not driven, no hand brake
    game::Wheel& rear = *truck.Wheels[4];  // driven, hand brake, does not steer
    ASSERT_FALSE(front.DriveWheel);
    ASSERT_TRUE(rear.HandBrakeWheel);

    front.SetMotorTorque(300.f, false);
    EXPECT_EQ(front.WheelCollider->MotorTorque(), 0.f);
    front.SetMotorTorque(300.f, true);
    EXPECT_EQ(front.WheelCollider->MotorTorque(), 300.f);
    rear.SetMotorTorque(200.f, false);
    EXPECT_EQ(rear.WheelCollider->MotorTorque(), 200.f);

    front.SetSteerAngle(20.f);
    rear.SetSteerAngle(20.f);
    EXPECT_FLOAT_EQ(front.WheelCollider->SteerAngle(), 20.f * front.SteerPercent);
    EXPECT_EQ(rear.WheelCollider->SteerAngle(), 0.f);

    front.SetBrakeTorque(1.f);
    front.SetHandBrake(true);
    EXPECT_EQ(front.CurrentBrakeTorque, 0.f);
    rear.SetHandBrake(true);
    EXPECT_EQ(rear.CurrentBrakeTorque, rear.MaxBrakeTorque);
}

TEST_F(WheelTest, AWheelInTheAirReportsNothingAndCoolsDown) {
    game::CarController& car = Spawn("prefabs/Car", Vector3(0, 50, 0));
    car.SetEnabled(false);
    car.RB->SetUseGravity(false);
    game::Wheel& wheel = *car.Wheels[1];
    wheel.CurrentForwardSlip = wheel.CurrentSidewaysSlip = 0.4f;
    wheel.WheelTemperature = 0.5f;
    Run(1.f);
    EXPECT_EQ(wheel.CurrentForwardSlip, 0.f);
    EXPECT_EQ(wheel.SlipNormalized, 0.f);
    EXPECT_EQ(wheel.SuspensionPos, 0.f);
    EXPECT_EQ(wheel.CurrentGroundConfig(), &game::Wheel::DefaultGroundConfig());
    EXPECT_NEAR(wheel.WheelTemperature, 0.5f - game::Wheel::TemperatureChangeSpeed * 1.f, 1e-4f);
    EXPECT_FALSE(wheel.IsGrounded());
}

TEST_F(WheelTest, AWheelWithoutAVehicleRemovesItself) {
    engine::SceneObject& loose = CurrentScene().CreateObject("Loose wheel");
    loose.AddComponent<engine::WheelCollider>();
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
    const engine::Quaternion initial = tyre.LocalRotation();

    wheel.SetDamage(wheel.InitHealth * 0.5f);
    const engine::Quaternion wobble = engine::math::AngleAxis(wheel.MaxVisualDamageAngle * 0.5f, Vector3(0, 1, 0));
    EXPECT_NEAR(engine::math::Angle(tyre.LocalRotation(), initial * wobble), 0.f, 0.01f);
    EXPECT_TRUE(wheel.IsGrounded());

    wheel.SetDamage(wheel.InitHealth);
    EXPECT_TRUE(wheel.IsDead());
    EXPECT_FALSE(wheel.Enabled());
    EXPECT_FALSE(wheel.WheelCollider->Enabled());
    EXPECT_FALSE(wheel.IsGrounded());
    EXPECT_EQ(view.Parent(), nullptr);
    auto* body = view.GetObject().GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->Mass(), wheel.WheelCollider->Mass());
    EXPECT_TRUE(view.GetObject().GetComponentInChildren<engine::MeshCollider>(true)->Enabled());
    Run(1.f);

    wheel.RestoreObject();
    Frames(1, Step);
    EXPECT_FALSE(wheel.IsDead());
    EXPECT_TRUE(wheel.Enabled());
    EXPECT_TRUE(wheel.WheelCollider->Enabled());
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
    ASSERT_EQ(wheel.CurrentGroundConfig()->GroundType, game::GroundType::Sand);
    wheel.CurrentForwardSlip = 0.5f;
    car.ResetVehicle();
    EXPECT_EQ(wheel.CurrentForwardSlip, 0.f);
    EXPECT_EQ(wheel.CurrentGroundConfig(), &game::Wheel::DefaultGroundConfig());
    EXPECT_FLOAT_EQ(wheel.GroundStiffness, game::Wheel::DefaultGroundConfig().WheelStiffness);
}

} // namespace
