#pragma once
// One hit of a ray or sphere cast.
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;

struct RaycastHit {
    engine::Collider* Collider = nullptr;   // never null in a reported hit
    engine::Rigidbody* Rigidbody = nullptr; // the body the collider moves with; null for static colliders
    Vector3 Point{0.f};                     // world point on the collider's surface (m)
    Vector3 Normal{0.f};                    // world surface normal at Point, unit length, facing the ray
    float Distance = 0;                     // from the origin along the direction (m)
};

} // namespace engine
