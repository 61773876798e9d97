/*
 * Works out the steering afresh from both buttons' hover flags on each enter or exit, so one
 * handler serves them all.
 */
#include "game/player/ButtonControls.h"

namespace game {

void ButtonControls::BindButtons() {
    const auto steer = [this](CarControllerInput& input) { UpdateSteer(input); };
    for (ButtonCustom* button : {LeftSteerBtn.Get(), RightSteerBtn.Get()}) {
        if (button == nullptr) continue;
        Bind(button->OnPointerEnterAction, steer);
        Bind(button->OnPointerExitAction, steer);
    }
}

// Relies on ButtonCustom changing PointerEnter before it raises the event; otherwise the old state
// would be read.
void ButtonControls::UpdateSteer(CarControllerInput& input) const {
    const bool left = LeftSteerBtn && LeftSteerBtn->PointerEnter;
    const bool right = RightSteerBtn && RightSteerBtn->PointerEnter;
    input.SetSteer((right ? 1.f : 0.f) - (left ? 1.f : 0.f));
}

} // namespace game
