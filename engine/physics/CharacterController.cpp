/*
 * Keeps the character's capsule fields, rebuilding the shape after a change, and hands movement to
 * the physics world, keeping its result for later queries.
 */
#include "engine/physics/CharacterController.h"

#include <cmath>

#include "engine/physics/BulletWorldInternal.h"

namespace engine {

void CharacterController::SetRadius(float radius) {
    if (RefuseValue(rules::Magnitude, radius, "CharacterController on ", GetObject().Name, "radius")) return;
    _Radius = rules::Magnitude.Normalized(radius);
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    if (RefuseValue(rules::Magnitude, height, "CharacterController on ", GetObject().Name, "height")) return;
    _Height = rules::Magnitude.Normalized(height);
    ShapeChanged();
}

void CharacterController::SetCenter(const Vector3& center) {
    _Center = center;
    ShapeChanged();
}

std::uint32_t CharacterController::Move(const Vector3& displacement) {
    // World() is null here. The early return keeps the flags and motion of the last real Move, so
    // IsGrounded may still be true.
    if (!IsInWorld()) return None;
    Vector3 travelled(0.f);
    _LastFlags = World()->MoveCharacter(*this, displacement, travelled);
    _LastMotion = travelled;
    return _LastFlags;
}

} // namespace engine
