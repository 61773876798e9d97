/*
 * Fades a text out and removes it, driven by trigger callbacks. A matching callback goes through
 * StartDisappear, which keeps the routine's handle as the mark that the fade has begun, and
 * OnDisappear then advances once per frame until its timer runs out.
 */
#include "game/ui/DisappearingText.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

void DisappearingText::OnTriggerEnter(engine::Collider&) {
    if (Action == DisappearAction::OnTriggerEnter) StartDisappear();
}

void DisappearingText::OnTriggerExit(engine::Collider&) {
    if (Action == DisappearAction::OnTriggerExit) StartDisappear();
}

void DisappearingText::StartDisappear() {
    // A handle that ever held a routine means the fade has started (it may be over already).
    if (DisappearCoroutine.State() != nullptr) return;
    DisappearCoroutine = StartRoutine(OnDisappear());
}

engine::Routine DisappearingText::OnDisappear() {
    float timer = DisappearTime;
    while (timer > 0.f) {
        timer -= engine::Time::DeltaTime();
        if (engine::Text* text = Text.Get()) {
            engine::Color color = text->Color;
            // With DisappearTime 3 and 1.5 left, alpha is 0.5. The last step can take timer below
            // zero, hence the clamp.
            color.a = engine::math::Clamp01(timer / DisappearTime);
            text->Color = color;
        }
        co_await engine::WaitFrame{};
    }
    engine::SceneObject& doomed = Text ? Text->GetObject() : GetObject();
    doomed.GetScene().Destroy(doomed);
}

} // namespace game
