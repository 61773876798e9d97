#include "game/player/SimpleCharacterController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Math.h"
#include "engine/audio/AudioListener.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "game/camera/CameraController.h"
#include "game/player/CarControllerInput.h"
#include "tests/game/player/PlayerFixture.h"

namespace {

using engine::InputSystem;
using engine::KeyCode;
using engine::Vector3;

constexpr float Radius = 0.35f;    // m, the walker's capsule
constexpr float Height = 1.8f;     // m
constexpr float EyeHeight = 1.0f;  // m above the ground: level with the car's doors

class SimpleCharacterControllerTest : public playertest::PlayerFixture {
protected:
    // The runway, the player's template (unbound, its rig camera the scene's only camera),
    // and a walker standing at (x, z) facing `yaw`; its input is a sibling updated before it.
    game::SimpleCharacterController& Load(float x, float z, float yaw, const std::string& more = "",
                                          const std::string& inputFields = "") {
        Runway();
        const float centre = Height * 0.5f + 0.02f;
        LoadObjects(std::string(R"({"prefab": "prefabs/PlayerController"})") + more + R"(,
          {"name": "On Foot", "children": [
            {"name": "Input", "components": [{"type": "CharacterInput")" + inputFields + R"(}]},
            {"name": "Walker", "position": [)" + std::to_string(x) + ", " + std::to_string(centre) + ", " +
                    std::to_string(z) + R"(], "rotation": [0, )" + std::to_string(yaw) + R"(, 0], "components": [
               {"type": "CharacterController", "Radius": 0.35, "Height": 1.8},
               {"type": "SimpleCharacterController", "CameraParent": "#On Foot/Walker/Head", "Input": "#On Foot/Input"}],
             "children": [{"name": "Head", "position": [0, )" + std::to_string(EyeHeight - centre) + R"(, 0]}]}]})");
        Frames(2, Step);
        EXPECT_EQ(Logged.Errors(), 0);
        return *CurrentScene().FindFirst<game::SimpleCharacterController>(true);
    }
    // A fresh scene and devices for the next case of a table.
    void NextCase() {
        engine::Runtime::Get().Reset();
        engine::InputSystem::Reset();
        engine::InputSystem::SetMap(engine::InputMap::Load());
        CurrentScene().Service<engine::InputService>();
    }
    // A parked content car at the origin facing +Z (turned by `yaw`).
    game::CarController& ParkCar(float yaw = 0.f, Vector3 at = Vector3(0, 0.05f, 0)) {
        game::CarController& car = Spawn("prefabs/Car", at, {}, yaw);
        car.CarControl = nullptr; // nobody drives it until the player gets in
        Frames(25, Step);         // settles on its wheels
        return car;
    }
    game::PlayerController& Player() { return *game::PlayerController::Instance(); }
    const engine::Transform& RigHolder() {
        return *Player().GetComponentInChildren<game::CameraController>(true)->CameraParentTransform;
    }
};

TEST_F(SimpleCharacterControllerTest, TakesTheScenesCameraIntoItsHeadAndHearsTheWorld) {
    game::SimpleCharacterController& walker = Load(0, 0, 0);
    ASSERT_TRUE(walker.Camera);
    EXPECT_TRUE(walker.Camera->GetObject().CompareTag("MainCamera"));
    EXPECT_EQ(walker.Camera->GetTransform().Parent(), walker.CameraParent.Get());
    EXPECT_EQ(walker.Camera->GetTransform().LocalPosition(), Vector3(0.f));
    EXPECT_EQ(engine::Camera::Main(), walker.Camera.Get()) << "the rig's own camera, now the walker's eye";
    EXPECT_NE(walker.GetComponent<engine::AudioListener>(), nullptr);
    EXPECT_EQ(walker.CharacterController.Get(), walker.GetComponent<engine::CharacterController>());
}

// Full input walks at MaxSpeed along the walker's own axes, whatever way it faces.
TEST_F(SimpleCharacterControllerTest, WalksAlongItsOwnAxesAtItsSpeed) {
    struct Case {
        float Yaw;                 // degrees
        engine::Vector2 Stick;     // the move stick held at
        Vector3 Direction;         // expected world direction of travel
        float Speed;               // m/s
    };
    const Case cases[] = {
        {0, {0, 1}, {0, 0, 1}, 5},    {0, {1, 0}, {1, 0, 0}, 5},   {90, {0, 1}, {1, 0, 0}, 5},
        {90, {-1, 0}, {0, 0, 1}, 5},  {0, {0, -0.5f}, {0, 0, -1}, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Yaw);
        NextCase();
        game::SimpleCharacterController& walker = Load(0, 0, c.Yaw);
        Frames(10, Step); // standing on the runway
        const Vector3 start = walker.GetTransform().Position();
        walker.Input->SetMoveStick(c.Stick);
        Frames(100, Step);
        const Vector3 travelled = walker.GetTransform().Position() - start;
        EXPECT_NEAR(glm::dot(travelled, c.Direction), c.Speed * 2.f, 0.15f);
        EXPECT_NEAR(glm::length(travelled - c.Direction * glm::dot(travelled, c.Direction)), 0.f, 0.05f);
        EXPECT_TRUE(walker.CharacterController->IsGrounded());
    }
}

TEST_F(SimpleCharacterControllerTest, FallsToTheGroundAndWalksWithTheKeyboardToo) {
    game::SimpleCharacterController& walker = Load(0, 0, 0);
    walker.GetTransform().SetPosition(Vector3(0, 6, 0));
    Frames(120, Step);
    EXPECT_NEAR(walker.GetTransform().Position().y, Height * 0.5f, 0.06f);
    EXPECT_TRUE(walker.CharacterController->IsGrounded());
    Key(KeyCode::W, true);
    Frames(100, Step);
    Key(KeyCode::W, false);
    EXPECT_GT(walker.GetTransform().Position().z, 8.f);
}

// The view turns the walker about its own up and tilts the camera, never past 45 degrees.
TEST_F(SimpleCharacterControllerTest, LooksAroundAndTheTiltStopsAtFortyFiveDegrees) {
    game::SimpleCharacterController& walker = Load(0, 0, 30);
    InputSystem::HoldAxis("Mouse X", 15.f);
    Frames(2, Step);
    InputSystem::HoldAxis("Mouse X", 0.f);
    EXPECT_NEAR(walker.GetTransform().EulerAngles().y, 60.f, 0.01f);
    struct Case {
        float PitchInput; // per frame, up positive
        int Frames;
        float Angle;      // CameraVerticlaAngle afterwards
    };
    for (const Case& c : {Case{20, 1, -20}, Case{20, 5, -45}, Case{-30, 2, 15}, Case{-30, 10, 45}}) {
        InputSystem::HoldAxis("Mouse Y", c.PitchInput);
        Frames(c.Frames, Step);
        EXPECT_FLOAT_EQ(walker.CameraVerticlaAngle, c.Angle);
        const engine::Quaternion local = walker.Camera->GetTransform().LocalRotation();
        EXPECT_LT(engine::math::Angle(local, engine::math::AngleAxis(c.Angle, Vector3(1, 0, 0))), 0.01f);
    }
    InputSystem::HoldAxis("Mouse Y", 0.f);
}

// Facing the driver's door from `gap` metres (eye to door) the enter key gets in at 1.5 m
// and does nothing at 2.5 m.
TEST_F(SimpleCharacterControllerTest, EntersTheCarAheadOnlyWithinReach) {
    struct Case {
        float Gap; // m from the eye to the car's side
        bool Enters;
    };
    for (const Case& c : {Case{1.5f, true}, Case{2.5f, false}}) {
        SCOPED_TRACE(c.Gap);
        NextCase();
        game::SimpleCharacterController& walker = Load(-0.9f - c.Gap, 0, 90);
        game::CarController& car = ParkCar();
        EXPECT_EQ(walker.CarInReach() != nullptr, c.Enters);
        Tap(KeyCode::F);
        EXPECT_EQ(!walker.GetObject().ActiveSelf(), c.Enters);
        EXPECT_EQ(car.IsPlayerVehicle, c.Enters);
        if (!c.Enters) {
            EXPECT_TRUE(walker.Input->GetObject().ActiveInHierarchy());
            EXPECT_EQ(walker.Camera->GetTransform().Parent(), walker.CameraParent.Get());
            continue;
        }
        EXPECT_EQ(Player().Car(), &car);
        EXPECT_TRUE(Player().CanExitFromCar);
        EXPECT_EQ(car.CarControl.Get(), Player().GetComponentInChildren<game::CarControllerInput>());
        EXPECT_FALSE(walker.Input->GetObject().ActiveInHierarchy());
        EXPECT_EQ(walker.Camera->GetTransform().Parent(), &RigHolder());
        EXPECT_TRUE(walker.Camera->GetObject().ActiveInHierarchy());
        EXPECT_EQ(walker.CameraParentInCar.Get(), &RigHolder());
    }
}

// Enter, drive off, turn, stop and leave: the walker stands beside the driver's door (the
// steering wheel's side; the right side without one) facing along the car, on foot again
// with its camera; the car is no longer the player's and its engine is off.
TEST_F(SimpleCharacterControllerTest, LeavesBesideTheDriversDoorFacingAlongTheCar) {
    struct Case {
        const char* Name;
        float SteerWheelX; // NaN: no steering wheel
        float Side;        // -1 left, +1 right
    };
    for (const Case& c : {Case{"left-hand drive", -0.38f, -1.f}, Case{"right-hand drive", 0.38f, 1.f},
                          Case{"no steering wheel", std::nanf(""), 1.f}}) {
        SCOPED_TRACE(c.Name);
        NextCase();
        game::SimpleCharacterController& walker = Load(-2.4f, 0, 90);
        game::CarController& car = ParkCar();
        if (std::isnan(c.SteerWheelX)) {
            car.SteerWheel = nullptr;
        } else {
            engine::Vector3 local = car.SteerWheel->LocalPosition();
            local.x = c.SteerWheelX;
            car.SteerWheel->SetLocalPosition(local);
        }
        Tap(KeyCode::F);
        ASSERT_TRUE(car.IsPlayerVehicle);
        Key(KeyCode::W, true);
        Key(KeyCode::D, true);
        Frames(150, Step);
        Key(KeyCode::W, false);
        Key(KeyCode::D, false);
        Key(KeyCode::S, true);
        RunUntil([&] { return std::abs(car.CurrentSpeed) < 0.3f; }, 10.f);
        Key(KeyCode::S, false);
        const engine::Transform& body = car.GetTransform();
        EXPECT_GT(glm::length(body.Position()), 5.f) << "the car was driven";
        EXPECT_GT(std::abs(engine::math::DeltaAngle(0.f, body.EulerAngles().y)), 10.f) << "and turned";

        Tap(KeyCode::F);
        ASSERT_TRUE(walker.GetObject().ActiveSelf());
        const Vector3 expected = body.Position() + body.Right() * c.Side * (Radius + car.Bounds.Extents().x) +
                                 Vector3(0, Height * 0.5f, 0);
        const Vector3 at = walker.GetTransform().Position();
        EXPECT_NEAR(at.x, expected.x, 0.05f);
        EXPECT_NEAR(at.z, expected.z, 0.05f);
        EXPECT_NEAR(at.y, expected.y, 0.1f);
        EXPECT_NEAR(engine::math::DeltaAngle(walker.GetTransform().EulerAngles().y, body.EulerAngles().y), 0.f, 0.5f);
        EXPECT_LT(std::abs(engine::math::DeltaAngle(0.f, walker.GetTransform().EulerAngles().x)), 0.01f) << "upright";
        EXPECT_EQ(walker.Camera->GetTransform().Parent(), walker.CameraParent.Get());
        EXPECT_TRUE(walker.Input->GetObject().ActiveInHierarchy());
        EXPECT_FALSE(car.IsPlayerVehicle);
        EXPECT_FALSE(car.EngineIsOn);
        EXPECT_EQ(car.CarControl.Get(), nullptr);
    }
}

// After leaving one car the walker enters another: each entry renews the exit subscription.
TEST_F(SimpleCharacterControllerTest, AfterLeavingOneCarItEntersAnother) {
    game::SimpleCharacterController& walker = Load(-2.4f, 0, 90);
    game::CarController& first = ParkCar();
    game::CarController& second = ParkCar(0.f, Vector3(0, 0.05f, 12.f));
    Tap(KeyCode::F);
    ASSERT_EQ(Player().Car(), &first);
    Tap(KeyCode::F);
    ASSERT_TRUE(walker.GetObject().ActiveSelf());
    // Beside the second car's door, looking at it.
    walker.GetTransform().SetPositionAndRotation(Vector3(-2.4f, Height * 0.5f + 0.02f, 12.f),
                                                 engine::math::Euler(Vector3(0, 90, 0)));
    Frames(2, Step);
    Tap(KeyCode::F);
    ASSERT_EQ(Player().Car(), &second);
    Tap(KeyCode::F);
    ASSERT_TRUE(walker.GetObject().ActiveSelf());
    EXPECT_NEAR(walker.GetTransform().Position().z, second.GetTransform().Position().z, 0.05f);
    EXPECT_FALSE(second.IsPlayerVehicle);
}

// The on-screen controls of phones: the enter button and the sticks feed the same walker.
TEST_F(SimpleCharacterControllerTest, OnScreenControlsDriveTheWalker) {
    game::SimpleCharacterController& walker = Load(-2.4f, -20.f, 0, R"(,
        {"name": "Controls", "components": [{"type": "Canvas"}],
         "children": [{"name": "Enter", "components": [{"type": "Image"}, {"type": "Button"}]}]})",
                                                  R"(, "EntrerInCarBtn": "#Controls/Enter")");
    ASSERT_TRUE(walker.Input->EntrerInCarBtn);
    game::CarController& car = ParkCar();
    walker.Input->SetMoveStick({0, 1}); // walk up beside the car
    RunUntil([&] { return walker.GetTransform().Position().z > -0.2f; }, 10.f);
    walker.Input->ReleaseMoveStick();
    Frames(1, Step);
    const float z = walker.GetTransform().Position().z;
    Frames(10, Step);
    EXPECT_NEAR(walker.GetTransform().Position().z, z, 1e-3f) << "a released stick stops the walker";
    // A touch on the screen: the look comes from the view stick, scaled (none without it).
    InputSystem::InjectTouch(0, engine::TouchAction::Down, {100, 100});
    InputSystem::HoldAxis("Mouse X", 50.f);
    walker.Input->SetViewStick({9.f, 0.f});
    Frames(1, Step);
    walker.Input->ReleaseViewStick();
    Frames(3, Step);
    EXPECT_NEAR(walker.GetTransform().EulerAngles().y, 90.f, 0.01f);
    InputSystem::HoldAxis("Mouse X", 0.f);
    InputSystem::InjectTouch(0, engine::TouchAction::Up, {100, 100});
    Frames(1, Step);
    walker.Input->EntrerInCarBtn->Click();
    EXPECT_TRUE(car.IsPlayerVehicle);
    EXPECT_FALSE(walker.GetObject().ActiveSelf());
}

TEST_F(SimpleCharacterControllerTest, WithoutInputItSaysSoAndCannotEnter) {
    Runway();
    LoadObjects(R"({"name": "Walker", "position": [0, 1, 0], "components": [
        {"type": "CharacterController"}, {"type": "SimpleCharacterController"}]})");
    Frames(2, Step);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "Input for CharacterController is null"), 1);
    Tap(KeyCode::F);
    EXPECT_NE(CurrentScene().Find("Walker"), nullptr) << "still on foot";
}

} // namespace
