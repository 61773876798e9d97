#include "game/fx/FxTypes.h"

#include "engine/audio/AudioTypes.h"
#include "engine/data/TypeRegistry.h"
#include "game/fx/VehicleSFX.h"

namespace game {

void RegisterFxTypes() {
    static const bool registered = [] {
        // Vehicle sounds are set up with audio sources next to them.
        engine::RegisterAudioTypes();
        engine::TypeRegistry::RegisterComponent<VehicleSFX>("VehicleSFX");
        return true;
    }();
    (void)registered;
}

} // namespace game
