#pragma once
// Device queries the player's components share, in one place so that platform differences
// (touch or mouse, accelerometer) stay out of them.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace game {

class InputHelper {
public:
    static bool InputSupportSplitScreen() { return false; }
    static bool EscapeWasPresed();
    // No named gamepad list: the names are cleared and 0 returned.
    static int GetGamepadNames(std::vector<std::string>& names);
    // The accelerometer is always readable; these exist for callers that switch it.
    static void EnableAccelerometer() {}
    static void DisableAccelerometer() {}
    // The device's acceleration, or zero without an accelerometer.
    static engine::Vector3 GetAccelerometerData();
    // Phones: the touch nearest to `position` (the lower index on a tie), (0, 0) without
    // touches; elsewhere the mouse position.
    static engine::Vector2 GetNearestTouchPosition(const engine::Vector2& position);
};

} // namespace game
