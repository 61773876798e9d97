#pragma once
// A local axis, for designer fields that pick one.
#include "engine/data/FieldCodec.h"

namespace game {

enum class Axis : int {
    X = 0,
    Y = 1,
    Z = 2,
};

} // namespace game

namespace engine {
// Names as content files write them.
template <>
inline const EnumTable<game::Axis> EnumNames<game::Axis>{
    {game::Axis::X, "X"},
    {game::Axis::Y, "Y"},
    {game::Axis::Z, "Z"},
};
} // namespace engine
