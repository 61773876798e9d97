#include "engine/physics/BoxCollider.h"

namespace engine {

void BoxCollider::SetCenter(const Vector3& center) {
    _Center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    _Size = glm::abs(size);
    ShapeChanged();
}

} // namespace engine
