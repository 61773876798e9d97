/*
 * Checks what a vehicle's controller works out at creation and while the physics runs: bounds,
 * largest view, direction, speed, grounding, collision events, the return after a fall and the
 * visibility answer. Tests spawn a content car or load a bare vehicle, advance the scene in fixed
 * steps and then read the controller's fields. The visibility tests also need a render back end
 * and a camera, because the visual wheels move only while the car counts as seen. That answer is
 * kept between checks, so these tests step past the half second before expecting a new one.
 */
#include "game/core/VehicleController.h"

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/data/SceneSerializer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackEnd.h"
#include "engine/render/RenderSystem.h"
#include "game/core/GameSettings.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;
using gametest::DrivingFixture;

// Adds to the driving fixture a vehicle with nothing but the base controller, for results that the
// content car's own views and damage controller would hide.
class VehicleControllerTest : public DrivingFixture {
protected:
    // A bare vehicle turned 90 degrees: a 4 x 1 x 2 m body renderer and a smaller roof renderer,
    // no views chosen by the designer.
    game::VehicleController& LoadBareVehicle() {
        engine::LoadContext context("vehicle scene");
        // The first test's expected numbers come from here: Body is 4 long and centred at z 0.5,
        // Roof is 0.6 high and centred at y 1, and the COM child sits at y -0.3.
        EXPECT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), engine::Json::parse(R"({"type": "Scene",
            "objects": [{"name": "Van", "position": [10, 5, 0], "rotation": [0, 90, 0],
              "components": [{"type": "Rigidbody", "Mass": 800}, {"type": "BoxCollider", "Size": [2, 1, 4]},
                             {"type": "VehicleController", "COM": "#Van/COM"}],
              "children": [
                {"name": "COM", "position": [0, -0.3, 0.2]},
                {"name": "Roof", "position": [0, 1, -0.5], "scale": [1.5, 0.6, 1.5],
                 "components": [{"type": "MeshFilter", "SharedMesh": "meshes/Box"}, {"type": "MeshRenderer"}]},
                {"name": "Body", "position": [0, 0, 0.5], "scale": [2, 1, 4],
                 "components": [{"type": "MeshFilter", "SharedMesh": "meshes/Box"}, {"type": "MeshRenderer"}]}]}]})"),
            context));
        return *CurrentScene().Find("Van")->GetComponent<game::VehicleController>();
    }
};

TEST_F(VehicleControllerTest, CreationMeasuresUnrotatedBoundsPicksTheLargestViewAndMakesTheAiTrigger) {
    game::VehicleController& van = LoadBareVehicle();
    // Asserted because the next line indexes the list.
    ASSERT_EQ(van.BaseViews.size(), 1u);
    EXPECT_EQ(van.BaseViews[0]->GetObject().Name, "Body");
    // Body spans z -1.5..2.5, roof up to y 1.3: measured in the vehicle's own frame.
    EXPECT_NEAR(van.Bounds.Center().z, 0.5f, 1e-4f);
    // Extents are half sizes: 1 is half of Body's width of 2. Measured along world axes, the 90
    // degree turn would swap x and z and give 2 here. The roof's top is 1 + 0.6 / 2 = 1.3.
    EXPECT_NEAR(van.Bounds.Extents().x, 1.f, 1e-4f);
    EXPECT_NEAR(van.Bounds.Extents().z, 2.f, 1e-4f);
    EXPECT_NEAR(van.Bounds.Max.y, 1.3f, 1e-4f);
    EXPECT_NEAR(van.Size, 4.f, 1e-4f);
    // Measuring must leave the vehicle turned as it was loaded. DeltaAngle is used so that an
    // equal angle given a full turn away, such as -270, also passes.
    EXPECT_NEAR(engine::math::DeltaAngle(van.GetTransform().EulerAngles().y, 90.f), 0.f, 1e-3f);
    EXPECT_NEAR(van.RB->CenterOfMass().y, -0.3f, 1e-5f);

    engine::Transform* trigger = van.GetTransform().Find(game::VehicleController::AiDetectionColliderName);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetObject().Layer(), game::B::GameSettings().LayerForAiDetection.value);
    auto* box = trigger->GetObject().GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    // The trigger takes the shape of the measured bounds, so its length and its offset along z
    // match Body's.
    EXPECT_NEAR(box->Size().z, 4.f, 1e-4f);
    EXPECT_NEAR(box->Center().z, 0.5f, 1e-4f);
}

TEST_F(VehicleControllerTest, VelocityAngleAndDirectionFollowTheBodysVelocity) {
    struct Case {
        Vector3 Velocity;
        float Angle;
        int Direction;
    };
    // The angle runs from the car's forward z towards x, in degrees. Direction is 0 at a crawl
    // such as 0.5 m/s, 1 for motion broadly ahead and -1 otherwise, with exactly 90 degrees
    // already counting as -1. Straight up has no heading, so its angle is 0 and its direction 1.
    const Case cases[] = {
        {{0, 0, 0}, 0.f, 0},     {{0, 0, 0.5f}, 0.f, 0},   {{0, 0, 5}, 0.f, 1},    {{5, 0, 5}, 45.f, 1},
        {{-5, 0, 0}, -90.f, -1}, {{5, 0, 0}, 90.f, -1},    {{0, 0, -5}, 180.f, -1}, {{0, 3, 0}, 0.f, 1},
    };
    game::VehicleController& car = SpawnCar();
    // With the controller and gravity off, nothing else changes the velocity that each case sets.
    car.GetComponent<game::CarController>()->SetEnabled(false);
    car.RB->SetUseGravity(false);
    auto& base = static_cast<game::VehicleController&>(car);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Velocity.x << "," << c.Velocity.y << "," << c.Velocity.z);
        car.RB->SetVelocity(c.Velocity);
        car.RB->SetAngularVelocity(Vector3(0.f));
        // The qualified name bypasses virtual dispatch, so only the base class step runs, and it
        // runs without a physics step that could alter the velocity first.
        base.VehicleController::OnFixedUpdate();
        // Straight back may be reported as 180 or -180, so the size is compared for each case and
        // the sign only below 179 degrees.
        EXPECT_NEAR(std::abs(car.VelocityAngle), std::abs(c.Angle), 0.01f);
        if (std::abs(c.Angle) < 179.f) {
            EXPECT_NEAR(car.VelocityAngle, c.Angle, 0.01f);
        }
        EXPECT_EQ(car.VehicleDirection(), c.Direction);
        // Speed is the length of the whole velocity, vertical part included: rising at 3 m/s
        // counts as 3.
        EXPECT_NEAR(car.CurrentSpeed, glm::length(c.Velocity), 1e-4f);
    }
}

TEST_F(VehicleControllerTest, SpeedInHourFollowsTheMeasurementSystem) {
    game::VehicleController& car = SpawnCar();
    // Speed is written directly and no step runs, so only the unit conversion is tested: 10 m/s is
    // 10 x 3.6 = 36 km/h or about 22.369 mph.
    car.CurrentSpeed = 10.f;
    game::B::GameSettings().EnumMeasurementSystem = game::MeasurementSystem::KM;
    EXPECT_FLOAT_EQ(car.SpeedInHour(), 36.f);
    game::B::GameSettings().EnumMeasurementSystem = game::MeasurementSystem::Mile;
    EXPECT_NEAR(car.SpeedInHour(), 22.369f, 1e-3f);
}

TEST_F(VehicleControllerTest, GroundedWhenAnyWheelTouches) {
    Strip("Pad", -3.f, 3.f, -3.f, 3.f, game::GroundType::Asphalt);
    game::CarController& car = Spawn("prefabs/Car", Vector3(0, 0.05f, 0));
    // Half a second lets the car drop the last 5 cm and settle on its wheels.
    Run(0.5f);
    EXPECT_TRUE(car.VehicleIsGrounded);
    // Lifted high above the pad, no wheel reaches it.
    car.GetTransform().SetPosition(Vector3(0, 30, 0));
    // VehicleIsGrounded is a stored answer that the move alone does not refresh, so steps have to
    // run before it is read.
    Frames(1, Step);
    Frames(1, Step);
    EXPECT_FALSE(car.VehicleIsGrounded);
    for (const auto& wheel : car.Wheels) EXPECT_FALSE(wheel->IsGrounded());
}

TEST_F(VehicleControllerTest, CollisionsAreRepublishedAndRestoreWithoutDamageControllerLogsTheError) {
    Runway();
    engine::SceneObject& wall = CurrentScene().CreateObject("Wall");
    wall.GetTransform().SetPosition(Vector3(0, 1, 25));
    wall.AddComponent<engine::BoxCollider>().SetSize(Vector3(10, 2, 1));
    game::CarController& car = SpawnCar({Throttle(0, 1)});
    int starts = 0, stays = 0;
    car.CollisionAction.Subscribe([&](game::VehicleController* vehicle, const engine::Collision& collision) {
        EXPECT_EQ(vehicle, &car);
        // Contacts with anything but the wall, such as the ground, are left out of the count;
        // Other is tested for null before its name is read.
        if (collision.Other && collision.Other->GetObject().Name == "Wall") ++starts;
    });
    car.CollisionStayAction.Subscribe([&](game::VehicleController*, const engine::Collision&) { ++stays; });
    // Stops at the first hit, so the assertion below fails either when the wall is not reached in
    // 10 s or when one hit is published twice.
    RunUntil([&] { return starts > 0; }, 10.f);
    ASSERT_EQ(starts, 1);
    Run(0.5f);
    // The throttle stays on and presses the car against the wall, so several of the 25 or so steps
    // in this half second should report a lasting contact.
    EXPECT_GT(stays, 3);

    // The content car repairs through its damage controller; a bare vehicle has none.
    car.RestoreVehicle();
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "VehicleDamageController component not found"), 0);
    LoadBareVehicle().RestoreVehicle();
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "VehicleDamageController component not found"), 1);
}

} // namespace


namespace {

// A car that drives off the end of the world is put back where it last stood on its
// wheels once it falls below the kill height: on the ground, upright and stopped.
TEST_F(VehicleControllerTest, FallingBelowTheKillHeightPutsTheCarBackWhereItLastStood) {
    // The pad ends at z 30 and the car drives towards it at full throttle, so it runs off the far
    // edge.
    Strip("Pad", -10.f, 10.f, -10.f, 30.f, game::GroundType::Asphalt);
    game::CarController& car = SpawnCar({Throttle(0, 1)});
    int returns = 0;
    car.AfterResetVehicleAction.Subscribe([&] { ++returns; });
    float lowest = 0.f;
    bool leftThePad = false;
    // At 0.02 s a step, 900 steps give the car 18 s to drive off, fall and be returned.
    for (int step = 0; step < 900 && returns == 0; ++step) {
        Frames(1, Step);
        lowest = std::min(lowest, car.GetTransform().Position().y);
        // Latched, because by the end of the loop the car is back on the pad and its position no
        // longer shows that it left.
        leftThePad = leftThePad || car.GetTransform().Position().z > 31.f;
    }
    ASSERT_TRUE(leftThePad);
    ASSERT_EQ(returns, 1);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Warning, "Car fell below the world; put back where it last stood"), 1);
    // The 2 m of slack allow for the distance fallen within a step; a return that came much later
    // would fail here.
    EXPECT_GT(lowest, game::B::GameSettings().KillHeight - 2.f);
    // Back near the pad's far end, the last place all four wheels touched.
    const Vector3 back = car.GetTransform().Position();
    EXPECT_GT(back.z, 20.f);
    EXPECT_LT(back.z, 30.f);
    // One step of gravity adds roughly 9.81 x 0.02 = 0.2 m/s, which the limit of 0.5 leaves room
    // for.
    EXPECT_LT(glm::length(car.RB->Velocity()), 0.5f); // stopped, then one step of gravity
    // The throttle is taken away before the last two seconds, or the car would set off for the
    // edge again and could not be checked at rest.
    Driver().Entries = {Throttle(0, 0)};
    Driver().OnStart();
    Run(2.f);
    EXPECT_TRUE(car.VehicleIsGrounded);
    // An up vector with y above 0.99 means a tilt of less than about 8 degrees.
    EXPECT_GT(car.GetTransform().Up().y, 0.99f);
    EXPECT_LT(car.CurrentSpeed, 0.5f);
}

// Driving fixture with a render back end and a camera helper, so that a test can decide whether
// the car is in view.
class VehicleVisibilityTest : public gametest::DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        // The render system is handed a pointer, so the back end is a member that lasts through
        // the whole test and not a local of this method.
        CurrentScene().Service<engine::RenderSystem>().SetBackEnd(&BackEnd);
    }
    engine::Transform& AddCamera(const Vector3& position, const Vector3& forward) {
        engine::SceneObject& object = CurrentScene().CreateObject("Camera");
        object.Tag = "MainCamera";
        object.GetTransform().SetPositionAndRotation(position, engine::math::LookRotation(forward));
        object.AddComponent<engine::Camera>();
        return object.GetTransform();
    }
    engine::NullRenderBackEnd BackEnd{640, 360};
};

TEST_F(VehicleVisibilityTest, TheAnswerIsCheckedAtMostEveryHalfSecond) {
    Strip("Pad", -10.f, 10.f, -10.f, 10.f, game::GroundType::Asphalt);
    game::CarController& car = SpawnCar();
    // 12 m behind the car, 2 m up and looking along its forward axis, so only the camera's active
    // state decides the answer.
    engine::Transform& camera = AddCamera(Vector3(0, 2, -12), Vector3(0, 0, 1));
    camera.GetObject().SetActive(false);
    Frames(1, Step);
    EXPECT_FALSE(car.VehicleIsVisible());
    // The time of the last real check tells a kept answer from a new one that happens to be the
    // same.
    const double checked = car.LastCheckVisibleTime;

    camera.GetObject().SetActive(true);
    Frames(10, Step); // 0.2 s: the old answer stands
    EXPECT_FALSE(car.VehicleIsVisible());
    EXPECT_EQ(car.LastCheckVisibleTime, checked);
    // 10 + 16 frames make 0.52 s since the first check, just past the half second.
    Frames(16, Step);
    EXPECT_TRUE(car.VehicleIsVisible());
    EXPECT_GT(car.LastCheckVisibleTime, checked);
}

TEST_F(VehicleVisibilityTest, VisualWheelsFollowOnlyWhileTheVehicleIsSeen) {
    Runway();
    game::CarController& car = SpawnCar({Throttle(0, 1)});
    engine::Transform& camera = AddCamera(Vector3(0, 2, -12), Vector3(0, 0, 1));
    Frames(60, Step);
    game::Wheel& wheel = *car.Wheels[0];
    // Preconditions: an unseen or barely turning wheel would make the checks on its view prove
    // nothing.
    ASSERT_TRUE(car.VehicleIsVisible());
    ASSERT_GT(wheel.RPM(), 50.f);
    // The view sits where the simulation puts the wheel, spinning with it.
    EXPECT_NEAR(glm::length(wheel.WheelView->LocalPosition() - wheel.LocalPosition), 0.f, 0.02f);
    const float spin = wheel.CurrentRotateAngle;
    Frames(1, Step);
    EXPECT_NE(wheel.CurrentRotateAngle, spin);

    // Looking away: after the next check the visual wheel is left alone.
    camera.SetRotation(engine::math::LookRotation(Vector3(0, 0, -1)));
    // 30 frames are 0.6 s, long enough for the kept answer to expire whenever it was last renewed.
    Frames(30, Step);
    ASSERT_FALSE(car.VehicleIsVisible());
    const float frozen = wheel.CurrentRotateAngle;
    Frames(5, Step);
    // Exact equality holds because an unseen wheel's angle is not touched at all, although the car
    // is still driving.
    EXPECT_EQ(wheel.CurrentRotateAngle, frozen);
}

} // namespace
