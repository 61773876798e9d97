#include "game/ads/AdsManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "tests/game/ads/AdsFixture.h"

namespace {

using Outcome = engine::SimulatedAdsService::Outcome;

class AdsManagerTest : public adstest::AdsFixture {};

// Start: configuration, initialisation and an interstitial request at once; the banner only
// after initialisation completed, and through the main-thread executor, a frame later.
TEST_F(AdsManagerTest, StartLoadsAnInterstitialAtOnceAndTheBannerOnceTheServiceIsReady) {
    LoadAds();
    Frames(1, Step);
    game::AdsManager& ads = Manager();
    EXPECT_EQ(Service().GetRequestConfiguration().ChildDirectedTreatment, engine::TagForChildDirectedTreatment::Unspecified);
    ASSERT_EQ(Service().Requests().size(), 1u);
    EXPECT_EQ(Service().Requests()[0].Kind, "interstitial");
    EXPECT_EQ(Service().Requests()[0].UnitId, "test-interstitial");
    EXPECT_EQ(Service().Requests()[0].Keywords, std::vector<std::string>{"driving"});

    int frames = 0;
    while (Logged.Count(engine::LogLevel::Info, "Initialization complete.") == 0 && frames < 100) {
        Frames(1, Step);
        ++frames;
    }
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "Initialization complete."), 1);
    EXPECT_NEAR(frames * Step, 0.25f, 2 * Step);
    EXPECT_EQ(Requests("banner"), 0) << "the banner is requested at the next update";
    Frames(1, Step);
    ASSERT_EQ(Requests("banner"), 1);
    ASSERT_NE(ads.bannerView, nullptr);
    EXPECT_EQ(ads.bannerView->UnitId(), "test-banner");
    EXPECT_EQ(ads.bannerView->Size(), engine::AdSize::Banner());
    EXPECT_EQ(ads.bannerView->Position(), engine::AdPosition::Top);
    EXPECT_EQ(Service().Requests().back().Keywords, std::vector<std::string>{"driving"});
    Run(0.6f);
    EXPECT_EQ(Service().ShownBanner(), ads.bannerView.get());
    ASSERT_NE(ads.interstitialAd, nullptr);
    EXPECT_EQ(ads.interstitialAd->UnitId(), "test-interstitial");
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(AdsManagerTest, ASecondBannerRequestDestroysTheFirst) {
    LoadAds();
    Run(1.5f);
    game::AdsManager& ads = Manager();
    const std::shared_ptr<engine::BannerView> first = ads.bannerView;
    ASSERT_NE(first, nullptr);
    ads.RequestBannerAd();
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_NE(ads.bannerView, first);
    Run(0.6f);
    EXPECT_EQ(Service().ShownBanner(), ads.bannerView.get());
    ads.DestroyBannerAd();
    EXPECT_NE(ads.bannerView, nullptr) << "the field keeps its value";
    EXPECT_TRUE(ads.bannerView->IsDestroyed());
    Frames(1, Step);
    EXPECT_EQ(Service().ShownBanner(), nullptr);
}

// Showing the held interstitial loads the next one a second later (while it plays); one the
// service will not show leaves everything as it is, with no reload.
TEST_F(AdsManagerTest, ShowingTheInterstitialReloadsASecondLaterAndOnlyAShowableOneShows) {
    LoadAds();
    Run(1.f);
    game::AdsManager& ads = Manager();
    const std::shared_ptr<engine::InterstitialAd> shown = ads.interstitialAd;
    ASSERT_NE(shown, nullptr);
    ads.ShowInterstitialAd();
    EXPECT_EQ(Service().ShownFullScreenAd(), shown.get());
    EXPECT_EQ(Requests("interstitial"), 1);
    Run(0.96f);
    EXPECT_EQ(Requests("interstitial"), 1);
    Run(0.1f);
    EXPECT_EQ(Requests("interstitial"), 2);
    EXPECT_TRUE(shown->IsDestroyed()) << "the held one goes before the next loads";
    Run(0.6f);
    ASSERT_NE(ads.interstitialAd, nullptr);
    EXPECT_NE(ads.interstitialAd, shown);
    EXPECT_FALSE(ads.interstitialAd->CanShowAd()) << "the first is still up";

    // Pressing the button now: the service says no, so nothing shows and nothing reloads.
    ads.ShowInterstitialAd();
    EXPECT_FALSE(ads.IsInvoking("RequestAndLoadInterstitialAd"));
    Run(2.f);
    EXPECT_EQ(Requests("interstitial"), 2);
    ASSERT_TRUE(Service().Close());
    Frames(1, Step);
    EXPECT_TRUE(ads.interstitialAd->CanShowAd());
}

// With every load failing the game plays on: nothing is held, showing does nothing and
// schedules nothing, and no load is asked again (only a showing reloads the interstitial,
// and the banner is asked for once).
TEST_F(AdsManagerTest, WithoutFillNothingIsHeldAndNothingIsRetriedButTheGamePlaysOn) {
    Network.FailShare = 1;
    Reconfigure();
    LoadAds("", R"({"name": "Ball", "position": [0, 10, 0], "components": [
                  {"type": "SphereCollider"}, {"type": "Rigidbody"}]})");
    Run(2.f);
    game::AdsManager& ads = Manager();
    EXPECT_EQ(ads.interstitialAd, nullptr);
    EXPECT_NE(ads.bannerView, nullptr);
    EXPECT_FALSE(ads.bannerView->IsLoaded());
    ads.ShowInterstitialAd();
    EXPECT_FALSE(ads.IsInvoking("RequestAndLoadInterstitialAd"));
    EXPECT_EQ(Service().ShownFullScreenAd(), nullptr);
    Run(30.f);
    EXPECT_EQ(Requests("interstitial"), 1);
    EXPECT_EQ(Requests("banner"), 1);
    for (const auto& request : Service().Requests()) EXPECT_EQ(request.Result, Outcome::NoFill);
    // Physics ran the whole time: the ball fell.
    EXPECT_LT(CurrentScene().Find("Ball")->GetTransform().Position().y, 0.f);
    EXPECT_EQ(Logged.Errors(), 0);

    // An interstitial reloaded by hand after the network recovers is held again.
    Network.FailShare = 0;
    Reconfigure();
    ads.RequestAndLoadInterstitialAd();
    Run(0.6f);
    EXPECT_NE(ads.interstitialAd, nullptr);
}

// A failed reload keeps nothing: the interstitial held before was destroyed first, so the
// button does nothing until a load succeeds.
TEST_F(AdsManagerTest, AFailedReloadLeavesTheDestroyedInterstitialAndTheButtonDoesNothing) {
    LoadAds();
    Run(1.f);
    game::AdsManager& ads = Manager();
    const std::shared_ptr<engine::InterstitialAd> first = ads.interstitialAd;
    ASSERT_NE(first, nullptr);
    Network.FailShare = 1;
    Reconfigure();
    ads.RequestAndLoadInterstitialAd();
    Run(1.f);
    EXPECT_EQ(ads.interstitialAd, first);
    EXPECT_TRUE(first->IsDestroyed());
    ads.ShowInterstitialAd();
    EXPECT_EQ(Service().ShownFullScreenAd(), nullptr);
    EXPECT_FALSE(ads.IsInvoking("RequestAndLoadInterstitialAd"));
}

// Slow loads: the game goes on frame after frame while nothing has come; then the ad is held.
TEST_F(AdsManagerTest, ASlowNetworkDelaysTheAdsAndNothingElse) {
    Network.LoadSeconds = 8;
    Reconfigure();
    LoadAds();
    const std::int64_t frameBefore = engine::Time::FrameCount();
    Run(7.f);
    EXPECT_EQ(engine::Time::FrameCount() - frameBefore, 350);
    EXPECT_EQ(Manager().interstitialAd, nullptr);
    EXPECT_EQ(Service().ShownBanner(), nullptr);
    Manager().ShowInterstitialAd(); // nothing loaded yet: nothing happens
    EXPECT_EQ(Service().ShownFullScreenAd(), nullptr);
    Run(1.2f);
    EXPECT_NE(Manager().interstitialAd, nullptr);
    Run(7.5f);
    EXPECT_NE(Service().ShownBanner(), nullptr);
}

TEST_F(AdsManagerTest, RewardedAdsLoadWhenAskedFromTheirUnitsAndShowWithoutGrantingAnything) {
    LoadAds();
    Run(1.f);
    game::AdsManager& ads = Manager();
    EXPECT_EQ(Requests("rewarded"), 0);
    EXPECT_EQ(Requests("rewarded interstitial"), 0);
    ads.ShowRewardedAd(); // none loaded: nothing
    ads.ShowRewardedInterstitialAd();
    EXPECT_EQ(Service().ShownFullScreenAd(), nullptr);

    ads.RequestAndLoadRewardedAd();
    ads.RequestAndLoadRewardedInterstitialAd();
    Run(0.6f);
    ASSERT_NE(ads.rewardedAd, nullptr);
    ASSERT_NE(ads.rewardedInterstitialAd, nullptr);
    EXPECT_EQ(ads.rewardedAd->UnitId(), "test-rewarded");
    EXPECT_EQ(ads.rewardedInterstitialAd->UnitId(), "test-rewarded-interstitial");
    ads.ShowRewardedAd();
    EXPECT_EQ(Service().ShownFullScreenAd(), ads.rewardedAd.get());
    Run(1.1f);
    ASSERT_TRUE(Service().Close());
    Run(0.1f);
    ads.ShowRewardedInterstitialAd();
    EXPECT_EQ(Service().ShownFullScreenAd(), ads.rewardedInterstitialAd.get());
    Run(2.f);
    EXPECT_EQ(Requests("rewarded"), 1) << "no reload after a rewarded ad";
    EXPECT_EQ(Requests("rewarded interstitial"), 1);
}

TEST_F(AdsManagerTest, TheInspectorOpensFromTheManager) {
    LoadAds();
    Manager().OpenAdInspector();
    EXPECT_TRUE(Service().IsInspectorOpen());
}

TEST_F(AdsManagerTest, ResultsForAManagerThatIsGoneStoreNothing) {
    LoadAds();
    Frames(1, Step);
    CurrentScene().Destroy(Manager().GetObject());
    Run(2.f); // the interstitial and the initialisation still complete
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "Initialization complete."), 0);
    EXPECT_EQ(Requests("banner"), 0);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(AdsManagerTest, AManagerWithoutSettingsSaysSoAndRequestsWithoutKeywords) {
    LoadObjects(R"({"name": "Ads", "components": [{"type": "AdsManager", "InterstitialAdsKey": "unit-i"}]})");
    Frames(1, Step);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "[AdsManager] Ads has no Settings: requests carry no keyword"), 1);
    ASSERT_EQ(Service().Requests().size(), 1u);
    EXPECT_TRUE(Service().Requests()[0].Keywords.empty());
}

} // namespace
