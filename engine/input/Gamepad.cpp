/*
 * Collects raw pad input between frames and publishes it as a per-frame snapshot on Flip, deriving
 * the D-pad axes from the held buttons.
 */
#include "engine/input/Gamepad.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Gamepad::SetButton(GamepadButton button, bool down) {
    if (button == GamepadButton::None) return;
    _Buttons.Set(Index(button), down);
}

void Gamepad::SetAxis(GamepadAxis axis, float value) {
    if (axis == GamepadAxis::None || axis == GamepadAxis::DpadX || axis == GamepadAxis::DpadY) return;
    // A NaN would pass through clamp unchanged; returning here keeps the axis at its last finite
    // value.
    if (!std::isfinite(value)) return;
    const float low = (axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger) ? 0.f : -1.f;
    _LiveAxes[static_cast<std::size_t>(GamepadAxisIndex(axis))] = std::clamp(value, low, 1.f);
}

void Gamepad::Flip() {
    // Buttons flip first because the D-pad axes below read this frame's Held.
    _Buttons.Flip();
    _Axes = _LiveAxes;
    const auto pressed = [this](GamepadButton button) { return Held(button) ? 1.f : 0.f; };
    // Opposite directions held together cancel: 1 - 1 = 0.
    _Axes[static_cast<std::size_t>(GamepadAxisIndex(GamepadAxis::DpadX))] = pressed(GamepadButton::DpadRight) - pressed(GamepadButton::DpadLeft);
    _Axes[static_cast<std::size_t>(GamepadAxisIndex(GamepadAxis::DpadY))] = pressed(GamepadButton::DpadUp) - pressed(GamepadButton::DpadDown);
}

float Gamepad::Axis(GamepadAxis axis) const {
    if (axis == GamepadAxis::None) return 0;
    return _Axes[static_cast<std::size_t>(GamepadAxisIndex(axis))];
}

} // namespace engine
