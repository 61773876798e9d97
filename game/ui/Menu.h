#pragma once
// The scene menu: buttons that each load a scene of the build list. Two uses:
//   - a menu scene (CanHideMainMenu false): MainParent is always shown and Escape is left
//     alone (so on the home screen a phone's back button leaves the game);
//   - a pause overlay in a driving scene (CanHideMainMenu true): MainParent starts hidden and
//     Escape (a phone's back button) or PauseBtn toggles it. While it is shown the game's
//     time stands still (time scale 0; the scale from before comes back when it hides, also
//     when the scene is left) and ResumeBtn, RestartBtn (the game controller's restart, or a
//     reload of the scene) and HomeBtn (build index HomeSceneIndex) are there. With fewer
//     than two scenes in the build the overlay never shows.
// On desktops the cursor is free while the menu shows and set to CursorMode while a pause
// overlay is hidden; HelpTextGO (the keys) is hidden on phones. The split-screen panel is
// always hidden: the input has no split screen.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/input/CursorLockMode.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "game/core/SceneField.h"

namespace game {

class Menu : public engine::Component {
public:
    struct ButtonScene {
        engine::Ref<engine::Button> Btn;
        SceneField Scene;

        template <class Builder>
        static void Reflect(Builder& type) {
            type.Field("Btn", &ButtonScene::Btn);
            type.Field("Scene", &ButtonScene::Scene);
        }
    };

    std::vector<ButtonScene> ButtonScenes;
    bool CanHideMainMenu = false;
    engine::Ref<engine::SceneObject> MainParent;
    engine::Ref<engine::SceneObject> HelpTextGO;
    engine::CursorLockMode CursorMode = engine::CursorLockMode::None;
    engine::Ref<engine::SceneObject> SplitScreenParent;
    engine::Ref<engine::Dropdown> GamepadPlayer1, GamepadPlayer2;
    // The pause overlay's own buttons, each optional.
    engine::Ref<engine::Button> PauseBtn, ResumeBtn, RestartBtn, HomeBtn;
    int HomeSceneIndex = 0;

    bool IsShown() const { return MainParent && MainParent->ActiveSelf(); }
    // True while this overlay holds the game's time still.
    bool IsPausing() const { return _Pausing; }
    // Shows or hides MainParent, with the cursor and (for a pause overlay) the game's time.
    void SetShown(bool shown);
    void Resume() { SetShown(false); }
    void Restart();
    void Home();

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    template <class Builder>
    static void Reflect(Builder& type);

private:
    void ApplyCursor(bool shown) const;
    void Pause(bool paused);

    bool _Pausing = false;
    float _ScaleBefore = 1; // the time scale the pause took away
};

template <class Builder>
void Menu::Reflect(Builder& type) {
    type.Field("ButtonScenes", &Menu::ButtonScenes);
    type.Field("CanHideMainMenu", &Menu::CanHideMainMenu);
    type.Field("MainParent", &Menu::MainParent);
    type.Field("HelpTextGO", &Menu::HelpTextGO);
    type.Field("CursorMode", &Menu::CursorMode);
    type.Field("SplitScreenParent", &Menu::SplitScreenParent);
    type.Field("GamepadPlayer1", &Menu::GamepadPlayer1);
    type.Field("GamepadPlayer2", &Menu::GamepadPlayer2);
    type.Field("PauseBtn", &Menu::PauseBtn);
    type.Field("ResumeBtn", &Menu::ResumeBtn);
    type.Field("RestartBtn", &Menu::RestartBtn);
    type.Field("HomeBtn", &Menu::HomeBtn);
    type.Field("HomeSceneIndex", &Menu::HomeSceneIndex);
    type.Method("Resume", &Menu::Resume);
    type.Method("Restart", &Menu::Restart);
    type.Method("Home", &Menu::Home);
}

} // namespace game
