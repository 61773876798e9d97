#pragma once
// Where the block of a Text's lines sits up and down its rectangle.
#include "engine/data/FieldCodec.h"

namespace engine {

enum class VerticalAlignment {
    Top = 0,
    Middle = 1,
    Bottom = 2,
};

template <>
inline const EnumTable<VerticalAlignment> EnumNames<VerticalAlignment>{
    {VerticalAlignment::Top, "Top"}, {VerticalAlignment::Middle, "Middle"}, {VerticalAlignment::Bottom, "Bottom"}};

} // namespace engine
