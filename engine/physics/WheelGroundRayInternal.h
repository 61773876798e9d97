#pragma once
// The wheel collider's suspension ray, inside the physics module: the nearest solid collider
// on a layer of `mask`, like PhysicsWorld::Raycast with triggers ignored, except that the
// colliders of the wheel's own body are skipped before their shapes are tested. A wheel's ray
// starts inside its own body, whose shape would otherwise be tested (and rejected) on every
// cast at a good share of the cast's cost.
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class BulletWorld;
class Rigidbody;

class WheelGroundRay {
public:
    // Casts from `origin` along the unit `direction` for `length` m. Fills `hit` and returns
    // true when something other than `ignore`'s colliders lies on the ray; a collider the ray
    // starts inside of is not reported.
    static bool Cast(const BulletWorld& world, const Vector3& origin, const Vector3& direction, float length,
                     LayerMask mask, const Rigidbody* ignore, RaycastHit& hit);
};

} // namespace engine
