/*
 * Aims the object at its target in each late update, converting the direction into the parent's
 * space so that the result can be written as a local rotation.
 */
#include "game/camera/LookAtTransform.h"

namespace game {

void LookAtTransform::OnLateUpdate() {
    const engine::Transform* target = TargetTransform.Get();
    if (target == nullptr) return;
    engine::Transform& self = GetTransform();
    const engine::Vector3 toTarget = target->Position() - self.Position();
    const engine::Transform* parent = self.Parent();
    const engine::Vector3 direction =
        (parent != nullptr ? parent->InverseTransformDirection(toTarget) : toTarget) + LocalPositionOffset;
    // The offset is the right-hand factor, so it turns about the axes of the already aimed object.
    self.SetLocalRotation(engine::math::LookRotation(direction, engine::Vector3(0.f, 1.f, 0.f)) *
                          engine::math::Euler(RotationOffset));
}

} // namespace game
