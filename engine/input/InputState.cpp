/*
 * Collects device changes as they arrive and turns them into a snapshot once per frame. The
 * event-time setters write to live or pending fields, BeginFrame moves those into the frame's
 * fields, and the key, button and axis queries read the result. Named axes and buttons are worked
 * out last, from keys, the first connected pad, the mouse and named holds. Their arrays share
 * indices with the lists in the map, so SetMap must rebuild them together with it.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::size_t KeyIndex(KeyCode key) { return static_cast<std::size_t>(static_cast<int>(key)); }

float LargestMagnitude(float a, float b, float c) {
    float best = a;
    if (std::fabs(b) > std::fabs(best)) best = b;
    if (std::fabs(c) > std::fabs(best)) best = c;
    return best;
}

// Rescales what lies beyond the dead zone so the output starts at 0 instead of jumping: with a
// dead zone of 0.25, -0.625 gives (0.625 - 0.25) / 0.75 = 0.5, and copysign makes it -0.5. A full
// deflection still reaches 1.
float ApplyDeadZone(float value, float deadZone) {
    const float magnitude = std::fabs(value);
    if (magnitude <= deadZone) return 0;
    return std::copysign(std::min((magnitude - deadZone) / (1 - deadZone), 1.f), value);
}

} // namespace

InputState& InputState::Get() {
    static InputState state;
    return state;
}

void InputState::Reset() { *this = InputState(); }

// Names resolve to indices into these arrays, so each gets the size of the new map's list. Every
// button restarts as up, so one whose key is held across the swap reads as newly pressed after the
// next BeginFrame.
void InputState::SetMap(InputMap map) {
    _Map = std::move(map);
    _Axes.assign(_Map.Axes.size(), AxisValue{});
    _Buttons.assign(_Map.Buttons.size(), 0);
    _ButtonsBefore.assign(_Map.Buttons.size(), 0);
    _HeldButtons.Resize(_Map.Buttons.size());
    // A name missing from the new map is reported afresh.
    _ReportedAxes.clear();
    _ReportedButtons.clear();
}

void InputState::SetKey(KeyCode key, bool down) {
    // Gamepad keys follow the pad itself.
    if (key == KeyCode::None || GamepadButtonOf(key) != GamepadButton::None) return;
    _Keys.Set(KeyIndex(key), down);
}

void InputState::SetMouseButton(MouseButton button, bool down) {
    _MouseButtons.Set(static_cast<std::size_t>(static_cast<int>(button)), down);
}

// Positions replace each other while deltas add up until BeginFrame: moves of (3, 0) and (2, 0)
// within one frame give a delta of (5, 0).
void InputState::MoveMouse(Vector2 position, Vector2 delta) {
    _LiveMousePosition = position;
    _PendingMouseDelta += delta;
}

void InputState::ScrollMouse(Vector2 steps) { _PendingScroll += steps; }

void InputState::AddGamepad(int deviceId, std::string name) {
    if (FindGamepad(deviceId) != nullptr) return;
    _Gamepads.emplace_back(deviceId, std::move(name));
}

// Erasing keeps the order of the rest, so when the first pad goes the next one becomes player 1.
void InputState::RemoveGamepad(int deviceId) {
    std::erase_if(_Gamepads, [deviceId](const Gamepad& pad) { return pad.DeviceId == deviceId; });
}

// The pointer is into _Gamepads, so adding or removing a pad can invalidate it; use it at once.
Gamepad* InputState::FindGamepad(int deviceId) {
    for (Gamepad& pad : _Gamepads) {
        if (pad.DeviceId == deviceId) return &pad;
    }
    return nullptr;
}

void InputState::ReleaseAll() {
    _Keys.ReleaseAll();
    _MouseButtons.ReleaseAll();
    _Touches.CancelAll();
    for (Gamepad& pad : _Gamepads) {
        for (int button = 0; button < GamepadButtonCount; ++button) pad.SetButton(GamepadButtonAt(button), false);
    }
}

bool InputState::HoldButton(std::string_view name, bool down) {
    const int index = _Map.FindButton(name);
    if (index < 0) return false;
    _HeldButtons.Set(static_cast<std::size_t>(index), down);
    return true;
}

// An empty value ends the hold. Value and Raw follow at the next UpdateAxes.
bool InputState::HoldAxis(std::string_view name, std::optional<float> value) {
    const int index = _Map.FindAxis(name);
    if (index < 0) return false;
    _Axes[static_cast<std::size_t>(index)].Held = value;
    return true;
}

// The order matters: UpdateButtons and UpdateAxes read the flipped keys, pads and mouse deltas, so
// they come last, and the pad keys are taken only after the pads have flipped.
void InputState::BeginFrame(float unscaledDeltaTime) {
    _Keys.Flip();
    std::fill(_ClaimedKeys.begin(), _ClaimedKeys.end(), std::uint8_t{0});
    _MouseButtons.Flip();
    _MousePosition = _LiveMousePosition;
    _MouseDelta = _PendingMouseDelta;
    _MouseScroll = _PendingScroll;
    _PendingMouseDelta = {0, 0};
    _PendingScroll = {0, 0};
    _Touches.Flip();
    for (Gamepad& pad : _Gamepads) pad.Flip();

    _PadKeysBefore = _PadKeys;
    for (int button = 0; button < GamepadButtonCount; ++button) {
        _PadKeys[static_cast<std::size_t>(button)] = PadHeld(GamepadButtonAt(button));
    }

    _HeldButtons.Flip();
    UpdateButtons();
    UpdateAxes(std::max(unscaledDeltaTime, 0.f));
}

bool InputState::PadHeld(GamepadButton button) const {
    return button != GamepadButton::None && !_Gamepads.empty() && _Gamepads.front().Held(button);
}

// All sources of a button are merged before presses are detected, so letting go of one key while
// another holds the same button gives neither ButtonUp nor a second ButtonDown.
void InputState::UpdateButtons() {
    _ButtonsBefore = _Buttons;
    for (std::size_t i = 0; i < _Map.Buttons.size(); ++i) {
        const ButtonConfig& config = _Map.Buttons[i];
        bool held = _HeldButtons.Held(i);
        for (KeyCode key : config.Keys) held = held || KeyHeld(key);
        for (GamepadButton button : config.GamepadButtons) held = held || PadHeld(button);
        _Buttons[i] = held;
    }
}

void InputState::UpdateAxes(float deltaTime) {
    const Gamepad* player = _Gamepads.empty() ? nullptr : &_Gamepads.front();
    for (std::size_t i = 0; i < _Map.Axes.size(); ++i) {
        const AxisConfig& config = _Map.Axes[i];
        AxisValue& axis = _Axes[i];
        if (axis.Held) {
            axis.Value = axis.Raw = *axis.Held;
            // On release the keys' smoothing carries on from the held value.
            axis.Smoothed = std::clamp(*axis.Held, -1.f, 1.f);
            continue;
        }
        const bool positive = KeyHeld(config.PositiveKey) || KeyHeld(config.AltPositiveKey) || PadHeld(config.PositiveGamepadButton);
        const bool negative = KeyHeld(config.NegativeKey) || KeyHeld(config.AltNegativeKey) || PadHeld(config.NegativeGamepadButton);
        const float target = (positive ? 1.f : 0.f) - (negative ? 1.f : 0.f);
        // With Snap, reversing starts from the centre: at 0.6 with target -1 the product is
        // negative, so Smoothed drops to 0 before moving.
        if (config.Snap && target * axis.Smoothed < 0) axis.Smoothed = 0;
        const float rate = target != 0 ? config.Sensitivity : config.Gravity;
        // An infinite rate jumps straight to the target; multiplied by a zero deltaTime it would
        // give NaN. Otherwise a Sensitivity of 3 over 0.02 s moves Smoothed by at most 0.06.
        axis.Smoothed = std::isinf(rate) ? target : math::MoveTowards(axis.Smoothed, target, rate * deltaTime);

        float pad = 0;
        if (player != nullptr && config.GamepadAxis != GamepadAxis::None) {
            pad = ApplyDeadZone(player->Axis(config.GamepadAxis), config.DeadZone);
            if (config.Invert) pad = -pad;
        }
        // Mouse movement is already an amount per frame, so it is scaled by Sensitivity but not by
        // deltaTime, and it may exceed 1.
        float mouse = 0;
        switch (config.MouseAxis) {
        case MouseAxis::X: mouse = _MouseDelta.x * config.Sensitivity; break;
        case MouseAxis::Y: mouse = _MouseDelta.y * config.Sensitivity; break;
        case MouseAxis::Wheel: mouse = _MouseScroll.y * config.Sensitivity; break;
        case MouseAxis::None: break;
        }
        axis.Value = LargestMagnitude(axis.Smoothed, pad, mouse);
        axis.Raw = LargestMagnitude(target, pad, mouse);
    }
}

bool InputState::KeyHeld(KeyCode key) const {
    if (const int pad = GamepadButtonIndex(GamepadButtonOf(key)); pad >= 0) return _PadKeys[static_cast<std::size_t>(pad)];
    return _Keys.Held(KeyIndex(key));
}

bool InputState::KeyDown(KeyCode key) const {
    if (const int pad = GamepadButtonIndex(GamepadButtonOf(key)); pad >= 0) {
        return _PadKeys[static_cast<std::size_t>(pad)] && !_PadKeysBefore[static_cast<std::size_t>(pad)];
    }
    return _Keys.Down(KeyIndex(key));
}

bool InputState::KeyUp(KeyCode key) const {
    if (const int pad = GamepadButtonIndex(GamepadButtonOf(key)); pad >= 0) {
        return !_PadKeys[static_cast<std::size_t>(pad)] && _PadKeysBefore[static_cast<std::size_t>(pad)];
    }
    return _Keys.Up(KeyIndex(key));
}

// Only the first caller in a frame gets true for a press; KeyDown itself stays true for everyone.
// BeginFrame clears the marks.
bool InputState::ClaimKeyDown(KeyCode key) {
    const std::size_t index = static_cast<std::size_t>(static_cast<int>(key));
    if (!KeyDown(key) || index >= _ClaimedKeys.size() || _ClaimedKeys[index] != 0) return false;
    _ClaimedKeys[index] = 1;
    return true;
}

bool InputState::KeyDownClaimed(KeyCode key) const {
    const std::size_t index = static_cast<std::size_t>(static_cast<int>(key));
    return index < _ClaimedKeys.size() && _ClaimedKeys[index] != 0;
}

// The insert runs only for a missing name and reports true only the first time, which keeps a
// lookup repeated each frame from flooding the log.
int InputState::AxisIndex(std::string_view name) {
    const int index = _Map.FindAxis(name);
    if (index < 0 && _ReportedAxes.insert(std::string(name)).second) {
        Log::Error("Input axis '" + std::string(name) + "' is not defined in the input map");
    }
    return index;
}

int InputState::ButtonIndex(std::string_view name) {
    const int index = _Map.FindButton(name);
    if (index < 0 && _ReportedButtons.insert(std::string(name)).second) {
        Log::Error("Input button '" + std::string(name) + "' is not defined in the input map");
    }
    return index;
}

float InputState::Axis(std::string_view name) {
    const int index = AxisIndex(name);
    return index < 0 ? 0.f : _Axes[static_cast<std::size_t>(index)].Value;
}

float InputState::AxisRaw(std::string_view name) {
    const int index = AxisIndex(name);
    return index < 0 ? 0.f : _Axes[static_cast<std::size_t>(index)].Raw;
}

bool InputState::ButtonHeld(std::string_view name) {
    const int index = ButtonIndex(name);
    return index >= 0 && _Buttons[static_cast<std::size_t>(index)];
}

bool InputState::ButtonDown(std::string_view name) {
    const int index = ButtonIndex(name);
    return index >= 0 && _Buttons[static_cast<std::size_t>(index)] && !_ButtonsBefore[static_cast<std::size_t>(index)];
}

bool InputState::ButtonUp(std::string_view name) {
    const int index = ButtonIndex(name);
    return index >= 0 && !_Buttons[static_cast<std::size_t>(index)] && _ButtonsBefore[static_cast<std::size_t>(index)];
}

} // namespace engine
