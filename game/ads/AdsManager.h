#pragma once
// The game's side of advertising, on the engine's ads service: at start it configures and
// initialises the service and loads an interstitial; once the service is ready it shows a
// banner at the top of the screen. It keeps an interstitial loaded (again 1 s after each
// showing) and offers rewarded and rewarded-interstitial ads and the service's inspector.
// Scene UI calls its public methods; nothing else does.
//
// Nothing waits for an ad: every result comes later on the main thread and only stores
// the handle it delivers. A failed load keeps nothing (the interstitial held before it was
// destroyed first); showing without a loaded ad does nothing. Rewards grant nothing.
#include <memory>
#include <string>

#include "engine/ads/AdRequest.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/InitializationStatus.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/ads/RewardedAd.h"
#include "engine/ads/RewardedInterstitialAd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ads/AdsSettings.h"

namespace game {

class AdsManager : public engine::Component {
public:
    static constexpr float InterstitialReloadDelay = 1; // s of game time after a showing

    std::shared_ptr<engine::BannerView> bannerView;                        // the current banner
    std::shared_ptr<engine::InterstitialAd> interstitialAd;                // the last loaded interstitial
    std::shared_ptr<engine::RewardedAd> rewardedAd;                        // the last loaded rewarded ad
    std::shared_ptr<engine::RewardedInterstitialAd> rewardedInterstitialAd; // the last loaded one
    std::string BannerKey;          // banner ad unit id
    std::string InterstitialAdsKey; // interstitial ad unit id
    std::string RewardedKey;        // rewarded ad unit id
    engine::Ref<AdsSettings> Settings; // "settings/AdsSettings": the rewarded-interstitial unit and the keyword

    // Configures the service (child-directed treatment unspecified), initialises it with
    // HandleInitCompleteAction and loads an interstitial without waiting for it.
    void OnStart() override;
    // A new request with the configured keyword as its only keyword.
    engine::AdRequest CreateAdRequest() const;
    // Destroys the current banner, then makes and loads a standard banner at the top.
    void RequestBannerAd();
    void DestroyBannerAd();
    // Destroys the held interstitial, then loads one; a loaded ad becomes interstitialAd.
    void RequestAndLoadInterstitialAd();
    // Shows the held interstitial when the service says it can be shown, and loads the next
    // one a second later; otherwise does nothing.
    void ShowInterstitialAd();
    void DestroyInterstitialAd();
    void RequestAndLoadRewardedAd();
    void ShowRewardedAd();
    void RequestAndLoadRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();
    void OpenAdInspector();
    // The service is ready: logs "Initialization complete." and has the banner requested on
    // the main thread at the next update.
    void HandleInitCompleteAction(const engine::InitializationStatus& status);

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("BannerKey", &AdsManager::BannerKey);
        type.Field("InterstitialAdsKey", &AdsManager::InterstitialAdsKey);
        type.Field("RewardedKey", &AdsManager::RewardedKey);
        type.Field("Settings", &AdsManager::Settings);
        type.Method("RequestBannerAd", &AdsManager::RequestBannerAd);
        type.Method("DestroyBannerAd", &AdsManager::DestroyBannerAd);
        type.Method("RequestAndLoadInterstitialAd", &AdsManager::RequestAndLoadInterstitialAd);
        type.Method("ShowInterstitialAd", &AdsManager::ShowInterstitialAd);
        type.Method("DestroyInterstitialAd", &AdsManager::DestroyInterstitialAd);
        type.Method("RequestAndLoadRewardedAd", &AdsManager::RequestAndLoadRewardedAd);
        type.Method("ShowRewardedAd", &AdsManager::ShowRewardedAd);
        type.Method("RequestAndLoadRewardedInterstitialAd", &AdsManager::RequestAndLoadRewardedInterstitialAd);
        type.Method("ShowRewardedInterstitialAd", &AdsManager::ShowRewardedInterstitialAd);
        type.Method("OpenAdInspector", &AdsManager::OpenAdInspector);
    }
};

} // namespace game
