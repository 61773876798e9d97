/*
 * Keeps the stored quality level and the engine's current one in step. Start applies the stored
 * level, a click stores and applies the next, and both finish by refreshing the label from the
 * engine.
 */
#include "game/ui/QualitySwitch.h"

#include "engine/core/Preferences.h"
#include "engine/render/QualitySettings.h"

namespace game {

int QualitySwitch::QualityIndex() {
    const int stored = engine::Preferences::GetInt(PreferenceKey, engine::QualitySettings::StartLevel());
    // With three levels, 0 to 2 pass, while -1 or 3 falls back to StartLevel.
    return stored >= 0 && stored < engine::QualitySettings::LevelCount() ? stored : engine::QualitySettings::StartLevel();
}

void QualitySwitch::SetQualityIndex(int index) { engine::Preferences::SetInt(PreferenceKey, index); }

void QualitySwitch::ApplyStoredQuality() { engine::QualitySettings::SetLevel(QualityIndex()); }

void QualitySwitch::OnStart() {
    ApplyStoredQuality();
    ShowLevel();
}

void QualitySwitch::OnPointerClick(const engine::PointerEvent&) {
    // QualityIndex has already checked the range, so with three levels 2 wraps to 0.
    const int next = (QualityIndex() + 1) % engine::QualitySettings::LevelCount();
    SetQualityIndex(next);
    engine::QualitySettings::SetLevel(next);
    ShowLevel();
}

void QualitySwitch::ShowLevel() {
    if (CurrentFpsText) {
        CurrentFpsText->SetText("Quality: " + engine::QualitySettings::LevelName(engine::QualitySettings::CurrentLevel()));
    }
}

} // namespace game
