#pragma once
// How a filled Image cuts its rectangle. FillOrigin picks where the fill starts:
//   Horizontal  0 left, 1 right
//   Vertical    0 bottom, 1 top
//   Radial360   0 bottom, 1 right, 2 top, 3 left (the middle of that edge), sweeping about
//               the centre clockwise or counter-clockwise
#include "engine/data/FieldCodec.h"

namespace engine {

enum class FillMethod {
    Horizontal = 0,
    Vertical = 1,
    Radial360 = 2,
};

template <>
inline const EnumTable<FillMethod> EnumNames<FillMethod>{
    {FillMethod::Horizontal, "Horizontal"}, {FillMethod::Vertical, "Vertical"}, {FillMethod::Radial360, "Radial360"}};

} // namespace engine
