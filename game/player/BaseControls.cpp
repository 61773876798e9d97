/*
 * Connects the on-screen buttons to the player's input by subscribing small setter calls to their
 * events. Each handler looks up the stored input when its event fires, so a new input needs no new
 * subscriptions.
 */
#include "game/player/BaseControls.h"

namespace game {

void BaseControls::Init(CarControllerInput* userInput) {
    // Stored ahead of the guard so that a later Init still redirects the existing handlers.
    // Without the guard, each Init would subscribe them again.
    _UserInput = userInput;
    if (_Bound) return;
    _Bound = true;
    if (ButtonCustom* button = AccelerationBtn.Get()) {
        Bind(button->OnPointerDownAction, [](CarControllerInput& input) { input.SetAcceleration(1); });
        Bind(button->OnPointerUpAction, [](CarControllerInput& input) { input.SetAcceleration(0); });
    }
    if (ButtonCustom* button = BrakeReverseBtn.Get()) {
        Bind(button->OnPointerDownAction, [](CarControllerInput& input) { input.SetBrakeReverse(1); });
        Bind(button->OnPointerUpAction, [](CarControllerInput& input) { input.SetBrakeReverse(0); });
    }
    if (ButtonCustom* button = HandBrakeBtn.Get()) {
        Bind(button->OnPointerEnterAction, [](CarControllerInput& input) { input.SetHandBrake(true); });
        Bind(button->OnPointerExitAction, [](CarControllerInput& input) { input.SetHandBrake(false); });
    }
    if (ButtonCustom* button = BoostBtn.Get()) {
        Bind(button->OnPointerEnterAction, [](CarControllerInput& input) { input.SetBoost(true); });
        Bind(button->OnPointerExitAction, [](CarControllerInput& input) { input.SetBoost(false); });
    }
    // Reached only on the first Init, after the shared buttons.
    BindButtons();
}

} // namespace game
