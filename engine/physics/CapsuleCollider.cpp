/*
 * Stores the capsule's shape fields and has ShapeChanged rebuild the shape at once if the collider
 * is in the world. A radius or height that RefuseValue turns down leaves both the field and the
 * shape as they were.
 */
#include "engine/physics/CapsuleCollider.h"

#include <cmath>

namespace engine {

void CapsuleCollider::SetCenter(const Vector3& center) {
    _Center = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    if (RefuseValue(rules::Magnitude, radius, "CapsuleCollider on ", GetObject().Name, "radius")) return;
    _Radius = rules::Magnitude.Normalized(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (RefuseValue(rules::Magnitude, height, "CapsuleCollider on ", GetObject().Name, "height")) return;
    _Height = rules::Magnitude.Normalized(height);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    _Direction = direction;
    ShapeChanged();
}

} // namespace engine
