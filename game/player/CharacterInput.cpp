/*
 * Each frame this turns the on-screen sticks or the device axes into MoveInput and ViewInput, and
 * raises OnEntrerInCar when a key or named button asks for it. A click on the enter button skips
 * that polling and reaches the event through PressEnterInCar.
 */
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
    // The click handler captures this, so it must not stay subscribed once the component is gone.
    if (engine::Button* button = EntrerInCarBtn.Get()) button->OnClick.UnsubscribeAll(this);
}

void CharacterInput::OnUpdate() {
    using engine::Input;
    const bool named = !EnterExitButton.empty() && Input::GetButtonDown(EnterExitButton);
    // Joined into one condition, so two of these pressed in the same frame still raise the event
    // once.
    if (Input::GetKeyDown(EnterExitKeyboardKey) || Input::GetKeyDown(EnterExitGamepadKey) || named) {
        SafeInvoke(OnEntrerInCar);
    }
    // An on-screen stick being pressed wins over a fed value, which wins over the devices.
    const MobileStickUI* move = MoveStick.Get();
    const MobileStickUI* view = ViewStick.Get();
    const std::optional<engine::Vector2> moveStick = move != nullptr && move->IsPressed ? std::optional(move->InputValue) : _MoveStick;
    const std::optional<engine::Vector2> viewStick = view != nullptr && view->IsPressed ? std::optional(view->InputValue) : _ViewStick;
    MoveInput = moveStick ? *moveStick : engine::Vector2(Input::GetAxis(HorizontalMoveAxis), Input::GetAxis(VerticalMoveAxis));
    // A finger down without a stick value gives zero look input instead of the mouse axes. With
    // the default multiplier, a stick at 0.5 gives 5.
    if (viewStick || Input::TouchCount() > 0) {
        ViewInput = viewStick.value_or(engine::Vector2(0.f)) * MobileViewMultiplier;
    } else {
        ViewInput = engine::Vector2(Input::GetAxis(HorizontalViewAxis), Input::GetAxis(VerticalViewAxis));
    }
}

} // namespace game
