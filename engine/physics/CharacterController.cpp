#include "engine/physics/CharacterController.h"

#include <cmath>

#include "engine/physics/BulletWorldInternal.h"

namespace engine {

void CharacterController::SetRadius(float radius) {
    _Radius = std::abs(radius);
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    _Height = std::abs(height);
    ShapeChanged();
}

void CharacterController::SetCenter(const Vector3& center) {
    _Center = center;
    ShapeChanged();
}

std::uint32_t CharacterController::Move(const Vector3& displacement) {
    if (!IsInWorld()) return None;
    Vector3 travelled(0.f);
    _LastFlags = World()->MoveCharacter(*this, displacement, travelled);
    _LastMotion = travelled;
    return _LastFlags;
}

} // namespace engine
