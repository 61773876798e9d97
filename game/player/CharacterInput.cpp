#include "game/player/CharacterInput.h"

#include "engine/input/Input.h"
#include "game/core/GameSettings.h"

namespace game {

void CharacterInput::OnStart() {
    if (PfrentForUI) PfrentForUI->SetActive(GameSettings::IsMobilePlatform());
}

void CharacterInput::OnUpdate() {
    using engine::Input;
    if (Input::GetKeyDown(EnterExitKeyboardKey) || Input::GetKeyDown(EnterExitGamepadKey)) SafeInvoke(OnEntrerInCar);
    MoveInput = engine::Vector2(Input::GetAxis(HorizontalMoveAxis), Input::GetAxis(VerticalMoveAxis));
    ViewInput = engine::Vector2(Input::GetAxis(HorizontalViewAxis), Input::GetAxis(VerticalViewAxis));
}

} // namespace game
