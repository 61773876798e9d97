#include "game/core/AerodynamicForce.h"

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;

using AerodynamicForceTest = gametest::DrivingFixture;

// The content car coasting high above everything, without gravity or drag: a wing at its
// centre of mass pushes it down (and back) with a force that grows linearly with the speed up
// to MaxSpeed and stays there. The force shows as the velocity one step adds.
TEST_F(AerodynamicForceTest, TheForceFollowsTheSpeedUpToMaxSpeed) {
    game::CarController& car = Spawn("prefabs/Car", Vector3(0, 400, 0));
    engine::Rigidbody& body = *car.RB;
    body.SetUseGravity(false);
    body.SetDrag(0);
    body.SetAngularDrag(0);
    engine::SceneObject& wing = CurrentScene().CreateObject("Wing", &car.GetTransform());
    wing.GetTransform().SetLocalPosition(car.COM->LocalPosition());
    auto& aero = wing.AddComponent<game::AerodynamicForce>();
    aero.MaxUpForce = -1000;
    aero.MaxForvardForce = -200;
    aero.MaxSpeed = 100;
    Frames(1, Step);
    ASSERT_EQ(aero.Vehicle.Get(), &car);
    struct Case {
        float Speed;   // m/s
        float Share;   // of the full force
    };
    const Case cases[] = {{0, 0}, {10, 0.1f}, {50, 0.5f}, {75, 0.75f}, {100, 1}, {150, 1}, {300, 1}};
    const float perNewton = Step / body.Mass(); // m/s a newton adds in one step
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Speed);
        body.SetVelocity(Vector3(0, 0, c.Speed));
        body.SetAngularVelocity(Vector3(0.f));
        Frames(1, Step);
        const Vector3 added = body.Velocity() - Vector3(0, 0, c.Speed);
        EXPECT_NEAR(added.y, -1000.f * c.Share * perNewton, 1e-5f);
        EXPECT_NEAR(added.z, -200.f * c.Share * perNewton, 1e-4f);
        EXPECT_NEAR(glm::length(body.AngularVelocity()), 0.f, 1e-4f) << "at the centre of mass: no turn";
    }
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(AerodynamicForceTest, WithoutAVehicleItLogsAndRemovesItself) {
    engine::SceneObject& object = CurrentScene().CreateObject("Loose Wing");
    engine::Ref<game::AerodynamicForce> aero = &object.AddComponent<game::AerodynamicForce>();
    Frames(1, Step);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "VehicleController not found"), 1);
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_FALSE(aero);
}

} // namespace
