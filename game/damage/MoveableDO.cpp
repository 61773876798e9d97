/*
 * Shifts a part's local position hit by hit and puts the recorded one back on restore.
 */
#include "game/damage/MoveableDO.h"

#include "engine/core/Transform.h"

namespace game {

void MoveableDO::OnCreate() {
    DamageableObject::OnCreate();
    InitialPos = GetTransform().LocalPosition();
}

void MoveableDO::MoveObject(const engine::Vector3& damageVelocity) {
    engine::Transform& transform = GetTransform();
    // Successive hits add up; nothing here clamps the total.
    transform.SetLocalPosition(transform.LocalPosition() + damageVelocity);
}

void MoveableDO::RestoreObject() {
    DamageableObject::RestoreObject();
    GetTransform().SetLocalPosition(InitialPos);
}

} // namespace game
