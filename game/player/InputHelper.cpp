/*
 * Answers stateless questions about the input devices, choosing between touch and mouse or falling
 * back to zero where a device is absent.
 */
#include "game/player/InputHelper.h"

#include "engine/input/Input.h"
#include "game/core/GameSettings.h"

namespace game {

bool InputHelper::EscapeWasPresed() { return engine::Input::GetKeyDown(engine::KeyCode::Escape); }

int InputHelper::GetGamepadNames(std::vector<std::string>& names) {
    names.clear();
    return 0;
}

engine::Vector3 InputHelper::GetAccelerometerData() {
    return engine::Input::HasAccelerometer() ? engine::Input::Acceleration() : engine::Vector3(0.f);
}

engine::Vector2 InputHelper::GetNearestTouchPosition(const engine::Vector2& position) {
    if (!GameSettings::IsMobilePlatform()) return engine::Input::MousePosition();
    engine::Vector2 nearest(0.f);
    float best = 0.f;
    bool found = false;
    for (const engine::Touch& touch : engine::Input::Touches()) {
        const engine::Vector2 offset = touch.Position - position;
        // The squared distance ranks touches the same way without a square root: an offset of (3,
        // 4) gives 25.
        const float distance = glm::dot(offset, offset);
        // The found flag lets the first touch in at any distance, since best starts at 0 and no
        // squared distance is below that.
        if (!found || distance < best) {
            nearest = touch.Position;
            best = distance;
            found = true;
        }
    }
    return nearest;
}

} // namespace game
