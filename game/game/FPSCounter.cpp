#include "game/game/FPSCounter.h"

#include <string>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

void FPSCounter::OnStart() { Text = GetComponent<engine::Text>(); }

void FPSCounter::OnLateUpdate() {
    if (Timer < UpdateTime) {
        Timer += engine::Time::DeltaTime();
        ++FpsCount;
        return;
    }
    // An UpdateTime of 0 (or a paused game) has counted no time yet: nothing to show.
    if (Timer > 0.f) {
        const float fps = engine::Time::TimeScale() * static_cast<float>(FpsCount) / Timer;
        if (engine::Text* text = Text.Get()) text->SetText(std::to_string(engine::math::RoundHalfToEven(fps)));
    }
    FpsCount = 0;
    Timer = 0;
}

} // namespace game
