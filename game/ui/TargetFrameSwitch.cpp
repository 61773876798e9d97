/*
 * Sets the frame-rate cap and its label together through SetCap, so the two agree after start and
 * after each click.
 */
#include "game/ui/TargetFrameSwitch.h"

#include <string>

#include "engine/core/Time.h"
#include "game/core/GameSettings.h"

namespace game {

void TargetFrameSwitch::OnStart() { SetCap(GameSettings::IsMobilePlatform() ? 30 : 60); }

void TargetFrameSwitch::OnPointerClick(const engine::PointerEvent&) {
    // Reads the engine's cap, not a copy kept here.
    SetCap(engine::Time::TargetFrameRate() == 60 ? 30 : 60);
}

void TargetFrameSwitch::SetCap(int framesPerSecond) {
    engine::Time::SetTargetFrameRate(framesPerSecond);
    if (CurrentFpsText) CurrentFpsText->SetText("Max FPS: " + std::to_string(framesPerSecond));
}

} // namespace game
