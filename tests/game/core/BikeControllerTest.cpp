#include "game/core/BikeController.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/core/BikeWheel.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;
using game::BikeController;

class BikeControllerTest : public gametest::DrivingFixture {
protected:
    BikeController& SpawnBike(std::vector<game::ScriptedControlEntry> entries = {},
                              const Vector3& position = Vector3(0, 0.05f, 0)) {
        Strip("Pad", -200.f, 200.f, -50.f, 600.f, game::GroundType::Asphalt);
        auto& car = Spawn("prefabs/Bike", position, std::move(entries));
        auto* bike = dynamic_cast<BikeController*>(&car);
        EXPECT_NE(bike, nullptr);
        return *bike;
    }
    static float Lean(const BikeController& bike) { return bike.LeanAngle(Vector3(0, 1, 0)); }
};

// Riding through steady turns both ways at two speeds: the bike leans into the turn (right
// when it turns right) and holds the lean the rule asks for, SpeedRollAngle at its speed times
// the lean command from its slide angle, within a degree and a half.
TEST_F(BikeControllerTest, TheBikeLeansIntoATurnAtTheLeanForItsSpeedAndSteer) {
    struct Case {
        float Throttle, Steer;
    };
    const Case cases[] = {{0.6f, 0.3f}, {0.6f, -0.3f}, {0.8f, 0.3f}, {0.8f, -0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "throttle " << c.Throttle << ", steer " << c.Steer);
        FreshScene();
        BikeController& bike = SpawnBike({Throttle(0.f, c.Throttle), Throttle(6.f, c.Throttle, c.Steer)});
        Run(6.f);
        EXPECT_NEAR(Lean(bike), 0.f, 1.f) << "upright on the straight";
        Run(6.f);
        ASSERT_FALSE(bike.InCrash);
        const float yawRate = bike.RB->AngularVelocity().y; // rad/s, positive turning right
        const float lean = Lean(bike);                     // degrees, positive leaning left
        const float command =
            engine::math::Clamp(bike.VelocityAngle / BikeController::FullLeanVelocityAngle, -1.f, 1.f);
        const float rule = bike.Bike.SpeedRollAngle.Evaluate(bike.CurrentSpeed) * command;
        std::printf("%.0f km/h, steer %+.1f: turning %+.2f rad/s, slide %+.2f deg, lean %+.1f deg (rule %+.1f)\n",
                    bike.CurrentSpeed * 3.6f, c.Steer, yawRate, bike.VelocityAngle, lean, rule);
        EXPECT_NEAR(bike.LeanTarget(), rule, 1e-3f);
        EXPECT_NEAR(lean, rule, 1.5f);
        EXPECT_GT(std::abs(lean), 8.f) << "a real lean";
        EXPECT_LT(lean * yawRate, 0.f) << "into the turn";
        EXPECT_GT(std::abs(yawRate), 0.2f);
        EXPECT_EQ(Logged.Errors(), 0);
    }
}

// A landing that changes the velocity by more than 10 m/s in one step is a crash, raised once;
// gentler drops are ridden out. A crashed bike gets no help and no control until it is reset,
// after which it rides again.
TEST_F(BikeControllerTest, AHardLandingCrashesAndAResetRecovers) {
    struct Case {
        float Height; // m the bike is dropped from
        bool Crashes;
    };
    for (const Case& c : {Case{2.f, false}, Case{6.f, false}, Case{12.f, true}}) {
        SCOPED_TRACE(c.Height);
        FreshScene();
        BikeController& bike = SpawnBike({Throttle(0.f, 0.f)}, Vector3(0, c.Height, 0));
        int crashes = 0;
        bike.OnCrashAction.Subscribe([&] { ++crashes; });
        Run(4.f);
        EXPECT_EQ(bike.InCrash, c.Crashes);
        EXPECT_EQ(crashes, c.Crashes ? 1 : 0);
        EXPECT_EQ(bike.BlockControl, c.Crashes);
        if (!c.Crashes) continue;

        bike.ResetVehicle();
        EXPECT_FALSE(bike.InCrash);
        EXPECT_FALSE(bike.BlockControl);
        EXPECT_EQ(bike.PrevVelocity, Vector3(0.f));
        Driver().Entries = {Throttle(static_cast<float>(Driver().Elapsed()) + 1.f, 0.7f)};
        Run(5.f);
        EXPECT_FALSE(bike.InCrash);
        EXPECT_EQ(crashes, 1);
        EXPECT_GT(bike.CurrentSpeed, 5.f) << "ridden away";
        EXPECT_GT(bike.GetTransform().Up().y, 0.98f);
    }
    EXPECT_EQ(Logged.Errors(), 0);
}

// Rolling backwards on the ground faster than 5 m/s is a crash; at 4 m/s it is not. In reverse
// gear the brake pedal backs the bike up towards 3 m/s at 5 m/s^2.
TEST_F(BikeControllerTest, RollingBackFastCrashesAndReverseGearBacksUpSlowly) {
    for (const float speed : {4.f, 6.f}) {
        SCOPED_TRACE(speed);
        FreshScene();
        BikeController& bike = SpawnBike();
        Run(1.f);
        bike.RB->SetVelocity(bike.GetTransform().Forward() * -speed);
        Frames(2, Step);
        EXPECT_EQ(bike.InCrash, speed > 5.f);
    }
    FreshScene();
    BikeController& bike = SpawnBike({Throttle(0.f, 1.f), Throttle(0.6f, 0.f), Brake(1.5f, 1.f)});
    ASSERT_LT(RunUntil([&] { return bike.CurrentGear() == -1; }, 4.f), 4.f);
    const float start = -bike.GetTransform().InverseTransformDirection(bike.RB->Velocity()).z;
    Run(0.2f);
    const float after = -bike.GetTransform().InverseTransformDirection(bike.RB->Velocity()).z;
    EXPECT_NEAR(after - start, 5.f * 0.2f, 0.15f) << "5 m/s^2";
    Run(2.f);
    EXPECT_NEAR(-bike.GetTransform().InverseTransformDirection(bike.RB->Velocity()).z, 3.f, 0.15f);
    EXPECT_FALSE(bike.InCrash);
}

// The rider's pitch moves the centre of mass to the front or rear marker on level ground, and
// back to COM without pitch.
TEST_F(BikeControllerTest, PitchShiftsTheCentreOfMass) {
    game::ScriptedControlEntry forward = Throttle(0.f, 0.f), back = Throttle(1.f, 0.f), none = Throttle(2.f, 0.f);
    forward.Pitch = 1.f;
    back.Pitch = -1.f;
    BikeController& bike = SpawnBike({forward, back, none});
    // The bike stands a touch nose down on its springs, which takes a few per cent off the shift.
    Run(0.9f);
    EXPECT_NEAR(glm::distance(bike.RB->CenterOfMass(), bike.FrontComPosition->LocalPosition()), 0.f, 0.02f);
    Run(1.f);
    EXPECT_NEAR(glm::distance(bike.RB->CenterOfMass(), bike.RearComPosition->LocalPosition()), 0.f, 0.02f);
    Run(1.f);
    EXPECT_EQ(bike.RB->CenterOfMass(), bike.COM->LocalPosition());
}

// A bike wheel's visual only spins (the forks carry it) and a hit pushes it with the wheel.
TEST_F(BikeControllerTest, TheBikeWheelsVisualSpinsAndMovesWithAHit) {
    BikeController& bike = SpawnBike({Throttle(0.f, 0.8f)});
    auto* front = dynamic_cast<game::BikeWheel*>(bike.FrontWheel());
    ASSERT_NE(front, nullptr);
    engine::Transform& view = *front->WheelView;
    const Vector3 rest = view.LocalPosition();
    // Visuals move only for a vehicle some camera sees.
    engine::SceneObject& eye = CurrentScene().CreateObject("Camera");
    eye.Tag = "MainCamera";
    eye.GetTransform().SetPosition(Vector3(0, 4, -12));
    eye.AddComponent<engine::Camera>();
    Run(2.f);
    EXPECT_GT(std::abs(front->CurrentRotateAngle), 1.f) << "the wheel turned";
    const engine::Quaternion spin = view.LocalRotation();
    EXPECT_NEAR(engine::math::Angle(spin, engine::math::AngleAxis(front->CurrentRotateAngle, Vector3(1, 0, 0))), 0.f,
                0.01f);
    EXPECT_EQ(view.LocalPosition(), rest) << "no suspension travel on the view: the fork has it";
    const Vector3 wheelBefore = front->GetTransform().LocalPosition();
    front->MoveObject(Vector3(0.02f, 0, 0));
    EXPECT_EQ(view.LocalPosition(), rest + Vector3(0.02f, 0, 0));
    EXPECT_EQ(front->GetTransform().LocalPosition(), wheelBefore + Vector3(0.02f, 0, 0));
}

// Bad content: a bike whose Wheels holds one wheel gives one error line and rides on as a car
// without the bike's help.
TEST_F(BikeControllerTest, ABikeWithOneWheelGivesOneErrorLine) {
    Strip("Pad", -200.f, 200.f, -50.f, 600.f, game::GroundType::Asphalt);
    LoadObjects(R"({"prefab": "prefabs/Bike", "name": "Bike", "position": [0, 0.05, 0],
        "components": [{"type": "BikeController", "Wheels": ["#Bike/Rear Wheel"]}]})");
    Run(2.f);
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Error,
                                     "[BikeController] Bike: Wheels needs the front wheel and then the rear wheel"),
              1);
    auto* bike = CurrentScene().Find("Bike")->GetComponent<BikeController>();
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->RearWheel(), nullptr);
    EXPECT_FALSE(bike->InCrash);
}

} // namespace
