#include "game/fx/FxTypes.h"

#include "engine/audio/AudioTypes.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "game/fx/CarLighting.h"
#include "game/fx/CarVFX.h"
#include "game/fx/CarSFX.h"
#include "game/fx/DashboardInsideCar.h"
#include "game/fx/VehicleSFX.h"

namespace game {

void RegisterFxTypes() {
    static const bool registered = [] {
        // Vehicle sounds are set up with audio sources next to them.
        engine::RegisterAudioTypes();
        engine::TypeRegistry::RegisterComponent<VehicleSFX>("VehicleSFX");
        // Vehicle effects refer to particle systems and trail renderers.
        engine::RegisterRenderTypes();
        engine::TypeRegistry::RegisterComponent<VehicleVFX>("VehicleVFX");
        engine::TypeRegistry::RegisterComponent<CarVFX>("CarVFX");
        engine::TypeRegistry::RegisterComponent<CarSFX>("CarSFX");
        engine::TypeRegistry::RegisterComponent<CarLighting>("CarLighting");
        engine::TypeRegistry::RegisterComponent<DashboardInsideCar>("DashboardInsideCar");
        return true;
    }();
    (void)registered;
}

} // namespace game
