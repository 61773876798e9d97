#pragma once
// What interstitial, rewarded and rewarded-interstitial ads share: a loaded ad that can be
// shown once over the whole screen. Events come on the main thread.
#include <string>

#include "engine/ads/LoadAdError.h"
#include "engine/core/Event.h"

namespace engine {

class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;

    virtual const std::string& UnitId() const = 0;
    // False once shown, destroyed or expired, or while another full-screen ad is up.
    virtual bool CanShowAd() const = 0;
    virtual void Destroy() = 0;
    virtual bool IsDestroyed() const = 0;

    Event<> OnAdFullScreenContentOpened;
    Event<> OnAdFullScreenContentClosed;
    Event<const LoadAdError&> OnAdFullScreenContentFailed; // a show that could not happen
};

} // namespace engine
