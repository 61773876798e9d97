#pragma once
// A full-screen ad shown between moments of play.
#include "engine/ads/FullScreenAd.h"

namespace engine {

class InterstitialAd : public FullScreenAd {
public:
    // Shows it when CanShowAd(); otherwise raises OnAdFullScreenContentFailed.
    virtual void Show() = 0;
};

} // namespace engine
