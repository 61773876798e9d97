#pragma once
// A text that fades out once something touches its trigger, then removes itself: when any
// collider enters the trigger on this object (or leaves it, by Action), and no fade has
// started yet, Text's alpha runs down from 1 to 0 over DisappearTime seconds and Text's
// object is destroyed (this object when Text is unset). It fades at most once.
//
// Limitation: the engine draws Text only below a screen-space Canvas; a sign placed in the
// world needs a world-space text the engine does not have yet. The fade works on any Text.
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/data/FieldCodec.h"
#include "engine/ui/Text.h"

namespace game {

class DisappearingText : public engine::Component {
public:
    enum class DisappearAction { OnTriggerEnter = 0, OnTriggerExit = 1 };

    engine::Ref<engine::Text> Text;
    float DisappearTime = 3; // s of the fade
    DisappearAction Action = DisappearAction::OnTriggerEnter;
    engine::RoutineHandle DisappearCoroutine; // the fade, once started

    // The fade: alpha = time left / DisappearTime each frame, then the text's object goes.
    engine::Routine OnDisappear();

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Text", &DisappearingText::Text);
        type.Field("DisappearTime", &DisappearingText::DisappearTime);
        type.Field("Action", &DisappearingText::Action);
    }

private:
    void StartDisappear();
};

} // namespace game

namespace engine {
template <>
inline const EnumTable<game::DisappearingText::DisappearAction> EnumNames<game::DisappearingText::DisappearAction>{
    {game::DisappearingText::DisappearAction::OnTriggerEnter, "OnTriggerEnter"},
    {game::DisappearingText::DisappearAction::OnTriggerExit, "OnTriggerExit"},
};
} // namespace engine
