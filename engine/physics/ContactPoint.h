#pragma once
// One point of contact between two colliders, as seen by the component that receives it.
#include "engine/core/Math.h"

namespace engine {

struct ContactPoint {
    Vector3 Point{0.f};  // world position, midway between the two surfaces (m)
    Vector3 Normal{0.f}; // unit world normal, pointing from the other collider into this one
    float Separation = 0; // distance between the surfaces; negative while they overlap (m)
};

} // namespace engine
