/*
 * Registers the engine's ad types and then the game's own asset and components, all inside a
 * function-local static, so that only the first call does the work.
 */
#include "game/ads/AdvertisingTypes.h"

#include "engine/ads/AdsTypes.h"
#include "engine/data/TypeRegistry.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/AdsTimer.h"

namespace game {

void RegisterAdvertisingTypes() {
    static const bool registered = [] {
        engine::RegisterAdsTypes();
        engine::TypeRegistry::RegisterAsset<AdsSettings>("AdsSettings");
        engine::TypeRegistry::RegisterComponent<AdsManager>("AdsManager");
        engine::TypeRegistry::RegisterComponent<AdsTimer>("AdsTimer");
        return true;
    }();
    (void)registered;
}

} // namespace game
