/*
 * Sends every ad request through the engine's ads service and stores what comes back in the
 * manager's handles. Banners are created directly and held at once, while the other formats arrive
 * through callbacks built by Keep. The start sequence runs from OnStart through
 * HandleInitCompleteAction to RequestBannerAd, and the first interstitial load does not wait for
 * it.
 */
#include "game/ads/AdsManager.h"

#include "engine/ads/Ads.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace game {
namespace {

// Results may arrive after the manager is gone (a scene load): they then store nothing.
using Self = engine::Ref<AdsManager>;

// A load callback that keeps a delivered ad in `slot` of the manager; a failure keeps nothing.
template <class Ad>
engine::AdsService::LoadCallback<Ad> Keep(AdsManager* manager, std::shared_ptr<Ad> AdsManager::*slot) {
    // The pointer to member lets one template serve three ad formats, with the ad type deduced
    // from the slot. The callback holds a Ref rather than the raw pointer, because it may run
    // after the manager has been destroyed.
    return [self = Self(manager), slot](std::shared_ptr<Ad> ad, const engine::LoadAdError*) {
        if (AdsManager* owner = self.Get(); owner != nullptr && ad) owner->*slot = std::move(ad);
    };
}

} // namespace

void AdsManager::OnStart() {
    engine::AdsService& service = engine::Ads::Service();
    // Set before Initialize and the first load, so that both come after the configuration.
    service.SetRequestConfiguration({engine::TagForChildDirectedTreatment::Unspecified});
    if (!Settings) engine::Log::Error("[AdsManager] " + GetObject().Name + " has no Settings: requests carry no keyword");
    service.Initialize([self = Self(this)](const engine::InitializationStatus& status) {
        if (AdsManager* manager = self.Get()) manager->HandleInitCompleteAction(status);
    });
    RequestAndLoadInterstitialAd();
}

void AdsManager::HandleInitCompleteAction(const engine::InitializationStatus&) {
    engine::Log::Info("Initialization complete.");
    // The work is queued, so the manager can disappear in between; a fresh Ref is captured and
    // tested again when the task runs.
    engine::Ads::Service().RunOnMainThread([self = Self(this)] {
        if (AdsManager* manager = self.Get()) manager->RequestBannerAd();
    });
}

engine::AdRequest AdsManager::CreateAdRequest() const {
    engine::AdRequest request;
    if (Settings && !Settings->Keyword.empty()) request.Keywords.push_back(Settings->Keyword);
    return request;
}

void AdsManager::RequestBannerAd() {
    // The old banner is destroyed before its handle is overwritten, since afterwards this class
    // could no longer reach it.
    if (bannerView) bannerView->Destroy();
    bannerView = engine::Ads::Service().CreateBannerView(BannerKey, engine::AdSize::Banner(), engine::AdPosition::Top);
    bannerView->LoadAd(CreateAdRequest());
}

void AdsManager::DestroyBannerAd() {
    if (bannerView) bannerView->Destroy();
}

// The field keeps the destroyed ad until a successful load replaces it, which is why
// ShowInterstitialAd asks CanShowAd as well as testing for null.
void AdsManager::RequestAndLoadInterstitialAd() {
    if (interstitialAd) interstitialAd->Destroy();
    engine::Ads::Service().LoadInterstitialAd(InterstitialAdsKey, CreateAdRequest(), Keep(this, &AdsManager::interstitialAd));
}

void AdsManager::ShowInterstitialAd() {
    if (!interstitialAd || !interstitialAd->CanShowAd()) return;
    interstitialAd->Show();
    // The method is named by a string, so a rename must change this literal and the one in Reflect
    // together.
    Invoke("RequestAndLoadInterstitialAd", InterstitialReloadDelay);
}

void AdsManager::DestroyInterstitialAd() {
    if (interstitialAd) interstitialAd->Destroy();
}

// Unlike the interstitial, the held ad is not destroyed first: it stays in place until a new one
// arrives, and also when the load fails.
void AdsManager::RequestAndLoadRewardedAd() {
    engine::Ads::Service().LoadRewardedAd(RewardedKey, CreateAdRequest(), Keep(this, &AdsManager::rewardedAd));
}

void AdsManager::ShowRewardedAd() {
    if (rewardedAd) rewardedAd->Show([](const engine::AdReward&) {});
}

void AdsManager::RequestAndLoadRewardedInterstitialAd() {
    // This unit id comes from the settings asset, not from a field of the manager; without
    // Settings it is empty.
    const std::string unit = Settings ? Settings->RewardedInterstitialKey : std::string();
    engine::Ads::Service().LoadRewardedInterstitialAd(unit, CreateAdRequest(), Keep(this, &AdsManager::rewardedInterstitialAd));
}

void AdsManager::ShowRewardedInterstitialAd() {
    if (rewardedInterstitialAd) rewardedInterstitialAd->Show([](const engine::AdReward&) {});
}

void AdsManager::OpenAdInspector() {
    engine::Ads::Service().OpenAdInspector([](const engine::LoadAdError*) {});
}

} // namespace game
