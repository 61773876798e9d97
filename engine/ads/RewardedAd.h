#pragma once
// A full-screen ad the player chooses to watch for a reward.
#include <functional>

#include "engine/ads/AdReward.h"
#include "engine/ads/FullScreenAd.h"

namespace engine {

class RewardedAd : public FullScreenAd {
public:
    using RewardCallback = std::function<void(const AdReward&)>;
    // Shows it when CanShowAd(); `onReward` runs on the main thread once it was watched to
    // the end. Otherwise raises OnAdFullScreenContentFailed.
    virtual void Show(RewardCallback onReward) = 0;
};

} // namespace engine
