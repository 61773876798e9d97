#include "game/player/PlayerTypes.h"

#include "engine/data/TypeRegistry.h"
#include "game/player/ScriptedCarControl.h"

namespace game {

void RegisterPlayerTypes() {
    static const bool registered = [] {
        engine::TypeRegistry::RegisterComponent<ScriptedCarControl>("ScriptedCarControl");
        return true;
    }();
    (void)registered;
}

} // namespace game
