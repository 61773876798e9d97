#pragma once
// The root of the on-screen controls in the phone's player template. It exists only on a
// mobile platform (GameSettings::IsMobilePlatform(): its object switches itself off
// elsewhere at creation). It holds the driving schemes (AllControls, in cycling order: on a
// phone buttons, the wheel and tilt), exactly one of which is active; SelectNextControl
// cycles them and the choice is kept in the preference "MobileControlsIndex" (default 0;
// a stored index beyond the list selects 0). CurrentControlText shows the active scheme's
// object name.
//
// Command buttons, each optional, call the player's input (gears, lights, trailer, reset,
// restore, view), the scene's game controller (restart, next car; nothing without one) or
// the player controller (ExitFromCar, shown only while the player may leave the car: checked
// at start and whenever the controls are shown again, as when a walker gets into a car).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/player/BaseControls.h"
#include "game/player/CarControllerInput.h"
#include "game/player/PlayerController.h"

namespace game {

class MobileUI : public engine::Component {
public:
    static constexpr const char* PreferenceKey = "MobileControlsIndex";

    engine::Ref<CarControllerInput> UserInput;
    engine::Ref<game::PlayerController> PlayerController; // found among the ancestors when unset
    engine::Ref<engine::Text> CurrentControlText;
    std::vector<engine::Ref<BaseControls>> AllControls;
    engine::Ref<engine::Button> NextGearBtn, PrevGearBtn, SwitchLightsBtn, SwitchLeftTurnSignalBtn,
        SwitchRightTurnSignalBtn, SwitchAlarmBtn, ConnectTrailerBtn, ResetCarBtn, ChangeViewBtn, RestoreCarBtn,
        RestartSceneBtn, SetNextCarBtn, ExitFromCar;
    engine::Ref<engine::Button> SelectNextControl;

    int SelectedIndex = 0;

    // Activates the scheme at `index` and deactivates the others.
    void SelectControl(int index);
    // The next scheme (wrapping to the first), stored in the preference.
    void OnSelectNextControl();
    // The active scheme, or null.
    BaseControls* ActiveControl() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;

    template <class Builder>
    static void Reflect(Builder& type);

private:
    void BindCommands();
};

template <class Builder>
void MobileUI::Reflect(Builder& type) {
    type.Field("UserInput", &MobileUI::UserInput);
    type.Field("PlayerController", &MobileUI::PlayerController);
    type.Field("CurrentControlText", &MobileUI::CurrentControlText);
    type.Field("AllControls", &MobileUI::AllControls);
    type.Field("NextGearBtn", &MobileUI::NextGearBtn);
    type.Field("PrevGearBtn", &MobileUI::PrevGearBtn);
    type.Field("SwitchLightsBtn", &MobileUI::SwitchLightsBtn);
    type.Field("SwitchLeftTurnSignalBtn", &MobileUI::SwitchLeftTurnSignalBtn);
    type.Field("SwitchRightTurnSignalBtn", &MobileUI::SwitchRightTurnSignalBtn);
    type.Field("SwitchAlarmBtn", &MobileUI::SwitchAlarmBtn);
    type.Field("ConnectTrailerBtn", &MobileUI::ConnectTrailerBtn);
    type.Field("ResetCarBtn", &MobileUI::ResetCarBtn);
    type.Field("ChangeViewBtn", &MobileUI::ChangeViewBtn);
    type.Field("RestoreCarBtn", &MobileUI::RestoreCarBtn);
    type.Field("RestartSceneBtn", &MobileUI::RestartSceneBtn);
    type.Field("SetNextCarBtn", &MobileUI::SetNextCarBtn);
    type.Field("ExitFromCar", &MobileUI::ExitFromCar);
    type.Field("SelectNextControl", &MobileUI::SelectNextControl);
    type.Method("OnSelectNextControl", &MobileUI::OnSelectNextControl);
}

} // namespace game
