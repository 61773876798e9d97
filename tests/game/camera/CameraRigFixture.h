#pragma once
// The content car at rest on a runway with a camera rig loaded from a small scene document:
// Rig > HorizontalRotation > VerticalRotation > CameraParentTransform > Main Camera, the
// preset markers beside the holder, and the player's input on its own object. Four views:
//   0 "Chase"  follows the heading, checks obstacles, (0, 2, -6) pitched 10 for the smallest
//              vehicles up to (0, 4, -12) pitched 20 for the largest
//   1 "Far"    follows the heading, only a min marker at (0, 3, -9)
//   2 "Fixed"  fixed world orientation from (0, 20, -1) pitched 80
//   3 "Driver" first person
// Preferences go to a temporary file per test.
#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/Preferences.h"
#include "engine/core/Time.h"
#include "engine/data/SceneSerializer.h"
#include "game/camera/CameraController.h"
#include "game/player/CarControllerInput.h"
#include "tests/game/core/DrivingFixture.h"

namespace cameratest {

inline constexpr const char* RigScene = R"({"type": "Scene", "objects": [
  {"name": "Input", "components": [{"type": "CarControllerInput"}]},
  {"name": "Rig", "components": [{"type": "CameraController",
    "UserControl": "#Input",
    "HorizontalRotation": "#Rig/HorizontalRotation",
    "VerticalRotation": "#Rig/HorizontalRotation/VerticalRotation",
    "CameraParentTransform": "#Rig/HorizontalRotation/VerticalRotation/CameraParentTransform",
    "CameraPresets": [
      {"PresetName": "Chase", "EnableRotation": true, "CheckObstacles": true,
       "MinCameraLocalPosition": "#Rig/HorizontalRotation/VerticalRotation/Chase Min",
       "MaxCameraLocalPosition": "#Rig/HorizontalRotation/VerticalRotation/Chase Max"},
      {"PresetName": "Far", "EnableRotation": true,
       "MinCameraLocalPosition": "#Rig/HorizontalRotation/VerticalRotation/Far Min"},
      {"PresetName": "Fixed",
       "MinCameraLocalPosition": "#Rig/HorizontalRotation/VerticalRotation/Fixed Min"},
      {"PresetName": "Driver", "IsFirstPerson": true, "EnableRotation": true,
       "MinCameraLocalPosition": "#Rig/HorizontalRotation/VerticalRotation/Driver Min"}
    ]}],
   "children": [{"name": "HorizontalRotation", "children": [{"name": "VerticalRotation", "children": [
     {"name": "CameraParentTransform", "children": [
       {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "FieldOfView": 50}]}]},
     {"name": "Chase Min", "position": [0, 2, -6], "rotation": [10, 0, 0]},
     {"name": "Chase Max", "position": [0, 4, -12], "rotation": [20, 0, 0]},
     {"name": "Far Min", "position": [0, 3, -9]},
     {"name": "Fixed Min", "position": [0, 20, -1], "rotation": [80, 0, 0]},
     {"name": "Driver Min", "position": [1, 1, 1]}
   ]}]}]}
]})";

class CameraRigFixture : public gametest::DrivingFixture {
protected:
    static constexpr int Chase = 0, Far = 1, Fixed = 2, Driver = 3;

    void SetUp() override {
        DrivingFixture::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        _PreferencesFolder = std::filesystem::temp_directory_path() /
                             ("wheelhouse-camera-" + std::string(info->name()) + "-" + std::to_string(stamp));
        std::filesystem::create_directories(_PreferencesFolder);
        engine::Preferences::SetFile(_PreferencesFolder / "preferences.json");
        Runway();
    }
    void TearDown() override {
        DrivingFixture::TearDown();
        std::error_code error;
        std::filesystem::remove_all(_PreferencesFolder, error);
    }

    // Loads the rig (optionally without its camera); nothing is bound yet.
    game::CameraController& LoadRig(bool withCamera = true) {
        engine::Json document = engine::Json::parse(RigScene);
        if (!withCamera) document["objects"][1]["children"][0]["children"][0]["children"][0].erase("children");
        engine::LoadContext context("tests/CameraRig");
        EXPECT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), document, context));
        _Rig = CurrentScene().Find("Rig")->GetComponent<game::CameraController>();
        _Input = CurrentScene().Find("Input")->GetComponent<game::CarControllerInput>();
        return *_Rig;
    }
    // The content car at rest with the rig bound to it, after one frame (starts done).
    game::CarController& BindCar() {
        if (_Rig == nullptr) LoadRig();
        _Car = &SpawnCar();
        EXPECT_TRUE(_Rig->Initialize(_Car));
        Frames(1, Step);
        return *_Car;
    }

    game::CameraController& Rig() { return *_Rig; }
    game::CarControllerInput& Input() { return *_Input; }
    game::CarController& Car() { return *_Car; }
    engine::Transform& Yaw() { return *Rig().HorizontalRotation; }
    engine::Transform& Pitch() { return *Rig().VerticalRotation; }
    engine::Transform& Holder() { return *Rig().CameraParentTransform; }

    // The car's state as the rig reads it, without a physics step to overwrite it.
    void Pose(float speed, const engine::Vector3& velocity, float velocityAngle = 0, int gear = 1,
              bool grounded = true) {
        Car().CurrentSpeed = speed;
        Car().VelocityAngle = velocityAngle;
        Car().VehicleIsGrounded = grounded;
        Car().SetCurrentGear(gear);
        Car().RB->SetVelocity(velocity);
    }
    // The rig's per-frame work alone, `count` frames of `seconds` (scaled, and unscaled too
    // unless `unscaled` says otherwise); each counts as a new frame for the target point's cache.
    void LateFrames(int count, float seconds = Step, float unscaled = -1.f) {
        engine::TimeState& time = engine::Time::State();
        time.DeltaTime = seconds;
        time.UnscaledDeltaTime = unscaled < 0.f ? seconds : unscaled;
        for (int i = 0; i < count; ++i) {
            ++time.FrameCount;
            Rig().OnLateUpdate();
        }
    }
    // Takes view `index` at once.
    void TakeView(int index) {
        Rig().ActivePresetIndex = index;
        Rig().UpdateActiveCamera(true);
    }
    static int StoredView() { return engine::Preferences::GetInt("CameraIndex0", -1); }

private:
    std::filesystem::path _PreferencesFolder;
    game::CameraController* _Rig = nullptr;
    game::CarControllerInput* _Input = nullptr;
    game::CarController* _Car = nullptr;
};

} // namespace cameratest
