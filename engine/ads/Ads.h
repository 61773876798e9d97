#pragma once
// Where the game finds the ads service: the one a platform installed, else the active
// scene's SimulatedAdsService (made on first use).
#include "engine/ads/AdsService.h"

namespace engine {

class Ads {
public:
    static AdsService& Service();
    // Installs a platform binding (null: back to the simulated service). The caller keeps it
    // alive while installed.
    static void Install(AdsService* service) { _Installed = service; }

private:
    static inline AdsService* _Installed = nullptr;
};

} // namespace engine
