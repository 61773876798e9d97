/*
 * Passes the bound input to the shared controls and the wheel, then each late update copies the
 * wheel's output into the input's steering.
 */
#include "game/player/SteerWheelControls.h"

namespace game {

void SteerWheelControls::Init(CarControllerInput* userInput) {
    BaseControls::Init(userInput);
    if (game::SteerWheelUI* wheel = SteerWheelUI.Get()) wheel->Init(userInput);
}

void SteerWheelControls::OnLateUpdate() {
    CarControllerInput* input = UserInput();
    const game::SteerWheelUI* wheel = SteerWheelUI.Get();
    if (input != nullptr && wheel != nullptr) input->SetSteer(wheel->HorizontalControl);
}

} // namespace game
