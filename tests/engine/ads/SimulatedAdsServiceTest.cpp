/*
 * Drives the simulated ad service frame by frame at a fixed time step and checks its callbacks,
 * its events and the placeholder objects it puts on screen. A test edits Settings, hands them over
 * with Reconfigure, asks for an ad and then steps frames, because results and events arrive at a
 * later frame and not inside the call. What the player would see is read back through Placeholder,
 * which finds objects by name under the service's own root. Times in the tests are therefore frame
 * counts: 50 frames of 0.02 s make one second.
 */
#include "engine/ads/SimulatedAdsService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/Ads.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace engine {
namespace {

constexpr float Frame = 0.02f; // s of real time a frame

// Holds the settings and helpers the tests share. Several helpers step frames themselves, so game
// time moves on when they are called, which matters to tests that count down or expire.
class SimulatedAdsServiceTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // The same size as the reference resolution, so one layout unit is one pixel and a 320 x
        // 50 banner can be compared directly.
        UiSystem::SetScreenSize({1280, 720});
        CurrentScene().Service<UiSystem>();
        Settings.CompleteOffMainThread = false; // exact timing unless a test asks for the thread
        Settings.LoadSeconds = 0;
        // One second is 50 frames, the figure behind the frame counts in the tests that wait for
        // the countdown.
        Settings.CloseAfterSeconds = 1;
        Ads().Configure(Settings);
    }
    // Looked up on each call and not kept, so it finds the new service after a test has reset the
    // runtime.
    SimulatedAdsService& Ads() { return CurrentScene().Service<SimulatedAdsService>(); }
    void Reconfigure() { Ads().Configure(Settings); }
    // Frames until `done` holds, at most `seconds` of game time; off the main thread the
    // network may lag the frames, so each frame also gives it a moment.
    template <class Done>
    bool RunUntil(Done done, float seconds = 5.f) {
        // `done` is tested before a frame is stepped, so a condition that already holds costs no
        // time. The default of 5 s allows about 250 frames.
        for (float t = 0; t < seconds; t += Frame) {
            if (done()) return true;
            if (Settings.CompleteOffMainThread) std::this_thread::sleep_for(std::chrono::microseconds(200));
            Frames(1, Frame);
        }
        // The loop tests before it steps, so what the last frame brought is seen only here.
        return done();
    }
    // Steps frames until the callback hands over an ad. With no load delay that takes one frame;
    // if the load is refused, the wait runs its full 5 s and null is returned.
    std::shared_ptr<InterstitialAd> LoadInterstitial(const std::string& unit = "unit-interstitial") {
        std::shared_ptr<InterstitialAd> loaded;
        Ads().LoadInterstitialAd(unit, {}, [&](std::shared_ptr<InterstitialAd> ad, const LoadAdError*) { loaded = ad; });
        RunUntil([&] { return loaded != nullptr; });
        return loaded;
    }
    // Follows names separated by '/' down from the placeholder root and returns null when there is
    // no root yet or a name has no match. "Banner/Label" takes "Banner" from 0 to 6, then "Label"
    // from 7 to 12, and stops as 13 is past the end. Among siblings of the same name the last one
    // wins.
    SceneObject* Placeholder(const std::string& path) {
        SceneObject* object = Ads().PlaceholderRoot();
        std::size_t from = 0;
        while (object != nullptr && from <= path.size()) {
            // With no further slash, find gives npos; the minimum turns that into the end of the
            // path, which also keeps `slash + 1` from wrapping round to 0.
            const std::size_t slash = std::min(path.find('/', from), path.size());
            const std::string name = path.substr(from, slash - from);
            SceneObject* next = nullptr;
            for (Transform* child : object->GetTransform().Children()) {
                if (child->GetObject().Name == name) next = &child->GetObject();
            }
            object = next;
            from = slash + 1;
        }
        return object;
    }
    // Press and release get a frame each, so the UI system sees both states. A click therefore
    // costs two frames, enough for an event due at the next frame to arrive as well.
    void Click(Vector2 at) {
        UiSystem& ui = CurrentScene().Service<UiSystem>();
        ui.SetPointer(UiSystem::MousePointerId, at, true);
        Frames(1, Frame);
        ui.SetPointer(UiSystem::MousePointerId, at, false);
        Frames(1, Frame);
    }

    // Edits here reach the service only through Configure. RunUntil also reads
    // CompleteOffMainThread from here to decide whether to sleep between frames.
    SimulatedAdsConfig Settings;
};

TEST_F(SimulatedAdsServiceTest, InitializationCompletesOnTheMainThreadAfterItsDelay) {
    Settings.CompleteOffMainThread = true;
    Settings.InitializeSeconds = 0.2f;
    Reconfigure();
    std::optional<std::thread::id> calledOn;
    double calledAt = -1;
    Ads().Initialize([&](const InitializationStatus& status) {
        EXPECT_TRUE(status.Ready);
        calledOn = std::this_thread::get_id();
        calledAt = Time::RealTimeSinceStartup();
    });
    EXPECT_FALSE(calledOn.has_value()) << "never inside the call";
    ASSERT_TRUE(RunUntil([&] { return calledOn.has_value(); }));
    // The answer was completed on another thread, yet the callback has to run on the one that
    // steps the frames.
    EXPECT_EQ(*calledOn, std::this_thread::get_id());
    EXPECT_GE(calledAt, 0.2 - Time::DueTolerance);
    EXPECT_TRUE(Ads().IsInitialized());
}

TEST_F(SimulatedAdsServiceTest, AResultArrivesAtTheFirstFrameAfterItsDelay) {
    // The wait is bounded on both sides: a delay of 0.5 s must give a result between 0.5 and 0.52
    // s after the request, give or take the tolerance. A delay of 0 still waits for the next
    // frame.
    for (float delay : {0.f, 0.5f, 2.f}) {
        SCOPED_TRACE(delay);
        Settings.LoadSeconds = delay;
        Reconfigure();
        const double askedAt = Time::RealTimeSinceStartup();
        // Real time is not negative, so -1 stands for "not arrived yet".
        double arrivedAt = -1;
        Ads().LoadRewardedAd("unit-rewarded", {}, [&](std::shared_ptr<RewardedAd> ad, const LoadAdError* error) {
            EXPECT_NE(ad, nullptr);
            EXPECT_EQ(error, nullptr);
            arrivedAt = Time::RealTimeSinceStartup();
        });
        EXPECT_LT(arrivedAt, 0) << "never inside the call";
        ASSERT_TRUE(RunUntil([&] { return arrivedAt >= 0; }));
        EXPECT_GE(arrivedAt - askedAt, delay - Time::DueTolerance);
        EXPECT_LE(arrivedAt - askedAt, delay + Frame + Time::DueTolerance);
    }
}

TEST_F(SimulatedAdsServiceTest, LoadsFailEvenlyByShareAndAlwaysForListedUnits) {
    struct Case {
        float Share;
        std::vector<std::string> FailUnits;
        const char* Expected; // F filled, N no fill, for units a, b, a, b
    };
    // Failures must be spread out and repeatable, not random: a share of 0.5 fails the second and
    // fourth request, 0.25 only the fourth. In the last case the share is 0, so the listed unit
    // alone causes the failures.
    const Case cases[] = {
        {0.f, {}, "FFFF"}, {1.f, {}, "NNNN"}, {0.5f, {}, "FNFN"}, {0.25f, {}, "FFFN"}, {0.f, {"unit-b"}, "FNFN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        // A fresh service for each case: the request list and the spacing of failures must start
        // from nothing, or the count of 4 and the pattern would carry over. The new service then
        // needs the settings again.
        Runtime::Get().Reset();
        Settings.FailShare = c.Share;
        Settings.FailUnitIds = c.FailUnits;
        Reconfigure();
        std::string results;
        for (const char* unit : {"unit-a", "unit-b", "unit-a", "unit-b"}) {
            Ads().LoadInterstitialAd(unit, {}, [&](std::shared_ptr<InterstitialAd> ad, const LoadAdError* error) {
                // Compares two truth values: exactly one of ad and error may be null.
                EXPECT_NE(ad == nullptr, error == nullptr);
                if (error != nullptr) {
                    EXPECT_EQ(error->Code, LoadAdError::NoFill);
                }
                results += ad ? 'F' : 'N';
            });
        }
        // LoadSeconds is 0, so a single frame delivers the four answers, in the order they were
        // asked for.
        Frames(1, Frame);
        EXPECT_EQ(results, c.Expected);
        ASSERT_EQ(Ads().Requests().size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Ads().Requests()[i].Result,
                      c.Expected[i] == 'F' ? SimulatedAdsService::Outcome::Filled : SimulatedAdsService::Outcome::NoFill);
        }
    }
    Settings.FailUnitIds.clear();
}

TEST_F(SimulatedAdsServiceTest, RequestsKeepTheirKeywordsAndTheConfigurationIsKept) {
    Ads().SetRequestConfiguration({TagForChildDirectedTreatment::Unspecified});
    EXPECT_EQ(Ads().GetRequestConfiguration().ChildDirectedTreatment, TagForChildDirectedTreatment::Unspecified);
    Ads().SetRequestConfiguration({TagForChildDirectedTreatment::True});
    EXPECT_EQ(Ads().GetRequestConfiguration().ChildDirectedTreatment, TagForChildDirectedTreatment::True);
    // The callback may be null; the request is still recorded and still gets its result.
    Ads().LoadRewardedInterstitialAd("unit-ri", {{"driving"}}, nullptr);
    ASSERT_EQ(Ads().Requests().size(), 1u);
    EXPECT_EQ(Ads().Requests().back().Kind, "rewarded interstitial");
    EXPECT_EQ(Ads().Requests().back().UnitId, "unit-ri");
    EXPECT_EQ(Ads().Requests().back().Keywords, std::vector<std::string>{"driving"});
    // The entry is made at the time of the call, and its result is filled in when the answer
    // arrives.
    EXPECT_EQ(Ads().Requests().back().Result, SimulatedAdsService::Outcome::Pending);
    Frames(1, Frame);
    EXPECT_EQ(Ads().Requests().back().Result, SimulatedAdsService::Outcome::Filled);
}

// Nothing is drawn before an ad is; a loaded banner is a labelled strip of its size at the
// top centre; the newest loaded banner is the one drawn; destroying it shows the one before.
TEST_F(SimulatedAdsServiceTest, ABannerIsALabelledStripAtTheTopUntilDestroyed) {
    // The root is made only once there is something to draw, so tests use null here to mean that
    // nothing was shown.
    EXPECT_EQ(Ads().PlaceholderRoot(), nullptr);
    std::shared_ptr<BannerView> first = Ads().CreateBannerView("unit-banner-1", AdSize::Banner(), AdPosition::Top);
    int loaded = 0;
    first->OnBannerAdLoaded.Subscribe([&] { ++loaded; });
    first->LoadAd({});
    EXPECT_EQ(loaded, 0) << "the result arrives at the start of the next frame";
    Frames(1, Frame);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(Ads().ShownBanner(), first.get());
    SceneObject* strip = Placeholder("Banner");
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->ActiveInHierarchy());
    const UiRect rect = strip->GetComponent<RectTransform>()->ScreenRect();
    // Screen y grows upwards, so a top edge at 720 touches the top of the screen.
    EXPECT_NEAR(rect.Max.y, 720.f, 0.5f);
    EXPECT_NEAR(rect.Center().x, 640.f, 0.5f);
    EXPECT_NEAR(rect.Width(), 320.f, 0.5f); // a 1280 x 720 screen is the reference
    EXPECT_NEAR(rect.Height(), 50.f, 0.5f);
    const std::string label = Placeholder("Banner/Label")->GetComponent<Text>()->GetText();
    EXPECT_NE(label.find("TEST AD"), std::string::npos);
    EXPECT_NE(label.find("unit-banner-1"), std::string::npos);

    std::shared_ptr<BannerView> second = Ads().CreateBannerView("unit-banner-2", AdSize::Banner(), AdPosition::Top);
    second->LoadAd({});
    Frames(2, Frame);
    EXPECT_EQ(Ads().ShownBanner(), second.get());
    second->Destroy();
    Frames(1, Frame);
    EXPECT_EQ(Ads().ShownBanner(), first.get());
    EXPECT_NE(Placeholder("Banner/Label")->GetComponent<Text>()->GetText().find("unit-banner-1"), std::string::npos);
    first->Destroy();
    Frames(1, Frame);
    EXPECT_EQ(Ads().ShownBanner(), nullptr);
    // The strip is switched off and not removed, which is why the pointer taken earlier can still
    // be read.
    EXPECT_FALSE(strip->ActiveSelf());
    second->LoadAd({});
    Frames(2, Frame);
    EXPECT_EQ(Ads().ShownBanner(), nullptr) << "a destroyed view loads nothing";
}

TEST_F(SimulatedAdsServiceTest, ABannerWithoutFillSaysWhy) {
    Settings.FailShare = 1;
    Reconfigure();
    std::shared_ptr<BannerView> banner = Ads().CreateBannerView("unit-banner", AdSize::Banner(), AdPosition::Top);
    std::optional<LoadAdError> failed;
    banner->OnBannerAdLoadFailed.Subscribe([&](const LoadAdError& error) { failed = error; });
    banner->LoadAd({});
    Frames(2, Frame);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->Code, LoadAdError::NoFill);
    EXPECT_FALSE(banner->IsLoaded());
    // A failed load must not create the placeholder root either.
    EXPECT_EQ(Ads().PlaceholderRoot(), nullptr);
    // Logged as information and not as an error, and once per failed load.
    EXPECT_EQ(Logged.Count(LogLevel::Info, "[SimulatedAds] banner 'unit-banner' failed to load: No fill (simulated)"), 1);
}

// Shown once, over everything, with its opened event; its close button appears after the
// countdown and closes it with its closed event; a used ad cannot show again.
TEST_F(SimulatedAdsServiceTest, AnInterstitialShowsOnceAndClosesOnlyAfterItsCountdown) {
    std::shared_ptr<InterstitialAd> ad = LoadInterstitial();
    ASSERT_NE(ad, nullptr);
    std::vector<std::string> events;
    ad->OnAdFullScreenContentOpened.Subscribe([&] { events.push_back("opened"); });
    ad->OnAdFullScreenContentClosed.Subscribe([&] { events.push_back("closed"); });
    // Loaded before the first ad is shown, so the full-screen view is the only reason it cannot
    // show later on.
    std::shared_ptr<InterstitialAd> other = LoadInterstitial("unit-other");
    EXPECT_TRUE(ad->CanShowAd());
    ad->Show();
    EXPECT_TRUE(events.empty()) << "events come at the next frame";
    // The shown ad changes inside Show, while the opened event waits for the next frame.
    EXPECT_EQ(Ads().ShownFullScreenAd(), ad.get());
    EXPECT_FALSE(ad->CanShowAd());
    EXPECT_FALSE(other->CanShowAd()) << "one full-screen view at a time";
    Frames(1, Frame);
    EXPECT_EQ(events, std::vector<std::string>{"opened"});
    ASSERT_NE(Placeholder("Full Screen"), nullptr);
    EXPECT_TRUE(Placeholder("Full Screen")->ActiveInHierarchy());
    EXPECT_FALSE(Placeholder("Full Screen/Close")->ActiveSelf());
    // At most one frame of the second has gone, leaving about 0.98 s; the label has to round up
    // and not read 0.
    EXPECT_EQ(Placeholder("Full Screen/Countdown")->GetComponent<Text>()->GetText(), "Close in 1");
    // A refused Close returns false and leaves the ad on screen.
    EXPECT_FALSE(Ads().Close());

    // 1 / 0.02 = 50 frames; with the one stepped above, 1.02 s have passed and the 1 s countdown
    // is over.
    Frames(static_cast<int>(1.f / Frame), Frame);
    EXPECT_FLOAT_EQ(Ads().CloseCountdown(), 0.f);
    SceneObject* close = Placeholder("Full Screen/Close");
    ASSERT_TRUE(close->ActiveSelf());
    // The second frame of Click gives the closed event time to arrive before the checks below.
    Click(close->GetComponent<RectTransform>()->ScreenRect().Center());
    EXPECT_EQ(Ads().ShownFullScreenAd(), nullptr);
    EXPECT_FALSE(Placeholder("Full Screen")->ActiveSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "closed"}));
    EXPECT_FALSE(ad->CanShowAd());
    EXPECT_TRUE(other->CanShowAd());
}

TEST_F(SimulatedAdsServiceTest, ARewardIsGrantedOnceAndOnlyForAnAdWatchedToTheEnd) {
    Settings.RewardType = "fuel";
    Settings.RewardAmount = 3;
    Reconfigure();
    // Both kinds of rewarded ad must keep the same rules, so they go through the same steps.
    for (bool interstitialKind : {false, true}) {
        SCOPED_TRACE(interstitialKind ? "rewarded interstitial" : "rewarded");
        std::vector<AdReward> rewards;
        const auto grant = [&](const AdReward& reward) { rewards.push_back(reward); };
        bool loaded = false;
        if (interstitialKind) {
            Ads().LoadRewardedInterstitialAd("unit-ri", {}, [&](std::shared_ptr<RewardedInterstitialAd> ad, const LoadAdError*) {
                // The ad is shown from inside its own load callback and the test keeps no pointer
                // to it, so it has to stay up after the callback has returned.
                loaded = true;
                ad->Show(grant);
            });
        } else {
            Ads().LoadRewardedAd("unit-r", {}, [&](std::shared_ptr<RewardedAd> ad, const LoadAdError*) {
                loaded = true;
                ad->Show(grant);
            });
        }
        ASSERT_TRUE(RunUntil([&] { return loaded; }));
        ASSERT_NE(Ads().ShownFullScreenAd(), nullptr);
        // 25 frames are 0.5 s, half of the countdown. The 26 that follow make 1.02 s, just past
        // its end.
        Frames(25, Frame);
        EXPECT_FALSE(Ads().Close()) << "not watched to the end yet";
        Frames(26, Frame);
        EXPECT_TRUE(Ads().Close());
        EXPECT_TRUE(rewards.empty()) << "granted at the next frame";
        // The first frame grants the reward; the second would reveal a repeated grant.
        Frames(2, Frame);
        ASSERT_EQ(rewards.size(), 1u);
        EXPECT_EQ(rewards[0].Type, "fuel");
        EXPECT_EQ(rewards[0].Amount, 3);
        // With nothing open any more, Close has nothing to do and returns false.
        EXPECT_FALSE(Ads().Close());
    }
}

TEST_F(SimulatedAdsServiceTest, WhileAFullScreenAdIsUpTheUiBelowGetsNoPointer) {
    SceneObject& menu = CurrentScene().CreateObject("Menu");
    Canvas& canvas = menu.AddComponent<Canvas>();
    canvas.ReferenceResolution = {1280, 720};
    SceneObject& play = CurrentScene().CreateObject("Play", &menu.GetTransform());
    play.AddComponent<RectTransform>().SetSizeDelta({400, 200});
    play.AddComponent<Image>();
    int clicks = 0;
    play.AddComponent<Button>().OnClick.Subscribe([&] { ++clicks; });
    const Vector2 middle{640, 360};
    // This first click proves that the button can be hit at this point, so the missing click later
    // on must be due to the ad.
    Click(middle);
    EXPECT_EQ(clicks, 1);

    LoadInterstitial()->Show();
    Frames(1, Frame);
    Click(middle);
    EXPECT_EQ(clicks, 1);
    // 60 frames are 1.2 s, so the countdown is over and Close succeeds.
    Frames(60, Frame);
    ASSERT_TRUE(Ads().Close());
    Frames(1, Frame);
    Click(middle);
    EXPECT_EQ(clicks, 2);
}

TEST_F(SimulatedAdsServiceTest, TheInspectorListsRecentRequestsAndSaysWhenItCloses) {
    Ads().LoadInterstitialAd("unit-listed", {}, nullptr);
    Frames(1, Frame);
    int closedWithoutError = 0;
    // An error adds 100, so a final value of 1 proves one call, without an error.
    Ads().OpenAdInspector([&](const LoadAdError* error) { closedWithoutError += error == nullptr ? 1 : 100; });
    EXPECT_TRUE(Ads().IsInspectorOpen());
    Frames(1, Frame);
    const std::string text = Placeholder("Full Screen/Kind")->GetComponent<Text>()->GetText();
    EXPECT_NE(text.find("interstitial unit-listed: filled"), std::string::npos) << text;
    EXPECT_TRUE(Placeholder("Full Screen/Close")->ActiveSelf()) << "no countdown for the inspector";

    std::string refused;
    // The second request is refused, and its callback runs during the frames LoadInterstitial
    // steps below.
    Ads().OpenAdInspector([&](const LoadAdError* error) { refused = error ? error->Message : "none"; });
    std::shared_ptr<InterstitialAd> ad = LoadInterstitial();
    EXPECT_FALSE(ad->CanShowAd()) << "the inspector is up";
    EXPECT_EQ(refused, "Another full-screen view is open");

    // The inspector has no countdown, so it closes at once; its callback follows at the next
    // frame.
    EXPECT_TRUE(Ads().Close());
    Frames(1, Frame);
    EXPECT_EQ(closedWithoutError, 1);
    EXPECT_FALSE(Ads().IsInspectorOpen());
    EXPECT_TRUE(ad->CanShowAd());
}

TEST_F(SimulatedAdsServiceTest, AnAdPastItsExpiryCannotShowAndSaysSo) {
    Settings.ExpireSeconds = 1;
    Reconfigure();
    std::shared_ptr<InterstitialAd> ad = LoadInterstitial();
    int failures = 0;
    ad->OnAdFullScreenContentFailed.Subscribe([&](const LoadAdError&) { ++failures; });
    EXPECT_TRUE(ad->CanShowAd());
    // 51 frames are 1.02 s, just past the expiry of 1 s.
    Frames(51, Frame);
    EXPECT_FALSE(ad->CanShowAd());
    // Showing an expired ad is not silent: the failed event reports it at the next frame.
    ad->Show();
    Frames(1, Frame);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Ads().ShownFullScreenAd(), nullptr);
}

TEST_F(SimulatedAdsServiceTest, PlaceholdersSurviveASceneLoadAndAdsOutlivingTheServiceAreDestroyed) {
    std::shared_ptr<BannerView> banner = Ads().CreateBannerView("unit-banner", AdSize::Banner(), AdPosition::Top);
    banner->LoadAd({});
    std::shared_ptr<InterstitialAd> ad = LoadInterstitial();
    Frames(1, Frame);
    // Unloading the scene's content must not take the placeholders with it, as a banner stays up
    // across scene changes.
    CurrentScene().UnloadContent();
    Frames(1, Frame);
    ASSERT_NE(Ads().PlaceholderRoot(), nullptr);
    EXPECT_TRUE(Placeholder("Banner")->ActiveInHierarchy());

    // The reset ends the service while this test still holds both ads. They must learn of it, so
    // that later calls do not reach a service that is gone.
    Runtime::Get().Reset();
    EXPECT_TRUE(banner->IsDestroyed());
    EXPECT_TRUE(ad->IsDestroyed());
    EXPECT_FALSE(ad->CanShowAd());
    ad->Show(); // nothing to show it on, and nothing breaks
    banner->LoadAd({});
}

TEST_F(SimulatedAdsServiceTest, TheGameFindsTheActiveScenesServiceUnlessOneIsInstalled) {
    // The qualified name is needed because the fixture's own Ads() hides engine::Ads here.
    EXPECT_EQ(&engine::Ads::Service(), static_cast<AdsService*>(&Ads()));
    SimulatedAdsService other(CurrentScene());
    engine::Ads::Install(&other);
    EXPECT_EQ(&engine::Ads::Service(), static_cast<AdsService*>(&other));
    // Install was given the address of a local, so it is undone before `other` goes out of scope.
    // Null also brings back the lookup through the active scene.
    engine::Ads::Install(nullptr);
    EXPECT_EQ(&engine::Ads::Service(), static_cast<AdsService*>(&Ads()));
}

} // namespace
} // namespace engine
