/*
 * Gathers the player's driving and camera input once per frame. OnUpdate eases the steering, reads
 * camera movement from the mouse or from touches depending on the platform, and then polls keys
 * and axes. Continuous values such as throttle and brake are kept in fields, while one-shot
 * commands go straight to the bound car, its lighting or the game controller. Initialize and
 * Uninitialize attach this object to the car as its control and detach it again.
 */
#include "game/player/CarControllerInput.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "game/ai/PositioningAIControl.h"
#include "game/core/GameSettings.h"
#include "game/fx/CarLighting.h"
#include "game/game/GameController.h"
#include "game/player/PlayerController.h"

namespace game {

bool CarControllerInput::Initialize(VehicleController* car) {
    InitializePlayer::Initialize(car);
    if (CarController* bound = Car()) {
        CarLighting = bound->GetComponent<game::CarLighting>();
        // An AI that follows a path (a race or drift driver) keeps driving; every other driver
        // yields to the player.
        const ICarControl* own = bound->GetObject().GetComponent<ICarControl>();
        // The cast also gives null when the car has no driver at all, so an empty car is taken
        // over as well.
        if (dynamic_cast<const PositioningAIControl*>(own) == nullptr) bound->CarControl = this;
    }
    return IsInitialized;
}

void CarControllerInput::Uninitialize() {
    // Cleared only while it still points here, so a path-following AI that was left in place, or a
    // control set since, keeps the car. The car is looked up before the base class is
    // uninitialized.
    if (CarController* car = Car(); car && car->CarControl.Get() == this) car->CarControl = nullptr;
    CarLighting = nullptr;
    InitializePlayer::Uninitialize();
}

void CarControllerInput::OnUpdate() {
    const float step = engine::Time::DeltaTime() * HorizontalChangeSpeed;
    // Uses the target left by the previous frame or by an on-screen control, since UpdateKeys runs
    // later. The step limits the change: at a speed of 10 and a frame of 0.02 s, steering moves by
    // at most 0.2.
    CurrentHorizontal = engine::math::MoveTowards(CurrentHorizontal, TargetHorizontal, step);

    if (!GameSettings::IsMobilePlatform()) {
        // Without the mouse button option, the test uses ViewDelta from the previous frame, as it
        // is refreshed only afterwards. The 0.05 is compared with a squared length, so movement
        // beyond about 0.22 counts.
        ManualCameraRotation = RotateCameraWithMousePressed ? engine::Input::GetMouseButton(engine::MouseButton::Left)
                                                            : glm::dot(ViewDelta, ViewDelta) > 0.05f;
        ViewDelta = engine::Vector2(engine::Input::GetAxis(MouseX), engine::Input::GetAxis(MouseY));
    } else {
        UpdateTouches();
    }
    UpdateKeys();
}

// Only x and y are used. In a scene with no UI service, no position counts as being over the UI.
bool CarControllerInput::IsPointerOverUIObject(const engine::Vector3& touchPos) {
    const engine::UiSystem* ui = engine::Runtime::Get().ActiveScene().FindService<engine::UiSystem>();
    return ui != nullptr && ui->IsPointerOverUi(engine::Vector2(touchPos.x, touchPos.y));
}

void CarControllerInput::UpdateTouches() {
    const auto& touches = engine::Input::Touches();
    // A finger that lands on a control belongs to it for as long as it stays down, wherever
    // it slides: it never turns the camera.
    for (const engine::Touch& touch : touches) {
        // The position is tested only in the frame the finger lands. Ids without a bit in the mask
        // are skipped here, and StartedOnUi reports them as being on the UI, so they never turn
        // the camera.
        if (touch.Phase != engine::TouchPhase::Began || touch.FingerId < 0 || touch.FingerId >= MaxTrackedFingers) continue;
        const std::uint32_t bit = 1u << touch.FingerId;
        if (IsPointerOverUIObject(engine::Vector3(touch.Position, 0.f))) {
            _FingersOnUi |= bit;
        } else {
            // Bits are not cleared when a finger lifts, so one left by an earlier finger with the
            // same id has to go here.
            _FingersOnUi &= ~bit;
        }
    }
    // Finger ids are slot numbers, so the turning finger is looked up by its id, not by its
    // place in the list (which shifts when an earlier finger lifts).
    const engine::Touch* rotating = ManualCameraRotation ? FindLiveTouch(RotateTouchId) : nullptr;
    // The turning finger keeps its role until it lifts. Then the first live finger that did not
    // land on a control takes over, even if it was already down.
    if (rotating == nullptr) {
        ManualCameraRotation = false;
        RotateTouchId = -1;
        for (const engine::Touch& touch : touches) {
            if (!IsLive(touch) || StartedOnUi(touch.FingerId)) continue;
            rotating = &touch;
            RotateTouchId = touch.FingerId;
            ManualCameraRotation = true;
            break;
        }
    }
    TouchCount = static_cast<int>(touches.size());
    if (rotating != nullptr) {
        Touch = *rotating;
        ViewDelta = rotating->DeltaPosition;
    } else {
        // Zeroed so that the camera does not go on turning by the last finger's movement; Touch
        // keeps its last value.
        ViewDelta = engine::Vector2(0.f);
    }
}

bool CarControllerInput::IsLive(const engine::Touch& touch) {
    return touch.Phase != engine::TouchPhase::Ended && touch.Phase != engine::TouchPhase::Canceled;
}

bool CarControllerInput::StartedOnUi(int fingerId) const {
    // The range test comes first because it guards the shift against an invalid bit number.
    return fingerId < 0 || fingerId >= MaxTrackedFingers || (_FingersOnUi & (1u << fingerId)) != 0;
}

const engine::Touch* CarControllerInput::FindLiveTouch(int fingerId) {
    for (const engine::Touch& touch : engine::Input::Touches()) {
        // An id that is listed but has ended or been cancelled counts as not found, which frees
        // the role for another finger.
        if (touch.FingerId == fingerId) return IsLive(touch) ? &touch : nullptr;
    }
    return nullptr;
}

void CarControllerInput::UpdateKeys() {
    using engine::Input;
    // These keys are handled ahead of the pointer test below, so they still work during a touch or
    // mouse press. That test returns without resetting anything, so the values set by on-screen
    // controls stay in force.
    if (game::GameController* controller = GameController()) {
        if (Input::GetKeyDown(engine::KeyCode::F3)) controller->RestartScene();
        if (Input::GetKeyDown(engine::KeyCode::N)) controller->SetNextCar();
        if (Input::GetKeyDown(engine::KeyCode::Equals)) controller->ChangeTimeScale(0.1f);
        if (Input::GetKeyDown(engine::KeyCode::Minus)) controller->ChangeTimeScale(-0.1f);
    }
    // A finger or a held mouse button belongs to the on-screen controls and the camera.
    if (Input::TouchCount() > 0 || Input::GetMouseButton(engine::MouseButton::Left)) return;

    if (!UseBindingsFromInputManager) {
        TargetHorizontal = Input::GetAxis(HorizontalAxis);
        const float vertical = Input::GetAxis(VerticalAxis);
        // One axis serves both pedals: 0.6 gives throttle 0.6 and no brake, and -0.4 gives no
        // throttle and brake 0.4.
        CurrentAcceleration = engine::math::Clamp(vertical, 0.f, 1.f);
        CurrentBrakeReverse = -engine::math::Clamp(vertical, -1.f, 0.f);
        CurrentBoost = Input::GetKey(BoostKey);
        CurrentHandBrake = Input::GetKey(HandBrakeKey);
        // Up wins when both pitch keys are held.
        CurrentPitch = Input::GetKey(PichUpKey) ? 1.f : Input::GetKey(PichDownKey) ? -1.f : 0.f;
        if (Input::GetKeyDown(NextGearKey)) NextGear();
        if (Input::GetKeyDown(PrevGearKey)) PrevGear();
        if (Input::GetKeyDown(SwitchLightsKey)) SwitchLights();
        if (Input::GetKeyDown(SwitchLeftTurnLightsKey)) SwitchLeftTurnSignal();
        if (Input::GetKeyDown(SwitchRightTurnLightsKey)) SwitchRightTurnSignal();
        if (Input::GetKeyDown(SwitchAlarmKey)) SwitchAlarm();
        if (Input::GetKeyDown(ConnectTrailerKey)) ConnectTrailer();
        if (Input::GetKeyDown(ResetCarKey)) ResetCar();
        if (Input::GetKeyDown(RestoreCarKey)) RestoreCar();
        if (Input::GetKeyDown(ChangeViewKey)) ChangeView();
        if (Input::GetKeyDown(EnterExitKey)) TryExitFromCar();
        return;
    }

    // Has to run before the commands below, which read the direction flags it sets for this frame.
    UpdateDpad();
    TargetHorizontal = Input::GetAxis(SteerAxis);
    CurrentAcceleration = Input::GetAxis(AccelerationAxis);
    CurrentBrakeReverse = Input::GetAxis(BrakeReverseAxis);
    CurrentBoost = Input::GetButton(BoostButton);
    CurrentHandBrake = Input::GetButton(HandBrakeButton);
    CurrentPitch = Input::GetAxis(PitchAxis);
    if (Input::GetButtonDown(NextGearButton)) NextGear();
    if (Input::GetButtonDown(PrevGearButton)) PrevGear();
    if (Input::GetButtonDown(SwitchLightsButton)) SwitchLights();
    // Either the button or the D-pad triggers the command, and both in one frame still call it
    // once.
    if (Input::GetButtonDown(SwitchLeftTurnLightsButton) || DpadLeftDown) SwitchLeftTurnSignal();
    if (Input::GetButtonDown(SwitchRightTurnLightsButton) || DpadRightDown) SwitchRightTurnSignal();
    if (Input::GetButtonDown(SwitchAlarmButton) || DpadDownDown) SwitchAlarm();
    if (Input::GetButtonDown(ConnectTrailerButton) || DpadUpDown) ConnectTrailer();
    if (Input::GetButtonDown(ResetCarButton)) ResetCar();
    if (Input::GetButtonDown(RestoreCarButton)) RestoreCar();
    if (Input::GetButtonDown(ChangeViewButton)) ChangeView();
    if (Input::GetButtonDown(EnterExitButton)) TryExitFromCar();
}

void CarControllerInput::UpdateDpad() {
    // The cast drops the fraction, so 0.9 and -0.9 both become 0 and a direction counts only from
    // a full 1 or -1.
    const int x = static_cast<int>(engine::Input::GetAxis(DpadX));
    const int y = static_cast<int>(engine::Input::GetAxis(DpadY));
    // Fires only on leaving 0: values of 0, 1, 1 over three frames give one press, and a jump
    // straight from 1 to -1 gives none until the axis has been read as 0.
    DpadUpDown = y >= 1 && PrevDpadValue[1] == 0;
    DpadDownDown = y <= -1 && PrevDpadValue[1] == 0;
    DpadRightDown = x >= 1 && PrevDpadValue[0] == 0;
    DpadLeftDown = x <= -1 && PrevDpadValue[0] == 0;
    // Stored after the comparisons; stored earlier, they would see the new value as the old one
    // and no press would register.
    PrevDpadValue[0] = x;
    PrevDpadValue[1] = y;
}

void CarControllerInput::NextGear() {
    if (CarController* car = Car()) car->NextGear();
}

void CarControllerInput::PrevGear() {
    if (CarController* car = Car()) car->PrevGear();
}

// The light commands do nothing for a car without a light control.
void CarControllerInput::SwitchLights() {
    if (game::CarLighting* lighting = CarLighting.Get()) lighting->SwitchMainLights();
}

void CarControllerInput::SwitchLeftTurnSignal() {
    if (game::CarLighting* lighting = CarLighting.Get()) lighting->TurnsEnable(TurnsStates::Left);
}

void CarControllerInput::SwitchRightTurnSignal() {
    if (game::CarLighting* lighting = CarLighting.Get()) lighting->TurnsEnable(TurnsStates::Right);
}

void CarControllerInput::SwitchAlarm() {
    if (game::CarLighting* lighting = CarLighting.Get()) lighting->TurnsEnable(TurnsStates::Alarm);
}

void CarControllerInput::ConnectTrailer() {
    if (CarController* car = Car()) car->TryConnectDisconnectTrailer();
}

void CarControllerInput::ResetCar() {
    if (VehicleController* vehicle = Vehicle()) vehicle->ResetVehicle();
}

void CarControllerInput::RestoreCar() {
    if (VehicleController* vehicle = Vehicle()) vehicle->RestoreVehicle();
}

void CarControllerInput::ChangeView() { SafeInvoke(OnChangeViewAction); }

void CarControllerInput::TryExitFromCar() {
    // Looked up on each call, so the command simply does nothing when no PlayerController is
    // found.
    if (auto* player = GetComponentInParent<PlayerController>()) player->ExitFromCar();
}

} // namespace game
