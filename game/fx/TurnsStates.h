#pragma once
// What the turn-signal lamps of a car do: nothing, blink on one side, or blink on both
// (the hazard lights).
#include <cstdint>

#include "engine/data/FieldCodec.h"

namespace game {

enum class TurnsStates : std::int32_t { Off = 0, Left = 1, Right = 2, Alarm = 3 };

} // namespace game

template <>
inline const engine::EnumTable<game::TurnsStates> engine::EnumNames<game::TurnsStates>{
    {game::TurnsStates::Off, "Off"},
    {game::TurnsStates::Left, "Left"},
    {game::TurnsStates::Right, "Right"},
    {game::TurnsStates::Alarm, "Alarm"}};
