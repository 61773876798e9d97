/*
 * Finds the optional settings asset by its fixed name and, through LoadCheck, tests the timing and
 * share values it was loaded with.
 */
#include "engine/ads/SimulatedAdsConfig.h"

#include <cmath>

#include "engine/data/Resources.h"

namespace engine {

const SimulatedAdsConfig* SimulatedAdsConfig::Find() {
    if (!Resources::Resolve("SimulatedAds")) return nullptr;
    return Resources::Load<SimulatedAdsConfig>("SimulatedAds");
}

void SimulatedAdsConfig::CheckLoaded(LoadCheck& check) {
    check.NonNegative("InitializeSeconds", InitializeSeconds, 0.25f);
    check.NonNegative("LoadSeconds", LoadSeconds, 0.5f);
    // The range test is negated so that NaN, which fails both comparisons, is refused too.
    if (check.Refuse(!(FailShare >= 0.f && FailShare <= 1.f), "FailShare", "must lie in 0..1; using 0")) FailShare = 0;
    check.NonNegative("CloseAfterSeconds", CloseAfterSeconds, 5.f);
    check.Positive("ExpireSeconds", ExpireSeconds, 3600.f);
}

} // namespace engine
