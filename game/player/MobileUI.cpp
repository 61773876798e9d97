/*
 * Runs the phone's driving controls: it hands the input to the schemes at creation, and at start
 * restores the stored scheme, hooks up the buttons and adds a telemetry provider. Button clicks
 * look up their target when pressed, so a button does nothing while its target is missing.
 * SelectedIndex is the shared state: a switch changes it first, stores it, and then lets
 * SelectControl update the objects and the label.
 */
#include "game/player/MobileUI.h"

#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Telemetry.h"
#include "game/core/GameSettings.h"
#include "game/game/GameController.h"

namespace game {

void MobileUI::OnCreate() {
    if (!GameSettings::IsMobilePlatform()) {
        GetObject().SetActive(false);
        return;
    }
    // Hidden schemes get the input here too, so switching later only has to toggle objects.
    for (const auto& control : AllControls) {
        if (control) control->Init(UserInput.Get());
    }
}

void MobileUI::OnStart() {
    if (!PlayerController) PlayerController = GetComponentInParent<game::PlayerController>(true);
    if (SelectNextControl) SelectNextControl->OnClick.Subscribe([this] { OnSelectNextControl(); }, this);
    SelectedIndex = engine::Preferences::GetInt(PreferenceKey, 0);
    // A stored index can outlive the list it was saved for: with three schemes, a stored 5 becomes
    // 0. The preference itself is rewritten only by the next switch.
    if (SelectedIndex < 0 || SelectedIndex >= static_cast<int>(AllControls.size())) SelectedIndex = 0;
    SelectControl(SelectedIndex);
    // Comes after the PlayerController lookup above, because it uses that reference to decide
    // whether the exit button shows.
    BindCommands();
    engine::Telemetry::AddProvider(
        [this](engine::Telemetry::Record& record) {
            // While the controls are hidden, the record gets no "mobile" entry from here.
            if (!GetObject().ActiveInHierarchy()) return;
            const BaseControls* active = ActiveControl();
            const CarControllerInput* input = UserInput.Get();
            record["mobile"] = {{"scheme", active != nullptr ? active->GetObject().Name : std::string()},
                                {"index", SelectedIndex},
                                {"camera_turning", input != nullptr && input->ManualCameraRotation}};
        },
        this);
}

// Looks the player up without storing it when PlayerController is still unset, since filling that
// field is left to OnStart.
void MobileUI::OnEnable() {
    // Shown again when the player gets into a car, which may be one it can leave.
    const game::PlayerController* player = PlayerController ? PlayerController.Get() : GetComponentInParent<game::PlayerController>(true);
    if (ExitFromCar) ExitFromCar->GetObject().SetActive(player != nullptr && player->CanExitFromCar);
}

void MobileUI::BindCommands() {
    // Each present button calls `command` with the input when one is set.
    const auto bind = [this](const engine::Ref<engine::Button>& button, void (CarControllerInput::*command)()) {
        if (!button) return;
        button->OnClick.Subscribe(
            [this, command] {
                // The member pointer fixes the command at binding time, but the input is fetched
                // on each click, so UserInput may be set or replaced afterwards.
                if (CarControllerInput* input = UserInput.Get()) (input->*command)();
            },
            this);
    };
    bind(NextGearBtn, &CarControllerInput::NextGear);
    bind(PrevGearBtn, &CarControllerInput::PrevGear);
    bind(SwitchLightsBtn, &CarControllerInput::SwitchLights);
    bind(SwitchLeftTurnSignalBtn, &CarControllerInput::SwitchLeftTurnSignal);
    bind(SwitchRightTurnSignalBtn, &CarControllerInput::SwitchRightTurnSignal);
    bind(SwitchAlarmBtn, &CarControllerInput::SwitchAlarm);
    bind(ConnectTrailerBtn, &CarControllerInput::ConnectTrailer);
    bind(ResetCarBtn, &CarControllerInput::ResetCar);
    bind(ChangeViewBtn, &CarControllerInput::ChangeView);
    bind(RestoreCarBtn, &CarControllerInput::RestoreCar);
    if (RestartSceneBtn) {
        RestartSceneBtn->OnClick.Subscribe(
            [] {
                if (game::GameController* controller = InitializePlayer::GameController()) controller->RestartScene();
            },
            this);
    }
    if (SetNextCarBtn) {
        SetNextCarBtn->OnClick.Subscribe(
            [] {
                if (game::GameController* controller = InitializePlayer::GameController()) controller->SetNextCar();
            },
            this);
    }
    if (ExitFromCar) {
        const game::PlayerController* player = PlayerController.Get();
        ExitFromCar->GetObject().SetActive(player != nullptr && player->CanExitFromCar);
        ExitFromCar->OnClick.Subscribe(
            [this] {
                if (game::PlayerController* owner = PlayerController.Get()) owner->ExitFromCar();
            },
            this);
    }
}

// Leaves SelectedIndex alone, so callers set it first; otherwise ActiveControl would report a
// different scheme. An index outside the list hides every scheme and keeps the label's old text.
void MobileUI::SelectControl(int index) {
    for (std::size_t i = 0; i < AllControls.size(); ++i) {
        if (AllControls[i]) AllControls[i]->GetObject().SetActive(static_cast<int>(i) == index);
    }
    if (index >= 0 && index < static_cast<int>(AllControls.size()) && AllControls[static_cast<std::size_t>(index)] &&
        CurrentControlText) {
        CurrentControlText->SetText(AllControls[static_cast<std::size_t>(index)]->GetObject().Name);
    }
}

BaseControls* MobileUI::ActiveControl() const {
    // SelectedIndex is a public field, and it is 0 even for an empty list, so the range is checked
    // again here.
    if (SelectedIndex < 0 || SelectedIndex >= static_cast<int>(AllControls.size())) return nullptr;
    return AllControls[static_cast<std::size_t>(SelectedIndex)].Get();
}

void MobileUI::OnSelectNextControl() {
    // The modulo below would divide by zero on an empty list.
    if (AllControls.empty()) return;
    // With three schemes the index runs 0, 1, 2 and then (2 + 1) % 3 = 0.
    SelectedIndex = (SelectedIndex + 1) % static_cast<int>(AllControls.size());
    engine::Preferences::SetInt(PreferenceKey, SelectedIndex);
    SelectControl(SelectedIndex);
}

} // namespace game
