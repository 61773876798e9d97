#pragma once
// What the damage controller keeps per damageable part: the largest damage the part was
// dealt since the last application, applied once per physics step.
#include "engine/core/Ref.h"
#include "game/damage/DamageableObject.h"

namespace game {

struct DamageableObjectData {
    engine::Ref<game::DamageableObject> DamageableObject; // reads null once the part is destroyed
    float Damage = 0;                                      // largest collected damage; 0 for none

    explicit DamageableObjectData(game::DamageableObject* part) : DamageableObject(part) {}

    // Keeps the larger of Damage and `damage`.
    void TrySetMaxDamage(float damage) {
        if (damage > Damage) Damage = damage;
    }
    // Deals the collected damage (if any, and if the part still exists) with one SetDamage,
    // then starts collecting from 0 again.
    void ApplyDamage() {
        if (Damage > 0) {
            if (game::DamageableObject* part = DamageableObject.Get()) part->SetDamage(Damage);
        }
        Damage = 0;
    }
};

} // namespace game
