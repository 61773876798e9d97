/*
 * Exercises a camera rig that follows a car, from reading its view presets to avoiding walls and
 * making room for a trailer. Most tests bind a car, force its motion with Pose, run frames and
 * read the rig's targets, its yaw and pitch pivots or the holder that carries the camera. Targets
 * change at once while the pivots and the field of view ease after them, so one frame is enough to
 * read a target and hundreds are run to read a settled pose. The chosen view lives in the
 * preferences, which binding reads and a view change writes.
 */
#include "game/camera/CameraController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/core/B.h"
#include "game/core/TrailerController.h"
#include "tests/game/camera/CameraRigFixture.h"

namespace {

using engine::Vector3;
namespace math = engine::math;

// Adds nothing to the fixture; it gives these tests their own suite name.
class CameraControllerTest : public cameratest::CameraRigFixture {};

// Compares by straight-line distance, so the tolerance bounds the whole vector and not each axis.
// A miss is recorded without stopping the test, so the table loops go on to their next case.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what) {
    EXPECT_LT(glm::distance(actual, expected), tolerance)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

TEST_F(CameraControllerTest, PresetsTakeTheirPosesFromTheMarkersAndScaleWithTheVehicle) {
    game::CameraController& rig = LoadRig();
    EXPECT_EQ(Logged.Errors(), 0);
    Frames(1, Step); // the destroyed markers are torn down at the end of the frame
    for (const char* marker : {"Chase Min", "Chase Max", "Far Min", "Fixed Min", "Driver Min"}) {
        EXPECT_EQ(Pitch().Find(marker), nullptr) << marker;
    }
    ASSERT_EQ(rig.CameraPresets.size(), 4u);
    const game::CameraPreset& chase = rig.CameraPresets[Chase];
    const game::CameraPreset& far = rig.CameraPresets[Far];
    const game::CameraPreset& driver = rig.CameraPresets[Driver];
    // The presets keep the poses as plain values and let go of the markers, so no preset refers to
    // an object that has been destroyed.
    EXPECT_FALSE(chase.MinCameraLocalPosition);
    EXPECT_FALSE(chase.MaxCameraLocalPosition);

    // Sizes 5 and 40 bound the blend; outside them the end poses hold.
    struct Case {
        float Size;
        Vector3 Chase;
        float ChasePitch;
    };
    // Size 22.5 lies at (22.5 - 5) / 35 = 0.5 of the range, which puts the position halfway at (0,
    // 3, -9) and the pitch at 15 degrees.
    const Case cases[] = {
        {0.f, {0, 2, -6}, 10.f},     {5.f, {0, 2, -6}, 10.f},    {22.5f, {0, 3, -9}, 15.f},
        {40.f, {0, 4, -12}, 20.f},   {100.f, {0, 4, -12}, 20.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size);
        ExpectNear(chase.GetLocalPosition(c.Size), c.Chase, 1e-5f, "chase position");
        EXPECT_NEAR(math::Angle(chase.GetLocalRotation(c.Size), math::Euler({c.ChasePitch, 0, 0})), 0.f, 0.05f);
        // Without a max marker every size gets the min pose.
        ExpectNear(far.GetLocalPosition(c.Size), Vector3(0, 3, -9), 1e-5f, "far position");
        // First person sits on the mount itself.
        ExpectNear(driver.GetLocalPosition(c.Size), Vector3(0.f), 1e-6f, "driver position");
        EXPECT_NEAR(math::Angle(driver.GetLocalRotation(c.Size), math::Identity()), 0.f, 1e-3f);
    }

    // Created before any car: view 0 at the smallest vehicle's pose.
    EXPECT_EQ(rig.ActivePresetIndex, 0);
    EXPECT_EQ(rig.ActivePreset, &rig.CameraPresets[Chase]);
    ExpectNear(Holder().LocalPosition(), Vector3(0, 2, -6), 1e-5f, "holder before binding");
    // The ray is as long as the holder's offset from the root: (0, 2, -6) has length sqrt(4 + 36).
    EXPECT_NEAR(rig.RayDistance, std::sqrt(40.f), 1e-5f);
}

TEST_F(CameraControllerTest, BindingSnapsTheRigOntoTheCarWithTheSceneCamera) {
    game::CameraController& rig = LoadRig();
    // The pivots and their targets are turned away first, so the zeros checked after binding prove
    // a snap and not just an untouched rig.
    Yaw().SetLocalRotation(math::Euler({0, 30, 0}));
    Pitch().SetLocalRotation(math::Euler({20, 0, 0}));
    rig.TargetHorizontalRotation = 30;
    rig.TargetVerticalRotation = 20;
    game::CarController& car = SpawnCar();
    car.GetTransform().SetRotation(math::Euler({0, 40, 0}));
    ASSERT_TRUE(rig.Initialize(&car));

    // The rig aims at the middle of the car's bounds, which is given in the car's own space and
    // has to go through its transform, here turned by 40 degrees.
    const Vector3 centre = car.GetTransform().TransformPoint(car.Bounds.Center());
    ExpectNear(rig.TargetPoint(), centre, 1e-5f, "target point");
    ExpectNear(rig.GetTransform().Position(), centre, 1e-5f, "root");
    EXPECT_NEAR(math::Angle(rig.GetTransform().Rotation(), car.GetTransform().Rotation()), 0.f, 1e-3f);
    EXPECT_EQ(rig.TargetHorizontalRotation, 0.f);
    EXPECT_EQ(rig.TargetVerticalRotation, 0.f);
    EXPECT_NEAR(math::Angle(Yaw().LocalRotation(), math::Identity()), 0.f, 1e-3f);
    EXPECT_NEAR(math::Angle(Pitch().LocalRotation(), math::Identity()), 0.f, 1e-3f);

    ASSERT_NE(rig.MainCamera.Get(), nullptr);
    EXPECT_EQ(rig.MainCamera.Get(), engine::Camera::Main());
    // Binding remembers the field of view the scene camera had, because the speed effect
    // overwrites it from the first frames on.
    EXPECT_EQ(rig.PreInitializedFOV, 50.f);
    ExpectNear(Holder().LocalPosition(), rig.CameraPresets[Chase].GetLocalPosition(car.Size), 1e-5f, "holder");

    // The field of view follows the speed while bound and is handed back on unbinding.
    Frames(10, Step);
    EXPECT_GT(rig.MainCamera->FieldOfView, 50.f);
    rig.Uninitialize();
    EXPECT_EQ(rig.MainCamera->FieldOfView, 50.f);
    // Unbinding also switches the rig's object off, so the second Initialize below starts from an
    // inactive rig.
    EXPECT_FALSE(rig.GetObject().ActiveSelf());

    // A reset puts the root back on the car and snaps the pivots of a view that follows.
    ASSERT_TRUE(rig.Initialize(&car));
    Frames(1, Step);
    Yaw().SetLocalRotation(math::Euler({0, 60, 0}));
    ++engine::Time::State().FrameCount; // a reset comes in a later frame than the last rig update
    car.ResetVehicle();
    ExpectNear(rig.GetTransform().Position(), car.GetTransform().TransformPoint(car.Bounds.Center()), 1e-4f,
               "root after reset");
    EXPECT_NEAR(math::Angle(Yaw().LocalRotation(), math::Identity()), 0.f, 1e-3f);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(CameraControllerTest, WithoutASceneCameraTheRigCreatesOneFromTheResources) {
    // The template lives in a scene of its own, apart from the one under test. It is declared
    // before the rig and lives to the end of the test, since the settings keep a plain pointer to
    // it.
    engine::Scene templates(false);
    engine::SceneObject& rigCamera = templates.CreateObject("Rig Camera");
    // An offset of its own lets the test tell that the created camera is moved to the holder's
    // origin; without it the zero position checked below would prove nothing.
    rigCamera.GetTransform().SetLocalPosition({5, 5, 5});
    rigCamera.AddComponent<engine::Camera>().FieldOfView = 45;
    game::B::ResourcesSettings().RigMainCamera = &rigCamera;

    game::CameraController& rig = LoadRig(false);
    // A precondition: with a main camera in the scene, binding would take that one and the
    // template would not be tried.
    ASSERT_EQ(engine::Camera::Main(), nullptr);
    BindCar();
    engine::Camera* camera = rig.MainCamera.Get();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetTransform().Parent(), &Holder());
    EXPECT_EQ(camera->GetTransform().LocalPosition(), Vector3(0.f));
    EXPECT_TRUE(camera->GetObject().CompareTag("MainCamera"));
    EXPECT_EQ(rig.PreInitializedFOV, 45.f);
    EXPECT_EQ(engine::Camera::Main(), camera);
}

TEST_F(CameraControllerTest, AutomaticYawTargetFollowsReverseAndSlides) {
    BindCar();
    struct Case {
        const char* Name;
        float Speed;
        Vector3 Velocity;
        // Signed slide angle in degrees, set apart from Velocity. The case that falls straight
        // down relies on this: its angle says 60, but with no horizontal motion the target still
        // has to be 0.
        float VelocityAngle;
        int Gear;
        bool Grounded;
        // A slide of 60 degrees gives half its angle, 30. At 135 the share is 135 / 180 = 0.75,
        // hence 101.25, and at 180 the view turns all the way. The sign of the slide is kept.
        float Yaw;
    };
    // 42 stands for "the target before": a creeping car leaves it alone.
    const Case cases[] = {
        {"at rest", 0.f, {0, 0, 0}, 0.f, 1, true, 0.f},
        {"rolling straight", 10.f, {0, 0, 10}, 0.f, 1, true, 0.f},
        {"reversing", 5.f, {0, 0, -5}, 180.f, -1, true, 180.f},
        {"slide 60", 10.f, {8.66f, 0, 5}, 60.f, 1, true, 30.f},
        {"slide -60", 10.f, {-8.66f, 0, 5}, -60.f, 1, true, -30.f},
        {"slide 135", 10.f, {7.07f, 0, -7.07f}, 135.f, 1, true, 101.25f},
        {"slide 180", 10.f, {0, 0, -10}, 180.f, 1, true, 180.f},
        {"airborne", 10.f, {8.66f, 0, 5}, 60.f, 1, false, 0.f},
        {"falling straight down", 10.f, {0, -10, 0}, 60.f, 1, true, 0.f},
        {"creeping", 0.5f, {0, 0, 0.5f}, 60.f, 1, true, 42.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both targets start from values no automatic view gives, so the test sees which are
        // rewritten. The pitch goes back to 0 in all cases, even for the creeping car that keeps
        // its yaw of 42.
        Rig().TargetHorizontalRotation = 42;
        Rig().TargetVerticalRotation = 7;
        Pose(c.Speed, c.Velocity, c.VelocityAngle, c.Gear, c.Grounded);
        LateFrames(1);
        EXPECT_FLOAT_EQ(Rig().TargetHorizontalRotation, c.Yaw);
        EXPECT_EQ(Rig().TargetVerticalRotation, 0.f);
    }

    // Reversing, the chase view's yaw pivot swings round behind the car.
    Pose(5.f, {0, 0, -5}, 180.f, -1);
    LateFrames(300);
    // A dot product above 0.999 allows about 2.6 degrees between the pivot and the car's backward
    // direction.
    EXPECT_GT(glm::dot(Yaw().Forward(), -Car().GetTransform().Forward()), 0.999f);

    // First person turns the head up to its limit and slides it sideways, away from the
    // driver's side: the content car's mount sits left (negative x), so +180 clamped to 170.
    TakeView(Driver);
    ASSERT_EQ(Rig().ActivePresetIndex, Driver);
    LateFrames(1);
    EXPECT_FLOAT_EQ(Rig().TargetHorizontalRotation, 180.f);
    // The target stays at 180 while the angle in use stops at 170, so the limit is applied after
    // the target is chosen. The head needs many frames to get there.
    LateFrames(400);
    EXPECT_NEAR(Rig().LimitedHorizontalRotation, 170.f, 1e-3f);
    ExpectNear(Yaw().LocalPosition(), Vector3(0.15f, 0, 0), 1e-5f, "head slide");
    ExpectNear(Rig().GetTransform().Position(), Car().FirstPersonCameraPos->Position(), 1e-4f, "head on the mount");
    engine::Transform& mount = *Car().FirstPersonCameraPos;
    // With the mount on the right, at positive x, the head has to turn the other way round, so the
    // same reversing car now gives -180.
    mount.SetLocalPosition({0.38f, mount.LocalPosition().y, mount.LocalPosition().z});
    LateFrames(1);
    EXPECT_FLOAT_EQ(Rig().TargetHorizontalRotation, -180.f);
}

TEST_F(CameraControllerTest, ManualLookSetsTheTargetsAndClampsThePitch) {
    BindCar();
    struct Case {
        const char* Name;
        engine::Vector2 First, Second; // a second drag within the hold continues from the first
        float Yaw, PitchTarget;
    };
    // The horizontal drag adds to the yaw and the vertical one is subtracted from the pitch, which
    // is held between -15 and 40. In the last case the yaw runs -20 + 5 = -15 and the pitch 8 - 10
    // = -2.
    const Case cases[] = {
        {"drag", {10, 5}, {0, 0}, 10.f, -5.f},
        {"drag down past the top", {0, -60}, {0, 0}, 0.f, 40.f},
        {"drag up past the bottom", {0, 30}, {0, 0}, 0.f, -15.f},
        {"two drags", {10, 5}, {5, 5}, 15.f, -10.f},
        {"back and forth", {-20, -8}, {5, 10}, -15.f, -2.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A spent hold makes the first drag start from straight ahead, so the 99 and 9 set next
        // must not show in the results. It also keeps the cases independent of each other.
        Rig().TimerAfterMouseMove = 0;
        Rig().TargetHorizontalRotation = 99;
        Rig().TargetVerticalRotation = 9;
        Pose(0.f, Vector3(0.f));
        Input().ManualCameraRotation = true;
        Input().ViewDelta = c.First;
        LateFrames(1);
        Input().ViewDelta = c.Second;
        LateFrames(1);
        EXPECT_TRUE(Rig().ManualRotation);
        EXPECT_FLOAT_EQ(Rig().TargetHorizontalRotation, c.Yaw);
        EXPECT_FLOAT_EQ(Rig().TargetVerticalRotation, c.PitchTarget);
        // Moving the view again refills the hold to its full 5 seconds; it does not add to what
        // was left.
        EXPECT_EQ(Rig().TimerAfterMouseMove, 5.f);
    }
    Input().ManualCameraRotation = false;
    Input().ViewDelta = engine::Vector2(0.f);
}

TEST_F(CameraControllerTest, ManualLookIsHeldForFiveSecondsOfDriving) {
    BindCar();
    Pose(0.f, Vector3(0.f));
    Input().ManualCameraRotation = true;
    Input().ViewDelta = {10, 5};
    LateFrames(1);
    Input().ManualCameraRotation = false;
    Input().ViewDelta = {0, 0};

    // Parked (a speed of 1 still counts as standing) the hold does not run down.
    Pose(1.f, {0, 0, 1});
    // At 0.02 s a frame this is 10 s, twice the length of the hold, so a timer that ran while
    // parked would have expired.
    LateFrames(500);
    EXPECT_EQ(Rig().TimerAfterMouseMove, 5.f);
    EXPECT_FLOAT_EQ(Rig().TargetHorizontalRotation, 10.f);
    EXPECT_FLOAT_EQ(Rig().TargetVerticalRotation, -5.f);

    // Driving straight, 4.9 s keep the view and 5.2 s give it back to the automatic view.
    Pose(10.f, {0, 0, 10});
    // 245 frames are 4.9 s; the 15 below bring the total to 260 frames, or 5.2 s. The end of the
    // hold is straddled because repeated subtraction of 0.02 need not reach zero on an exact
    // frame.
    LateFrames(245);
    EXPECT_FLOAT_EQ(Rig().TargetHorizontalRotation, 10.f);
    EXPECT_FLOAT_EQ(Rig().TargetVerticalRotation, -5.f);
    LateFrames(15);
    EXPECT_LE(Rig().TimerAfterMouseMove, 0.f);
    EXPECT_EQ(Rig().TargetHorizontalRotation, 0.f);
    EXPECT_EQ(Rig().TargetVerticalRotation, 0.f);

    // After the hold a new drag starts from straight ahead, not from the old direction.
    Rig().TargetHorizontalRotation = 50;
    Input().ManualCameraRotation = true;
    Input().ViewDelta = {3, 0};
    LateFrames(1);
    EXPECT_FLOAT_EQ(Rig().TargetHorizontalRotation, 3.f);
    Input().ManualCameraRotation = false;
}

TEST_F(CameraControllerTest, FieldOfViewWidensWithSpeedAndBoost) {
    BindCar();
    struct Case {
        float Speed;
        bool Boost;
        float Acceleration;
        float Fov;
    };
    // The view widens from 60 to 90 as the speed goes from 0 to 100. Boost adds up to 15 more,
    // scaled by the acceleration held between 0 and 1: at speed 50 with 0.5 that is 75 + 7.5 =
    // 82.5. Acceleration without boost adds nothing.
    const Case cases[] = {
        {0.f, false, 0.f, 60.f},   {50.f, false, 1.f, 75.f}, {100.f, false, 0.f, 90.f}, {150.f, false, 0.f, 90.f},
        {50.f, true, 1.f, 90.f},   {50.f, true, 0.5f, 82.5f}, {0.f, true, 2.f, 75.f},   {0.f, true, -1.f, 60.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.Speed << " boost " << c.Boost << " " << c.Acceleration);
        Pose(c.Speed, {0, 0, 0});
        Car().InBoost = c.Boost;
        Car().CurrentAcceleration = c.Acceleration;
        LateFrames(300);
        EXPECT_NEAR(Rig().MainCamera->FieldOfView, c.Fov, 1e-3f);
    }
    // From 60 toward 75 one frame of 0.02 s moves 10 % of the gap.
    Pose(0.f, {0, 0, 0});
    Car().InBoost = false;
    // The view has to settle at exactly 60 first, because the single frame below is measured as a
    // share of the gap: 60 + 0.1 x 15 = 61.5.
    LateFrames(300);
    Pose(50.f, {0, 0, 0});
    LateFrames(1);
    EXPECT_NEAR(Rig().MainCamera->FieldOfView, 61.5f, 1e-3f);
}

TEST_F(CameraControllerTest, ShakeGrowsFromFifteenToSixtyAndShowsAtTheNextObstacleCheck) {
    BindCar();
    struct Case {
        float Speed;
        float Radius; // the largest offset the goals reach
    };
    // The radius grows linearly between the two speeds: at 37.5 it is (37.5 - 15) / 45 = half of
    // 0.08. It bounds x and y separately, so a diagonal offset may be longer.
    const Case cases[] = {{10.f, 0.f}, {15.f, 0.f}, {37.5f, 0.04f}, {60.f, 0.08f}, {90.f, 0.08f}};
    // UpdateEffects is called directly below, with no frame around it to set the time step, so the
    // step is set by hand.
    engine::Time::State().DeltaTime = Step;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Speed);
        Rig().CurrentShakeCameraPos = Vector3(0.f);
        Rig().TargetShakeCameraPos = Vector3(0.f);
        Car().CurrentSpeed = c.Speed;
        float largestGoal = 0.f, largestOffset = 0.f;
        for (int i = 0; i < 5000; ++i) {
            Rig().UpdateEffects();
            const Vector3& goal = Rig().TargetShakeCameraPos;
            const Vector3& offset = Rig().CurrentShakeCameraPos;
            // The shake stays in the holder's x and y and does not push the camera nearer to the
            // car or further away.
            EXPECT_EQ(goal.z, 0.f);
            largestGoal = std::max({largestGoal, std::abs(goal.x), std::abs(goal.y)});
            largestOffset = std::max({largestOffset, std::abs(offset.x), std::abs(offset.y)});
        }
        EXPECT_LE(largestGoal, c.Radius + 1e-6f);
        EXPECT_LE(largestOffset, c.Radius + 1e-6f);
        // The upper bounds alone would pass for a shake that is too weak. Over 5000 updates the
        // goals must also come within 5 % of the radius.
        EXPECT_GE(largestGoal, c.Radius * 0.95f);
    }

    // The offset lands on the holder at the next obstacle check.
    Car().CurrentSpeed = 60.f;
    // The offset walks toward its goal in small steps, so a few updates are needed before there is
    // something to see on the holder.
    for (int i = 0; i < 10; ++i) Rig().UpdateEffects();
    ASSERT_GT(glm::length(Rig().CurrentShakeCameraPos), 0.f);
    // False means that nothing stands in the way. The check still places the holder, and that is
    // how the shake reaches the camera.
    EXPECT_FALSE(Rig().CheckObstacles());
    ExpectNear(Holder().LocalPosition(), Rig().LocalCameraPos + Rig().CurrentShakeCameraPos, 1e-6f, "shaken holder");

    // Below the start speed it settles back at full pace: 1 m/s.
    Rig().CurrentShakeCameraPos = {0.05f, 0, 0};
    Car().CurrentSpeed = 10.f;
    // One step of 0.02 s at 1 m/s takes 0.02 m off the offset, from 0.05 to 0.03.
    Rig().UpdateEffects();
    ExpectNear(Rig().CurrentShakeCameraPos, Vector3(0.03f, 0, 0), 1e-6f, "settling");

    // Switched off, there is no offset at all.
    Rig().CameraPresets[Chase].EnableShake = false;
    Car().CurrentSpeed = 60.f;
    Rig().UpdateEffects();
    EXPECT_EQ(Rig().CurrentShakeCameraPos, Vector3(0.f));
}

TEST_F(CameraControllerTest, ChangeViewCyclesTheViewsAndThePreferenceFollows) {
    BindCar();
    ASSERT_EQ(Rig().ActivePresetIndex, Chase);
    // Starting from the chase view, the four changes visit each of the others and come back round
    // to the first.
    const int expected[] = {Far, Fixed, Driver, Chase};
    for (int view : expected) {
        SCOPED_TRACE(view);
        // The change goes through the input object and not the rig, so the test also covers the
        // link between the two that binding sets up.
        Input().ChangeView();
        EXPECT_EQ(Rig().ActivePresetIndex, view);
        EXPECT_EQ(Rig().ActivePreset, &Rig().CameraPresets[static_cast<std::size_t>(view)]);
        EXPECT_EQ(StoredView(), view);
        // The holder glides to the new pose; the glide ends by itself.
        EXPECT_TRUE(Rig().SoftMoveCameraCoroutine.IsRunning());
        // The running check after the wait tells a finished glide from a wait that merely ran into
        // its 10 s limit.
        RunUntil([&] { return !Rig().SoftMoveCameraCoroutine.IsRunning(); }, 10.f);
        EXPECT_FALSE(Rig().SoftMoveCameraCoroutine.IsRunning());
        const game::CameraPreset& preset = Rig().CameraPresets[static_cast<std::size_t>(view)];
        ExpectNear(Holder().LocalPosition(), preset.GetLocalPosition(Car().Size), 1e-3f, "holder after the glide");
        EXPECT_NEAR(math::Angle(Holder().LocalRotation(), preset.GetLocalRotation(Car().Size)), 0.f, 0.05f);
    }

    // Binding again takes the stored view at once; a fixed view then turns the root from the
    // car's heading back to the world axes.
    engine::Preferences::SetInt("CameraIndex0", Fixed);
    Car().GetTransform().SetRotation(math::Euler({0, 90, 0}));
    ASSERT_TRUE(Rig().Initialize(&Car()));
    EXPECT_EQ(Rig().ActivePresetIndex, Fixed);
    ExpectNear(Holder().LocalPosition(), Vector3(0, 20, -1), 1e-5f, "fixed view");
    // Binding puts the root on the car's heading even for a fixed view. The turn to the world axes
    // takes frames, so the two rotation checks have to stay on either side of the wait.
    EXPECT_NEAR(math::Angle(Rig().GetTransform().Rotation(), Car().GetTransform().Rotation()), 0.f, 1e-3f);
    Frames(200, Step);
    EXPECT_NEAR(math::Angle(Rig().GetTransform().Rotation(), math::Identity()), 0.f, 0.1f);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(CameraControllerTest, FirstPersonViewIsSkippedForACarWithoutAMount) {
    BindCar();
    // The missing mount is what marks the first person view as unavailable; the preset itself
    // stays in the list.
    Car().FirstPersonCameraPos = nullptr;
    TakeView(Fixed);
    // From the fixed view the next one would be the driver's. It is passed over and the cycle
    // wraps round to the chase view, which is also what gets stored.
    Rig().SetNextCamera();
    EXPECT_EQ(Rig().ActivePresetIndex, Chase);
    EXPECT_EQ(Rig().ActivePreset, &Rig().CameraPresets[Chase]);
    EXPECT_EQ(StoredView(), Chase);

    // A stored driver view can come from another car. Binding falls back to the chase view and
    // corrects the preference as well, so the next binding does not meet the same index.
    engine::Preferences::SetInt("CameraIndex0", Driver);
    ASSERT_TRUE(Rig().Initialize(&Car()));
    EXPECT_EQ(Rig().ActivePresetIndex, Chase);
    EXPECT_EQ(StoredView(), Chase);
}

TEST_F(CameraControllerTest, StaticObstaclesPullTheCameraInFrontOfThemMovingBodiesDoNot) {
    BindCar();
    Frames(50, Step); // the root settles on the parked car
    const Vector3 root = Rig().GetTransform().Position();
    // Where the camera sits with nothing in the way. It is also the end of the line from the root
    // along which the expected hits are worked out.
    const Vector3 free = Pitch().TransformPoint(Rig().LocalCameraPos);
    const Vector3 direction = glm::normalize(free - root);
    ASSERT_LT(direction.z, -0.5f); // the camera sits behind the car

    const float rear = Car().Bounds.Extents().z; // from the centre, where the root sits
    struct Case {
        const char* Name;
        // Measured from the rear of the bounds, so the cases hold for whatever length the car has.
        float Gap;    // m between the car's rear and the 0.2 m thick wall
        bool Body;    // the wall moves with a (kinematic) rigid body
        bool Trigger;
        bool Blocks;
    };
    const Case cases[] = {
        {"wall behind the car", 1.5f, false, false, true},
        {"wall close behind the car", 0.3f, false, false, true},
        {"moving body", 1.5f, true, false, false},
        {"trigger", 1.5f, false, true, false},
        {"wall beyond the camera", 10.f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Centre of the wall relative to the root: the extra 0.1 is half its thickness, so the
        // side facing the car lies exactly Gap behind the rear.
        const float wallZ = -(rear + c.Gap + 0.1f);
        engine::SceneObject& wall = CurrentScene().CreateObject("Wall");
        wall.GetTransform().SetPosition(root + Vector3(0, 0, wallZ));
        if (c.Body) wall.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        auto& box = wall.AddComponent<engine::BoxCollider>();
        box.SetSize({20, 20, 0.2f});
        if (c.Trigger) box.SetIsTrigger(true);
        Frames(3, Step);

        // The expected points are built from the root measured at the start, so they mean nothing
        // if the wall has shifted the car or the rig.
        ASSERT_LT(glm::distance(Rig().GetTransform().Position(), root), 1e-3f);
        if (c.Blocks) {
            const float face = root.z + wallZ + 0.1f;
            // Scales the direction until it reaches the face in z. Both differences are negative,
            // which makes the factor positive. The camera is then expected 0.1 m back along the
            // same line, toward the car.
            const Vector3 hit = root + direction * ((face - root.z) / direction.z);
            EXPECT_EQ(Rig().Hit.Collider, &box);
            ExpectNear(Rig().Hit.Point, hit, 2e-3f, "hit point");
            ExpectNear(Holder().Position(), hit - direction * 0.1f, 2e-3f, "camera in front of the wall");
        } else {
            EXPECT_EQ(Rig().Hit.Collider, nullptr);
            ExpectNear(Holder().Position(), free, 2e-3f, "camera where the view puts it");
        }
        // Destruction takes effect at the end of a frame, so one more is run; otherwise the old
        // wall could still block the view in the next case.
        CurrentScene().Destroy(wall);
        Frames(1, Step);
    }
}

TEST_F(CameraControllerTest, SpeedChangesLeanTheCamera) {
    BindCar();
    game::CameraPreset& chase = Rig().CameraPresets[Chase];
    chase.EnableGForceOffset = true;
    // The physics step smooths the speed change by GForceLerp.
    Rig().PrevCarSpeed = 0;
    Rig().CarSpeedDelta = 0;
    Car().CurrentSpeed = 1;
    Rig().OnFixedUpdate();
    // The speed rose by 1 in this step and one hundredth of that is taken over, while the previous
    // speed moves on to the new value in full.
    EXPECT_FLOAT_EQ(Rig().CarSpeedDelta, 0.01f);
    EXPECT_EQ(Rig().PrevCarSpeed, 1.f);

    struct Case {
        float Delta;
        float Z;
    };
    // Speeding up drops the camera back by 20 x delta, braking moves it forward by 10 x delta.
    const float rest = Rig().LocalCameraPos.z;
    const Case cases[] = {{0.05f, rest - 1.f}, {-0.05f, rest + 0.5f}, {0.f, rest}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Delta);
        Rig().CarSpeedDelta = c.Delta;
        // The obstacle check adds the shake to the holder, so a leftover offset would be mistaken
        // for lean.
        Rig().CurrentShakeCameraPos = Vector3(0.f);
        // This puts the holder back at its resting place, and ApplyGForce then shifts it from
        // there. Without it the lean of one case would carry into the next.
        ASSERT_FALSE(Rig().CheckObstacles());
        Rig().ApplyGForce();
        EXPECT_NEAR(Holder().LocalPosition().z, c.Z, 1e-5f);
    }
    chase.EnableGForceOffset = false;
    // The same change that moved the camera back by 1 m above must now leave it at rest.
    Rig().CarSpeedDelta = 0.05f;
    Rig().CheckObstacles();
    Rig().ApplyGForce();
    EXPECT_NEAR(Holder().LocalPosition().z, rest, 1e-5f);
}

TEST_F(CameraControllerTest, OnTheGroundTheRigLeansWithTheWheelsContactsFromThirtyDegreesOn) {
    BindCar();
    ASSERT_EQ(Car().Wheels.size(), 4u);
    // Unit ground normal leaning toward positive x by the given angle; 0 gives straight up.
    const auto tilted = [](float degrees) {
        return Vector3(std::sin(degrees * math::Deg2Rad), std::cos(degrees * math::Deg2Rad), 0.f);
    };
    struct Case {
        const char* Name;
        float Front, Rear; // ground normal of each axle, tilted about the car's forward axis
        // At 60 degrees the factor is 0.5 and n' = (0.433, 0.75), a lean of 30. With one axle at 0
        // and the other at 90 the mean normal (0.5, 0.5) is used without being normalised: its
        // slope of 45 gives 0.25, n' = (0.125, 0.875) and 8.13 degrees, less than the 10.81 of a
        // plain 45 degree slope.
        float Lean;        // of the rig's up from the world's
    };
    // n' = up + (n - up) x clamp01((slope - 30) / 60), the slope of the mean contact normal.
    const Case cases[] = {
        {"level", 0, 0, 0.f},           {"a 20 degree bank", 20, 20, 0.f},
        {"a 30 degree bank", 30, 30, 0.f}, {"45 degrees", 45, 45, 10.81f},
        {"60 degrees", 60, 60, 30.f},   {"a wall", 90, 90, 90.f},
        {"half on the wall", 0, 90, 8.13f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Pose(0.f, Vector3(0.f));
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(Car().Wheels[i]->IsGrounded());
            // Wheels 0 and 1 take the front normal, the other two the rear. The normals are
            // written after Pose, straight into the contacts the rig reads.
            Car().Wheels[i]->Hit.Normal = tilted(i < 2 ? c.Front : c.Rear);
        }
        LateFrames(400);
        EXPECT_NEAR(math::Angle(Rig().GetTransform().Up(), Vector3(0, 1, 0)), c.Lean, 0.05f);
        // The lean must not turn the rig's heading away from the car's, even on the wall.
        EXPECT_NEAR(math::Angle(Rig().GetTransform().Forward(), Car().GetTransform().Forward()), 0.f, 0.05f);
    }
}

TEST_F(CameraControllerTest, AYawOnlyViewStaysLevelWhenTheCarPitchesAndRolls) {
    BindCar();
    Car().GetTransform().SetRotation(math::Euler({-20, 35, 10}));
    const Vector3 forward = Car().GetTransform().Forward();
    // The car's heading laid flat and brought back to unit length, since dropping y shortens it
    // when the car is pitched.
    const Vector3 flat = glm::normalize(Vector3(forward.x, 0.f, forward.z));
    for (bool yawOnly : {true, false}) {
        SCOPED_TRACE(yawOnly ? "yaw only" : "full");
        Rig().CameraPresets[Chase].OnlyYRotation = yawOnly;
        Pose(0.f, Vector3(0.f));
        LateFrames(400);
        // With yaw only the pitch is dropped from the view direction; otherwise the rig points up
        // or down along with the car.
        ExpectNear(Rig().GetTransform().Forward(), yawOnly ? flat : forward, 1e-3f, "rig forward");
        if (yawOnly) {
            EXPECT_NEAR(math::Angle(Rig().GetTransform().Up(), Vector3(0, 1, 0)), 0.f, 0.05f);
        }
    }
}

TEST_F(CameraControllerTest, InTheAirTheRigLooksAlongTheVelocity) {
    BindCar();
    const Vector3 forward = Car().GetTransform().Forward();
    struct Case {
        const char* Name;
        float Speed;
        Vector3 Velocity;
        bool Grounded;
        bool AlongVelocity;
    };
    // Three things are needed together: no ground contact, enough speed and some horizontal
    // motion. Each of the last three cases takes one of them away, and the rig then keeps to the
    // car's heading.
    const Case cases[] = {
        {"flying off a ramp", 11.2f, {3, -4, 10}, false, true},
        {"the same on the ground", 11.2f, {3, -4, 10}, true, false},
        {"airborne and slow", 0.9f, {0.3f, -0.5f, 0.6f}, false, false},
        {"falling straight down", 10.f, {0, -10, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Pose(c.Speed, c.Velocity, 0.f, 1, c.Grounded);
        LateFrames(400);
        ExpectNear(Rig().GetTransform().Forward(), c.AlongVelocity ? glm::normalize(c.Velocity) : forward, 1e-3f,
                   "rig forward");
    }
}

TEST_F(CameraControllerTest, AtSpeedTheVelocityMultiplierMovesTheRigAhead) {
    BindCar();
    const Vector3 forward = Car().GetTransform().Forward();
    struct Case {
        float Multiplier, Speed;
        float Ahead; // multiplier x clamp01(speed / 100)
    };
    // Speed 50 with a multiplier of 2 gives 2 x 0.5 = 1 m ahead. Above 100 the share stays at 1,
    // so 150 moves the rig no further than 100 does.
    const Case cases[] = {{0.f, 50.f, 0.f}, {2.f, 0.f, 0.f}, {2.f, 50.f, 1.f}, {2.f, 100.f, 2.f}, {2.f, 150.f, 2.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Multiplier << " at " << c.Speed);
        Rig().CameraPresets[Chase].VelocityMultiplier = c.Multiplier;
        Pose(c.Speed, Vector3(0.f));
        // A single frame has to be enough: the lead is applied at once and not eased in.
        LateFrames(1);
        ExpectNear(Rig().GetTransform().Position(), Rig().TargetPoint() + forward * c.Ahead, 1e-4f, "root");
    }
}

TEST_F(CameraControllerTest, ThePivotsTurnOnRealTimeSoSlowMotionKeepsTheirPace) {
    BindCar();
    Pose(0.f, Vector3(0.f));
    // One frame of a manual look at yaw 90 and pitch 20; the angles each pivot turns by then.
    const auto turn = [&](float scaled, float unscaled) {
        Yaw().SetLocalRotation(math::Identity());
        Pitch().SetLocalRotation(math::Identity());
        // Ending the hold makes each drag start from zero. Otherwise the second call would add to
        // the first and aim at 180 instead of 90.
        Rig().TimerAfterMouseMove = 0;
        Input().ManualCameraRotation = true;
        Input().ViewDelta = {90, -20};
        LateFrames(1, scaled, unscaled);
        Input().ManualCameraRotation = false;
        Input().ViewDelta = {0, 0};
        EXPECT_FLOAT_EQ(Rig().TargetHorizontalRotation, 90.f);
        EXPECT_FLOAT_EQ(Rig().TargetVerticalRotation, 20.f);
        return std::pair{math::Angle(Yaw().LocalRotation(), math::Identity()),
                         math::Angle(Pitch().LocalRotation(), math::Identity())};
    };
    const auto normal = turn(Step, Step);
    // Scaled time runs at a tenth here and real time at full pace; the next call swaps the two, to
    // show that it is the real time that counts.
    const auto slowMotion = turn(Step * 0.1f, Step);
    const auto shortFrame = turn(Step, Step * 0.1f);
    EXPECT_GT(normal.first, 5.f);
    EXPECT_GT(normal.second, 1.f);
    EXPECT_NEAR(slowMotion.first, normal.first, 1e-3f);
    EXPECT_NEAR(slowMotion.second, normal.second, 1e-3f);
    // A tenth of the real time should turn the pivots far less. The bound is a fifth and not
    // exactly a tenth, which leaves room for easing that is not linear in time.
    EXPECT_LT(shortFrame.first, normal.first * 0.2f);
    EXPECT_LT(shortFrame.second, normal.second * 0.2f);
}

} // namespace

namespace {

// A hitched trailer makes the vehicle the views scale with bigger: the car's size plus the
// trailer's; the rig moves softly to the new pose on the hitch and back on letting go.
TEST_F(CameraControllerTest, AHitchedTrailerGrowsTheVehicleTheViewsScaleWith) {
    game::CarController& car = BindCar();
    engine::SceneObject* root = engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/BoxTrailer"));
    ASSERT_NE(root, nullptr);
    auto& trailer = *root->GetComponent<game::TrailerController>();
    // Solves for the trailer's root so that its connector ends up 0.6 m behind the car's: root z
    // plus the trailer's connector z equals the car's connector z minus 0.6.
    const float behind = car.TrailerConnectorPosition->LocalPosition().z - 0.6f -
                         trailer.TrailerConnectorPosition->LocalPosition().z;
    root->GetTransform().SetPosition(Vector3(0, 0.05f, behind));
    // Gives the trailer time to settle and the car time to notice it; CanConnectTrailer is
    // asserted below before the hitch is tried.
    Run(1.f);
    const game::CameraPreset& chase = Rig().CameraPresets[Chase];
    const Vector3 alone = chase.GetLocalPosition(car.Size);
    ExpectNear(Holder().LocalPosition(), alone, 1e-3f, "the car alone");
    ASSERT_TRUE(car.CanConnectTrailer);

    // The same call hitches and lets go, depending on the current state, so the order of the two
    // calls in this test matters. The target size changes at once, while the holder takes a few
    // seconds to follow.
    car.TryConnectDisconnectTrailer();
    EXPECT_FLOAT_EQ(Rig().TargetVehicleSize(), car.Size + trailer.Size);
    EXPECT_TRUE(Rig().SoftMoveCameraCoroutine.IsRunning()) << "the hitch starts a soft move";
    Run(3.f);
    const Vector3 towing = chase.GetLocalPosition(car.Size + trailer.Size);
    // If both sizes gave nearly the same pose, the checks on the holder would pass without any
    // move, so the two poses have to lie clearly apart.
    EXPECT_GT(glm::distance(towing, alone), 0.3f) << "a real change of view";
    ExpectNear(Holder().LocalPosition(), towing, 1e-2f, "towing");

    car.TryConnectDisconnectTrailer();
    EXPECT_FLOAT_EQ(Rig().TargetVehicleSize(), car.Size);
    Run(3.f);
    ExpectNear(Holder().LocalPosition(), alone, 1e-2f, "let go");
}

} // namespace
