#pragma once
// A full-screen ad shown between moments of play that grants a reward when watched, without
// the player asking for it first.
#include <functional>

#include "engine/ads/AdReward.h"
#include "engine/ads/FullScreenAd.h"

namespace engine {

class RewardedInterstitialAd : public FullScreenAd {
public:
    using RewardCallback = std::function<void(const AdReward&)>;
    // As RewardedAd::Show.
    virtual void Show(RewardCallback onReward) = 0;
};

} // namespace engine
