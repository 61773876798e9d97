#pragma once
// The button scheme: the shared pedals and held buttons (BaseControls) plus two steering
// buttons. The steering target is full left while a pointer is over LeftSteerBtn, full right
// over RightSteerBtn, 0 over neither (or both); a finger may slide from one to the other,
// which gives -1, 0 on leaving, then 1.
#include "game/player/BaseControls.h"

namespace game {

class ButtonControls : public BaseControls {
public:
    engine::Ref<ButtonCustom> LeftSteerBtn;
    engine::Ref<ButtonCustom> RightSteerBtn;

    template <class Builder>
    static void Reflect(Builder& type) {
        BaseControls::Reflect(type);
        type.Field("LeftSteerBtn", &ButtonControls::LeftSteerBtn);
        type.Field("RightSteerBtn", &ButtonControls::RightSteerBtn);
    }

protected:
    void BindButtons() override;

private:
    void UpdateSteer(CarControllerInput& input) const;
};

} // namespace game
