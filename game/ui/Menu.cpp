/*
 * Drives the menu's visibility, cursor and hold on game time. Key and button handlers meet in
 * SetShown, which updates all three together, while Pause remembers the time scale it replaced.
 * Paths that leave the scene release the pause first, and OnDestroy does so again as a backstop.
 */
#include "game/ui/Menu.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/core/GameSettings.h"
#include "game/game/GameController.h"

namespace game {

void Menu::OnCreate() {
    if (MainParent) MainParent->SetActive(!CanHideMainMenu);
    ApplyCursor(!CanHideMainMenu);
    for (const ButtonScene& entry : ButtonScenes) {
        if (!entry.Btn) continue;
        // Each handler captures its own copy of the scene, so it does not depend on the
        // ButtonScenes entry staying where it is.
        const std::string scene = entry.Scene;
        entry.Btn->OnClick.Subscribe(
            [this, scene] {
                Pause(false);
                engine::Runtime::Get().LoadScene(scene);
            },
            this);
    }
    if (HelpTextGO && GameSettings::IsMobilePlatform()) HelpTextGO->SetActive(false);
    if (PauseBtn) PauseBtn->OnClick.Subscribe([this] { SetShown(!IsShown()); }, this);
    if (ResumeBtn) ResumeBtn->OnClick.Subscribe([this] { Resume(); }, this);
    if (RestartBtn) RestartBtn->OnClick.Subscribe([this] { Restart(); }, this);
    if (HomeBtn) HomeBtn->OnClick.Subscribe([this] { Home(); }, this);
}

void Menu::OnStart() {
    if (SplitScreenParent) SplitScreenParent->SetActive(false);
}

void Menu::OnUpdate() {
    if (!CanHideMainMenu || !engine::Input::ClaimKeyDown(engine::KeyCode::Escape)) return;
    SetShown(!IsShown());
}

void Menu::SetShown(bool shown) {
    // The request is turned into a hide instead of being dropped, so the cursor and time scale
    // below still end up in their hidden state.
    if (CanHideMainMenu && engine::Runtime::Get().SceneCount() < 2) shown = false;
    if (MainParent) MainParent->SetActive(shown);
    ApplyCursor(shown);
    if (CanHideMainMenu) Pause(shown);
}

void Menu::ApplyCursor(bool shown) const {
    if (GameSettings::IsMobilePlatform()) return;
    engine::Input::SetCursorLockMode(shown || !CanHideMainMenu ? engine::CursorLockMode::None : CursorMode);
}

void Menu::Pause(bool paused) {
    // Without this check a second Pause(true) would save 0 as the scale to return to, and the game
    // would stay frozen. It also makes Pause(false) harmless when this menu holds no pause.
    if (paused == _Pausing) return;
    _Pausing = paused;
    if (paused) {
        _ScaleBefore = engine::Time::TimeScale();
        engine::Time::SetTimeScale(0);
    } else {
        engine::Time::SetTimeScale(_ScaleBefore);
    }
}

void Menu::Restart() {
    SetShown(false);
    if (GameController* controller = GameController::Instance()) {
        controller->RestartScene();
    } else {
        engine::Runtime::Get().ReloadActiveScene();
    }
}

void Menu::Home() {
    SetShown(false);
    engine::Runtime::Get().LoadScene(HomeSceneIndex);
}

// Leaving the scene while paused must not leave the next one frozen.
void Menu::OnDestroy() { Pause(false); }

} // namespace game
