#pragma once
// One contact of a collision as the damage controller queues it.
#include "engine/core/Math.h"

namespace game {

struct DamageData {
    engine::Vector3 DamagePoint{0.f};   // world position of the contact
    engine::Vector3 DamageForce{0.f};   // world force of the hit, not yet capped; points into the vehicle
    engine::Vector3 SurfaceNormal{0.f}; // world contact normal
    float MassFactor = 1;               // below 1 when the other body is much lighter
    float DamageMultiplier = 1;         // this contact's share of the collision: 1 / contacts taken
};

} // namespace game
