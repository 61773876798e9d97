#pragma once
// How an Image covers its rectangle.
#include "engine/data/FieldCodec.h"

namespace engine {

enum class ImageType {
    Simple = 0, // the whole rectangle
    Filled = 1, // the share FillAmount of it, cut as FillMethod says
};

template <>
inline const EnumTable<ImageType> EnumNames<ImageType>{{ImageType::Simple, "Simple"}, {ImageType::Filled, "Filled"}};

} // namespace engine
