/*
 * Setters for a sphere shape: each stores its value and then calls ShapeChanged(), while a refused
 * radius changes nothing.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

namespace engine {

void SphereCollider::SetCenter(const Vector3& center) {
    _Center = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    if (RefuseValue(rules::Magnitude, radius, "SphereCollider on ", GetObject().Name, "radius")) return;
    _Radius = rules::Magnitude.Normalized(radius);
    ShapeChanged();
}

} // namespace engine
