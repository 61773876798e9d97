#include "engine/physics/CapsuleCollider.h"

#include <cmath>

namespace engine {

void CapsuleCollider::SetCenter(const Vector3& center) {
    _Center = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    _Radius = std::abs(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _Height = std::abs(height);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    _Direction = direction;
    ShapeChanged();
}

} // namespace engine
