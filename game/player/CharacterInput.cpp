#include "game/player/CharacterInput.h"

#include "engine/input/Input.h"
#include "game/core/GameSettings.h"

namespace game {

void CharacterInput::OnStart() {
    // Subscribers present at the click are called: the event is raised, not copied.
    if (engine::Button* button = EntrerInCarBtn.Get()) button->OnClick.Subscribe([this] { PressEnterInCar(); }, this);
    if (PfrentForUI) PfrentForUI->SetActive(GameSettings::IsMobilePlatform());
}

void CharacterInput::OnDestroy() {
    if (engine::Button* button = EntrerInCarBtn.Get()) button->OnClick.UnsubscribeAll(this);
}

void CharacterInput::OnUpdate() {
    using engine::Input;
    const bool named = !EnterExitButton.empty() && Input::GetButtonDown(EnterExitButton);
    if (Input::GetKeyDown(EnterExitKeyboardKey) || Input::GetKeyDown(EnterExitGamepadKey) || named) {
        SafeInvoke(OnEntrerInCar);
    }
    MoveInput = _MoveStick ? *_MoveStick : engine::Vector2(Input::GetAxis(HorizontalMoveAxis), Input::GetAxis(VerticalMoveAxis));
    if (_ViewStick || Input::TouchCount() > 0) {
        ViewInput = _ViewStick.value_or(engine::Vector2(0.f)) * MobileViewMultiplier;
    } else {
        ViewInput = engine::Vector2(Input::GetAxis(HorizontalViewAxis), Input::GetAxis(VerticalViewAxis));
    }
}

} // namespace game
