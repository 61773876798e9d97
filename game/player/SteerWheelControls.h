#pragma once
// The steering-wheel scheme: the shared pedals and held buttons (BaseControls) plus the
// on-screen wheel, whose HorizontalControl becomes the input's steering target every frame.
// The target is written after the frame's updates, so it is the write the input's next
// smoothing step sees whatever order the updates ran in.
#include "game/player/BaseControls.h"
#include "game/player/SteerWheelUI.h"

namespace game {

class SteerWheelControls : public BaseControls {
public:
    engine::Ref<game::SteerWheelUI> SteerWheelUI;

    void Init(CarControllerInput* userInput) override;
    void OnLateUpdate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        BaseControls::Reflect(type);
        type.Field("SteerWheelUI", &SteerWheelControls::SteerWheelUI);
    }
};

} // namespace game
