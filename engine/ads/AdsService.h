#pragma once
// The operations the game asks of a mobile ads network, and nothing more. A phone build
// binds them to a real network's library; SimulatedAdsService stands in everywhere else.
//
// Threads: every call is made on the main thread, except RunOnMainThread, which any thread
// may call. Every callback and event reaches the game on the main thread, at the start of
// a frame (before the update hooks), never inside the call that asked for it; a slow or
// failing network only delays or withholds callbacks, it never blocks the caller.
//
// Handles: ads are shared handles the game keeps as long as it likes; a handle outliving
// its service answers as destroyed.
#include <functional>
#include <memory>
#include <string>

#include "engine/ads/AdRequest.h"
#include "engine/ads/AdSize.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/InitializationStatus.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/ads/LoadAdError.h"
#include "engine/ads/RequestConfiguration.h"
#include "engine/ads/RewardedAd.h"
#include "engine/ads/RewardedInterstitialAd.h"

namespace engine {

class AdsService {
public:
    template <class Ad>
    using LoadCallback = std::function<void(std::shared_ptr<Ad> ad, const LoadAdError* error)>; // one is null

    virtual ~AdsService() = default;

    // Applies to every request made afterwards.
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual const RequestConfiguration& GetRequestConfiguration() const = 0;
    // Starts the service; `onComplete` runs once it is ready (or could not get ready).
    virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    // Runs `action` on the main thread at the start of the next frame; safe from any thread.
    virtual void RunOnMainThread(std::function<void()> action) = 0;

    // A banner view for `unitId`; it loads when asked (BannerView::LoadAd).
    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size, AdPosition position) = 0;
    virtual void LoadInterstitialAd(const std::string& unitId, const AdRequest& request,
                                    LoadCallback<InterstitialAd> onLoaded) = 0;
    virtual void LoadRewardedAd(const std::string& unitId, const AdRequest& request, LoadCallback<RewardedAd> onLoaded) = 0;
    virtual void LoadRewardedInterstitialAd(const std::string& unitId, const AdRequest& request,
                                            LoadCallback<RewardedInterstitialAd> onLoaded) = 0;
    // Opens the network's inspector of ad units and requests; `onClosed` runs when it closes
    // (with an error when it could not open).
    virtual void OpenAdInspector(std::function<void(const LoadAdError* error)> onClosed) = 0;
};

} // namespace engine
