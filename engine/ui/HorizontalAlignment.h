#pragma once
// Where each line of a Text sits across its rectangle.
#include "engine/data/FieldCodec.h"

namespace engine {

enum class HorizontalAlignment {
    Left = 0,
    Center = 1,
    Right = 2,
};

template <>
inline const EnumTable<HorizontalAlignment> EnumNames<HorizontalAlignment>{{HorizontalAlignment::Left, "Left"},
                                                                           {HorizontalAlignment::Center, "Center"},
                                                                           {HorizontalAlignment::Right, "Right"}};

} // namespace engine
