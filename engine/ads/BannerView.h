#pragma once
// A banner ad view made by AdsService::CreateBannerView. It shows once a load succeeded and
// until it is destroyed; a destroyed view loads and shows nothing again.
#include <string>

#include "engine/ads/AdRequest.h"
#include "engine/ads/AdSize.h"
#include "engine/ads/LoadAdError.h"
#include "engine/core/Event.h"

namespace engine {

class BannerView {
public:
    virtual ~BannerView() = default;

    virtual const std::string& UnitId() const = 0;
    virtual AdSize Size() const = 0;
    virtual AdPosition Position() const = 0;
    // Starts loading; the result comes on the main thread through the events below.
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Destroy() = 0;
    virtual bool IsDestroyed() const = 0;

    Event<> OnBannerAdLoaded;
    Event<const LoadAdError&> OnBannerAdLoadFailed;
};

} // namespace engine
