#include "engine/physics/SphereCollider.h"

#include <cmath>

namespace engine {

void SphereCollider::SetCenter(const Vector3& center) {
    _Center = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    _Radius = std::abs(radius);
    ShapeChanged();
}

} // namespace engine
