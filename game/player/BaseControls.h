#pragma once
// Base of the on-screen driving schemes (ButtonControls, SteerWheelControls,
// AccelerometerControls): each drives the player's input through its setters, so the car
// sees no difference from a keyboard. Every scheme has the same pedals and held buttons,
// bound here once:
//   AccelerationBtn  down: throttle 1     up: throttle 0
//   BrakeReverseBtn  down: brake 1        up: brake 0
//   HandBrakeBtn     enter: hand brake on exit: off (a finger may slide onto it)
//   BoostBtn         enter: boost on      exit: off
// A scheme is switched by activating its object; switching it off releases its held
// buttons (ButtonCustom's disable rule), so nothing stays pressed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/player/ButtonCustom.h"
#include "game/player/CarControllerInput.h"

namespace game {

class BaseControls : public engine::Component {
public:
    engine::Ref<ButtonCustom> AccelerationBtn;
    engine::Ref<ButtonCustom> BrakeReverseBtn;
    engine::Ref<ButtonCustom> HandBrakeBtn;
    engine::Ref<ButtonCustom> BoostBtn;

    CarControllerInput* UserInput() const { return _UserInput.Get(); }
    // Stores the input and binds the buttons (once; a later call only changes the input).
    virtual void Init(CarControllerInput* userInput);

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("AccelerationBtn", &BaseControls::AccelerationBtn);
        type.Field("BrakeReverseBtn", &BaseControls::BrakeReverseBtn);
        type.Field("HandBrakeBtn", &BaseControls::HandBrakeBtn);
        type.Field("BoostBtn", &BaseControls::BoostBtn);
    }

protected:
    // Binds a scheme's own buttons; runs once, inside the first Init.
    virtual void BindButtons() {}
    // `action` with the input, when one is set, each time `event` fires (owned by this scheme).
    template <class Action>
    void Bind(engine::Event<>& event, Action action) {
        event.Subscribe(
            [this, action] {
                if (CarControllerInput* input = _UserInput.Get()) action(*input);
            },
            this);
    }

private:
    engine::Ref<CarControllerInput> _UserInput;
    bool _Bound = false;
};

} // namespace game
