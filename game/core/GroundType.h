#pragma once
// Kinds of surface a wheel can stand on; keys of the ground records. Snow and Ice serve the
// snow level's painted terrain.
#include "engine/data/FieldCodec.h"

namespace game {

enum class GroundType : int { Default = 0, Asphalt = 1, Ground = 2, Sand = 3, Gravel = 4, Dirt = 5, Desert = 6, Snow = 7, Ice = 8 };

} // namespace game

template <>
inline const engine::EnumTable<game::GroundType> engine::EnumNames<game::GroundType>{
    {game::GroundType::Default, "Default"}, {game::GroundType::Asphalt, "Asphalt"}, {game::GroundType::Ground, "Ground"},
    {game::GroundType::Sand, "Sand"},       {game::GroundType::Gravel, "Gravel"},   {game::GroundType::Dirt, "Dirt"},
    {game::GroundType::Desert, "Desert"}, {game::GroundType::Snow, "Snow"},     {game::GroundType::Ice, "Ice"}};
