#pragma once
// Unit of every speed shown to the player: kilometres or miles per hour.
#include "engine/data/FieldCodec.h"

namespace game {

enum class MeasurementSystem : int {
    KM = 0,
    Mile = 1,
};

} // namespace game

namespace engine {
// Names as content files write them.
template <>
inline const EnumTable<game::MeasurementSystem> EnumNames<game::MeasurementSystem>{
    {game::MeasurementSystem::KM, "KM"},
    {game::MeasurementSystem::Mile, "Mile"},
};
} // namespace engine
