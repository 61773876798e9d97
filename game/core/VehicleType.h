#pragma once
// Kind of vehicle or combination. Vocabulary only: no behaviour branches on it.
#include "engine/data/FieldCodec.h"

namespace game {

enum class VehicleType : int {
    None = 0,
    Car = 1,
    CarWithTrailer = 2,
    Truck = 3,
    Trailer = 4,
    TruckWithTrailer = 5,
};

} // namespace game

namespace engine {
// Names as content files write them.
template <>
inline const EnumTable<game::VehicleType> EnumNames<game::VehicleType>{
    {game::VehicleType::None, "None"},
    {game::VehicleType::Car, "Car"},
    {game::VehicleType::CarWithTrailer, "CarWithTrailer"},
    {game::VehicleType::Truck, "Truck"},
    {game::VehicleType::Trailer, "Trailer"},
    {game::VehicleType::TruckWithTrailer, "TruckWithTrailer"},
};
} // namespace engine
