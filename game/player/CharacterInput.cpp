#include "game/player/CharacterInput.h"

#include "engine/input/Input.h"
#include "game/core/GameSettings.h"

namespace game {

void CharacterInput::OnStart() {
    if (EntrerInCarBtn) EntrerInCarBtn->OnClick.Subscribe([this] { SafeInvoke(OnEntrerInCar); }, this);
    if (PfrentForUI) PfrentForUI->SetActive(GameSettings::IsMobilePlatform());
}

void CharacterInput::OnUpdate() {
    using engine::Input;
    if (Input::GetKeyDown(EnterExitKeyboardKey) || Input::GetKeyDown(EnterExitGamepadKey)) SafeInvoke(OnEntrerInCar);
    const MobileStickUI* move = MoveStick.Get();
    MoveInput = move != nullptr && move->IsPressed
                    ? move->InputValue
                    : engine::Vector2(Input::GetAxis(HorizontalMoveAxis), Input::GetAxis(VerticalMoveAxis));
    const MobileStickUI* view = ViewStick.Get();
    if (view != nullptr && (view->IsPressed || Input::TouchCount() > 0)) {
        ViewInput = view->InputValue * MobileViewMultiplier;
    } else {
        ViewInput = engine::Vector2(Input::GetAxis(HorizontalViewAxis), Input::GetAxis(VerticalViewAxis));
    }
}

} // namespace game
