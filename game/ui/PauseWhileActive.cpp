/*
 * OnDisable restores the scale only after an OnEnable and only while it is still 0, so a newer
 * scale survives.
 */
#include "game/ui/PauseWhileActive.h"

#include "engine/core/Time.h"

namespace game {

void PauseWhileActive::OnEnable() {
    _ResumeScale = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0);
    _Paused = true;
}

void PauseWhileActive::OnDisable() {
    if (_Paused && engine::Time::TimeScale() == 0.f) engine::Time::SetTimeScale(_ResumeScale);
    _Paused = false;
}

} // namespace game
