#pragma once
// Which axles a car drives. Vocabulary only: driven wheels are chosen per wheel.
#include "engine/data/FieldCodec.h"

namespace game {

enum class DriveType : int {
    FWD = 0,
    RWD = 1,
    AWD = 2,
};

} // namespace game

namespace engine {
// Names as content files write them.
template <>
inline const EnumTable<game::DriveType> EnumNames<game::DriveType>{
    {game::DriveType::FWD, "FWD"},
    {game::DriveType::RWD, "RWD"},
    {game::DriveType::AWD, "AWD"},
};
} // namespace engine
