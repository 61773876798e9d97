/*
 * Resolves the service on every call, so Install or a scene change shows at the next.
 */
#include "engine/ads/Ads.h"

#include "engine/ads/SimulatedAdsService.h"
#include "engine/core/Runtime.h"

namespace engine {

AdsService& Ads::Service() {
    if (_Installed != nullptr) return *_Installed;
    return Runtime::Get().ActiveScene().Service<SimulatedAdsService>();
}

} // namespace engine
