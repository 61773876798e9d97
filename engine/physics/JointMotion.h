#pragma once
// How a configurable joint treats one of its six axes.
#include "engine/data/FieldCodec.h"

namespace engine {

enum class JointMotion {
    Locked = 0,  // no motion
    Limited = 1, // motion within the axis' limit
    Free = 2,    // unconstrained
};

template <>
inline const EnumTable<JointMotion> EnumNames<JointMotion>{
    {JointMotion::Locked, "Locked"}, {JointMotion::Limited, "Limited"}, {JointMotion::Free, "Free"}};

} // namespace engine
