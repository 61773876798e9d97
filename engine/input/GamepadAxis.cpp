#include "engine/input/GamepadAxis.h"

#include <algorithm>

namespace engine {

float NormalizeRawAxis(GamepadAxis axis, int raw) {
    // SDL's range is lopsided (-32768..32767); both ends must reach exactly 1.
    const float value = std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f);
    switch (axis) {
    case GamepadAxis::LeftY:
    case GamepadAxis::RightY: return -value;
    case GamepadAxis::LeftTrigger:
    case GamepadAxis::RightTrigger: return std::max(value, 0.f);
    default: return value;
    }
}

} // namespace engine
