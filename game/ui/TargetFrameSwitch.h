#pragma once
// A clickable label that toggles the frame-rate cap between 30 and 60 frames per second.
// At start the cap is 30 on phones (battery and heat) and 60 elsewhere; a click sets 30 when
// it is 60 and 60 otherwise (so a cap of 45 set elsewhere becomes 60). The label reads
// "Max FPS: {0}" with the cap in effect. The cap is not stored: every start sets it again.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/Text.h"

namespace game {

class TargetFrameSwitch : public engine::Component, public engine::IPointerClickHandler {
public:
    engine::Ref<engine::Text> CurrentFpsText; // the label

    void OnStart() override;
    void OnPointerClick(const engine::PointerEvent& event) override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("CurrentFpsText", &TargetFrameSwitch::CurrentFpsText);
    }

private:
    void SetCap(int framesPerSecond);
};

} // namespace game
