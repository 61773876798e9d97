/*
 * Stores a box's centre and size, turning down sizes the rule refuses, and announces accepted
 * changes through ShapeChanged.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

void BoxCollider::SetCenter(const Vector3& center) {
    _Center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    if (RefuseValue(rules::MagnitudeVector, size, "BoxCollider on ", GetObject().Name, "size")) return;
    _Size = rules::MagnitudeVector.Normalized(size);
    ShapeChanged();
}

} // namespace engine
