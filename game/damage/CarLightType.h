#pragma once
// Groups of a vehicle's lamps; the car's lighting switches each group together.
#include "engine/data/FieldCodec.h"

namespace game {

enum class CarLightType : int { Main = 0, Brake = 1, TurnLeft = 2, TurnRight = 3, Reverse = 4 };

} // namespace game

template <>
inline const engine::EnumTable<game::CarLightType> engine::EnumNames<game::CarLightType>{
    {game::CarLightType::Main, "Main"},
    {game::CarLightType::Brake, "Brake"},
    {game::CarLightType::TurnLeft, "TurnLeft"},
    {game::CarLightType::TurnRight, "TurnRight"},
    {game::CarLightType::Reverse, "Reverse"}};
