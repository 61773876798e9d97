#pragma once
// A damageable part that hits push by a small offset (the wheel derives from it), and that
// restore puts back where it was created.
#include "engine/core/Math.h"
#include "game/damage/DamageableObject.h"

namespace game {

class MoveableDO : public DamageableObject {
public:
    engine::Vector3 InitialPos{0.0f}; // local position at creation

    // The base creation step, then InitialPos = the current local position.
    void OnCreate() override;
    // Adds `damageVelocity` (already in the part's local axes and scaled by the hit) to the
    // local position.
    virtual void MoveObject(const engine::Vector3& damageVelocity);
    // The base restore, then the local position back to InitialPos.
    void RestoreObject() override;
};

} // namespace game
