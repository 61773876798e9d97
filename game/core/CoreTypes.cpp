#include "game/core/CoreTypes.h"

#include "engine/data/TypeRegistry.h"
#include "game/core/GameSettings.h"
#include "game/core/LayerSettings.h"
#include "game/core/ResourcesSettings.h"
#include "game/core/Settings.h"

namespace game {

void RegisterCoreTypes() {
    static const bool registered = [] {
        engine::TypeRegistry::RegisterAsset<Settings>("Settings");
        engine::TypeRegistry::RegisterAsset<GameSettings>("GameSettings");
        engine::TypeRegistry::RegisterAsset<ResourcesSettings>("ResourcesSettings");
        engine::TypeRegistry::RegisterAsset<LayerSettings>("LayerSettings");
        return true;
    }();
    (void)registered;
}

} // namespace game
