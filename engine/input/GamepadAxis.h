#pragma once
// Analogue controls of a gamepad, in engine conventions: sticks read -1..1 with +x right and
// +y up (pushed away from the player); triggers read 0..1. "Dpad X" and "Dpad Y" read the
// d-pad as -1, 0 or 1 (right and up positive), so it can drive named axes.
//
//   NormalizeRawAxis(axis, raw)   an SDL game controller axis reading (-32768..32767; y
//                                 down-positive) in these conventions.
//   GamepadAxisIndex(axis)        position 0..7 (SDL's order for the first six); -1 for None.
//   GamepadAxisAt(index)          the axis at a position; None outside 0..7.
#include "engine/data/FieldCodec.h"

namespace engine {

enum class GamepadAxis : int {
    None = 0,
    LeftX,
    LeftY,
    RightX,
    RightY,
    LeftTrigger,
    RightTrigger,
    DpadX, // from the d-pad buttons
    DpadY,
};

inline constexpr int GamepadAxisCount = 8;

constexpr int GamepadAxisIndex(GamepadAxis axis) { return static_cast<int>(axis) - 1; }
constexpr GamepadAxis GamepadAxisAt(int index) {
    return index >= 0 && index < GamepadAxisCount ? static_cast<GamepadAxis>(index + 1) : GamepadAxis::None;
}

float NormalizeRawAxis(GamepadAxis axis, int raw);

// Names as content files write them.
template <>
inline const EnumTable<GamepadAxis> EnumNames<GamepadAxis>{
    {GamepadAxis::None, "None"},
    {GamepadAxis::LeftX, "Left X"},
    {GamepadAxis::LeftY, "Left Y"},
    {GamepadAxis::RightX, "Right X"},
    {GamepadAxis::RightY, "Right Y"},
    {GamepadAxis::LeftTrigger, "Left Trigger"},
    {GamepadAxis::RightTrigger, "Right Trigger"},
    {GamepadAxis::DpadX, "Dpad X"},
    {GamepadAxis::DpadY, "Dpad Y"},
};

} // namespace engine
