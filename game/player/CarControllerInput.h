#pragma once
// The player's driver: reads keyboard, mouse, gamepad and touches once per frame, smooths the
// steering, tracks the finger that turns the camera and turns key presses into one-shot car
// commands. Bound to a car it becomes the car's control source; the on-screen controls write
// into it through the setters.
#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "game/player/ICarControl.h"
#include "game/player/InitializePlayer.h"

namespace game {

class CarLighting;

class CarControllerInput : public InitializePlayer, public ICarControl {
public:
    // ---- settings
    float HorizontalChangeSpeed = 10;          // units per second the steering follows its target
    bool RotateCameraWithMousePressed = false; // desktop: manual look only while the left button is held
    bool UseBindingsFromInputManager = false;  // false: the fixed keys; true: the named axes and buttons
    std::string HorizontalAxis = "Horizontal";
    std::string VerticalAxis = "Vertical";
    engine::KeyCode PichUpKey = engine::KeyCode::Keypad8;
    engine::KeyCode PichDownKey = engine::KeyCode::Keypad2;
    engine::KeyCode NextGearKey = engine::KeyCode::LeftShift;
    engine::KeyCode PrevGearKey = engine::KeyCode::RightShift;
    engine::KeyCode SwitchLightsKey = engine::KeyCode::L;
    engine::KeyCode SwitchLeftTurnLightsKey = engine::KeyCode::Q;
    engine::KeyCode SwitchRightTurnLightsKey = engine::KeyCode::E;
    engine::KeyCode SwitchAlarmKey = engine::KeyCode::X;
    engine::KeyCode ConnectTrailerKey = engine::KeyCode::T;
    engine::KeyCode ResetCarKey = engine::KeyCode::R;
    engine::KeyCode RestoreCarKey = engine::KeyCode::F2;
    engine::KeyCode ChangeViewKey = engine::KeyCode::C;
    engine::KeyCode HandBrakeKey = engine::KeyCode::Space;
    engine::KeyCode BoostKey = engine::KeyCode::LeftAlt;
    engine::KeyCode EnterExitKey = engine::KeyCode::F;
    std::string SteerAxis = "Steer";
    std::string AccelerationAxis = "Acceleration";
    std::string BrakeReverseAxis = "BrakeReverse";
    std::string PitchAxis = "Pitch";
    std::string NextGearButton = "NextGear";
    std::string PrevGearButton = "PrevGear";
    std::string SwitchLightsButton = "SwitchLights";
    std::string SwitchLeftTurnLightsButton = "SwitchLeftTurnLights";
    std::string SwitchRightTurnLightsButton = "SwitchRightTurnLights";
    std::string SwitchAlarmButton = "SwitchAlarm";
    std::string ConnectTrailerButton = "ConnectTrailer";
    std::string ResetCarButton = "ResetCar";
    std::string RestoreCarButton = "RestoreCar";
    std::string ChangeViewButton = "ChangeView";
    std::string HandBrakeButton = "HandBrake";
    std::string BoostButton = "Boost";
    std::string EnterExitButton = "EnterExit";
    std::string DpadX = "DpadX";
    std::string DpadY = "DpadY";
    std::string MouseX = "Mouse X";
    std::string MouseY = "Mouse Y";

    // ---- run-time state
    float CurrentHorizontal = 0, CurrentAcceleration = 0, CurrentBrakeReverse = 0, CurrentPitch = 0;
    bool CurrentHandBrake = false, CurrentBoost = false;
    float TargetHorizontal = 0;
    engine::Vector2 ViewDelta{0.f};   // camera-rotation input of this frame (degrees for the rig)
    bool ManualCameraRotation = false; // the player turns the camera by hand
    engine::Event<> OnChangeViewAction;
    int TouchCount = 0;   // touches seen by the last touch tracking
    engine::Touch Touch;  // the turning finger as read last
    int RotateTouchId = 0; // finger id (slot) of the finger turning the camera, -1 for none
    int PrevDpadValue[2] = {0, 0};
    bool DpadUpDown = false, DpadDownDown = false, DpadLeftDown = false, DpadRightDown = false;
    engine::Ref<game::CarLighting> CarLighting; // the bound car's light control, or none

    // ---- the car's view of it
    float Acceleration() const override { return CurrentAcceleration; }
    float BrakeReverse() const override { return CurrentBrakeReverse; }
    float Horizontal() const override { return CurrentHorizontal; }
    float Pitch() const override { return CurrentPitch; }
    bool HandBrake() const override { return CurrentHandBrake; }
    bool Boost() const override { return CurrentBoost; }

    // ---- on-screen controls: stored as given, unclamped
    void SetAcceleration(float value) { CurrentAcceleration = value; }
    void SetBrakeReverse(float value) { CurrentBrakeReverse = value; }
    void SetSteer(float value) { TargetHorizontal = value; }
    void SetPitch(float value) { CurrentPitch = value; }
    void SetHandBrake(bool value) { CurrentHandBrake = value; }
    void SetBoost(bool value) { CurrentBoost = value; }
    void SetViewDelta(const engine::Vector2& value) { ViewDelta = value; }

    // ---- one-shot commands
    void NextGear();
    void PrevGear();
    void SwitchLights();
    void SwitchLeftTurnSignal();
    void SwitchRightTurnSignal();
    void SwitchAlarm();
    void ConnectTrailer();
    void ResetCar();
    void RestoreCar();
    void ChangeView();
    void TryExitFromCar();
    // Whether a UI element lies under the screen point (pixels, origin bottom-left).
    static bool IsPointerOverUIObject(const engine::Vector3& touchPos);

    bool Initialize(VehicleController* car) override;
    void Uninitialize() override;
    void OnUpdate() override;

    template <class Builder>
    static void Reflect(Builder& type);

private:
    static constexpr int MaxTrackedFingers = 32;

    // Phones: the first finger that landed on free screen space (not on a UI element) and is
    // still down turns the camera; when it lifts, the next such finger takes over.
    void UpdateTouches();
    static bool IsLive(const engine::Touch& touch);
    bool StartedOnUi(int fingerId) const;
    static const engine::Touch* FindLiveTouch(int fingerId);
    void UpdateKeys();
    void UpdateDpad();

    std::uint32_t _FingersOnUi = 0; // slots whose finger landed on a UI element
};

template <class Builder>
void CarControllerInput::Reflect(Builder& type) {
    InitializePlayer::Reflect(type);
    type.Field("HorizontalChangeSpeed", &CarControllerInput::HorizontalChangeSpeed);
    type.Field("RotateCameraWithMousePressed", &CarControllerInput::RotateCameraWithMousePressed);
    type.Field("UseBindingsFromInputManager", &CarControllerInput::UseBindingsFromInputManager);
    type.Field("HorizontalAxis", &CarControllerInput::HorizontalAxis);
    type.Field("VerticalAxis", &CarControllerInput::VerticalAxis);
    type.Field("PichUpKey", &CarControllerInput::PichUpKey);
    type.Field("PichDownKey", &CarControllerInput::PichDownKey);
    type.Field("NextGearKey", &CarControllerInput::NextGearKey);
    type.Field("PrevGearKey", &CarControllerInput::PrevGearKey);
    type.Field("SwitchLightsKey", &CarControllerInput::SwitchLightsKey);
    type.Field("SwitchLeftTurnLightsKey", &CarControllerInput::SwitchLeftTurnLightsKey);
    type.Field("SwitchRightTurnLightsKey", &CarControllerInput::SwitchRightTurnLightsKey);
    type.Field("SwitchAlarmKey", &CarControllerInput::SwitchAlarmKey);
    type.Field("ConnectTrailerKey", &CarControllerInput::ConnectTrailerKey);
    type.Field("ResetCarKey", &CarControllerInput::ResetCarKey);
    type.Field("RestoreCarKey", &CarControllerInput::RestoreCarKey);
    type.Field("ChangeViewKey", &CarControllerInput::ChangeViewKey);
    type.Field("HandBrakeKey", &CarControllerInput::HandBrakeKey);
    type.Field("BoostKey", &CarControllerInput::BoostKey);
    type.Field("EnterExitKey", &CarControllerInput::EnterExitKey);
    type.Field("SteerAxis", &CarControllerInput::SteerAxis);
    type.Field("AccelerationAxis", &CarControllerInput::AccelerationAxis);
    type.Field("BrakeReverseAxis", &CarControllerInput::BrakeReverseAxis);
    type.Field("PitchAxis", &CarControllerInput::PitchAxis);
    type.Field("NextGearButton", &CarControllerInput::NextGearButton);
    type.Field("PrevGearButton", &CarControllerInput::PrevGearButton);
    type.Field("SwitchLightsButton", &CarControllerInput::SwitchLightsButton);
    type.Field("SwitchLeftTurnLightsButton", &CarControllerInput::SwitchLeftTurnLightsButton);
    type.Field("SwitchRightTurnLightsButton", &CarControllerInput::SwitchRightTurnLightsButton);
    type.Field("SwitchAlarmButton", &CarControllerInput::SwitchAlarmButton);
    type.Field("ConnectTrailerButton", &CarControllerInput::ConnectTrailerButton);
    type.Field("ResetCarButton", &CarControllerInput::ResetCarButton);
    type.Field("RestoreCarButton", &CarControllerInput::RestoreCarButton);
    type.Field("ChangeViewButton", &CarControllerInput::ChangeViewButton);
    type.Field("HandBrakeButton", &CarControllerInput::HandBrakeButton);
    type.Field("BoostButton", &CarControllerInput::BoostButton);
    type.Field("EnterExitButton", &CarControllerInput::EnterExitButton);
    type.Field("DpadX", &CarControllerInput::DpadX);
    type.Field("DpadY", &CarControllerInput::DpadY);
    type.Field("MouseX", &CarControllerInput::MouseX);
    type.Field("MouseY", &CarControllerInput::MouseY);
    type.Method("NextGear", &CarControllerInput::NextGear);
    type.Method("PrevGear", &CarControllerInput::PrevGear);
    type.Method("SwitchLights", &CarControllerInput::SwitchLights);
    type.Method("SwitchLeftTurnSignal", &CarControllerInput::SwitchLeftTurnSignal);
    type.Method("SwitchRightTurnSignal", &CarControllerInput::SwitchRightTurnSignal);
    type.Method("SwitchAlarm", &CarControllerInput::SwitchAlarm);
    type.Method("ConnectTrailer", &CarControllerInput::ConnectTrailer);
    type.Method("ResetCar", &CarControllerInput::ResetCar);
    type.Method("RestoreCar", &CarControllerInput::RestoreCar);
    type.Method("ChangeView", &CarControllerInput::ChangeView);
    type.Method("TryExitFromCar", &CarControllerInput::TryExitFromCar);
}

} // namespace game
