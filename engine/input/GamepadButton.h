#pragma once
// Buttons of a gamepad, laid out like a common console pad. Their positions (0 for A, 3 for
// Y ...) follow SDL's game controller buttons, so the key "Gamepad Button 3" is Y.
//
//   GamepadButtonIndex(button)  position 0..14; -1 for None.
//   GamepadButtonAt(index)      the button at a position; None outside 0..14.
#include "engine/data/FieldCodec.h"

namespace engine {

enum class GamepadButton : int {
    None = 0, // also what an unset or unreadable designer value holds
    A,     // bottom face button
    B,     // right face button
    X,     // left face button
    Y,     // top face button
    Back,
    Guide,
    Start,
    LeftStick, // stick pressed in
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};

inline constexpr int GamepadButtonCount = 15;

constexpr int GamepadButtonIndex(GamepadButton button) { return static_cast<int>(button) - 1; }
constexpr GamepadButton GamepadButtonAt(int index) {
    return index >= 0 && index < GamepadButtonCount ? static_cast<GamepadButton>(index + 1) : GamepadButton::None;
}

// Names as content files write them.
template <>
inline const EnumTable<GamepadButton> EnumNames<GamepadButton>{
    {GamepadButton::None, "None"},
    {GamepadButton::A, "A"},
    {GamepadButton::B, "B"},
    {GamepadButton::X, "X"},
    {GamepadButton::Y, "Y"},
    {GamepadButton::Back, "Back"},
    {GamepadButton::Guide, "Guide"},
    {GamepadButton::Start, "Start"},
    {GamepadButton::LeftStick, "Left Stick"},
    {GamepadButton::RightStick, "Right Stick"},
    {GamepadButton::LeftShoulder, "Left Shoulder"},
    {GamepadButton::RightShoulder, "Right Shoulder"},
    {GamepadButton::DpadUp, "Dpad Up"},
    {GamepadButton::DpadDown, "Dpad Down"},
    {GamepadButton::DpadLeft, "Dpad Left"},
    {GamepadButton::DpadRight, "Dpad Right"},
};
} // namespace engine
