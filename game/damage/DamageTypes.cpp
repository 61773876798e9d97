#include "game/damage/DamageTypes.h"

#include "engine/data/TypeRegistry.h"
#include "game/damage/DamageableObject.h"
#include "game/damage/MoveableDO.h"

namespace game {

void RegisterDamageTypes() {
    static const bool registered = [] {
        engine::TypeRegistry::RegisterComponent<DamageableObject>("DamageableObject");
        engine::TypeRegistry::RegisterComponent<MoveableDO>("MoveableDO");
        return true;
    }();
    (void)registered;
}

} // namespace game
