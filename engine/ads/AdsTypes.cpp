/*
 * The function-local static's initialiser runs on the first call only, so repeated calls register
 * nothing twice.
 */
#include "engine/ads/AdsTypes.h"

#include "engine/ads/SimulatedAdsConfig.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

void RegisterAdsTypes() {
    static const bool registered = [] {
        TypeRegistry::RegisterAsset<SimulatedAdsConfig>("SimulatedAdsConfig");
        return true;
    }();
    (void)registered;
}

} // namespace engine
