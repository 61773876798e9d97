/*
 * Ties six damage component classes to the names the type registry knows them by, in one pass on
 * the first call.
 */
#include "game/damage/DamageTypes.h"

#include "engine/data/TypeRegistry.h"
#include "game/damage/DamageableObject.h"
#include "game/damage/DetachableObject.h"
#include "game/damage/GlassDO.h"
#include "game/damage/LightObject.h"
#include "game/damage/MoveableDO.h"
#include "game/damage/VehicleDamageController.h"

namespace game {

void RegisterDamageTypes() {
    // The initialiser of a function-local static runs once, even when first calls overlap, so no
    // name is registered twice from here.
    static const bool registered = [] {
        engine::TypeRegistry::RegisterComponent<DamageableObject>("DamageableObject");
        engine::TypeRegistry::RegisterComponent<MoveableDO>("MoveableDO");
        engine::TypeRegistry::RegisterComponent<GlassDO>("GlassDO");
        engine::TypeRegistry::RegisterComponent<LightObject>("LightObject");
        engine::TypeRegistry::RegisterComponent<DetachableObject>("DetachableObject");
        engine::TypeRegistry::RegisterComponent<VehicleDamageController>("VehicleDamageController");
        return true;
    }();
    (void)registered;
}

} // namespace game
