// The ad break as a phone player meets it on the test track: the game itself (the
// executable's own loop, --mobile --headless) with a thumb that watches the screen every
// frame, paused or not. The panel opens after the shipped interval of play, holds the game
// still, RESUME plays on (and the test interstitial shows, closed with its own button once
// its countdown ends), and at the next break HOME goes to the home menu.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsTimer.h"
#include "tests/apps/wheelhouse/InProcessGame.h"
#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

// What the thumb saw.
struct Seen {
    double FirstBreakAt = -1, SecondBreakAt = -1; // game time the panel opened (s)
    float ScaleWhileOpen = -1;
    double HeldFrom = -1, HeldTo = -1;            // game time over a second of real frames with the panel open
    bool ClosedByResume = false;
    float ScaleAfterResume = -1;
    bool InterstitialShown = false, InterstitialClosed = false;
    std::string SceneAfterHome;
};

// A frame hook on the track (frame updates run while the game is paused; fixed steps do
// not): taps what the ad break shows, as a player would.
class AdBreakThumb : public engine::Component {
public:
    Seen* Out = nullptr;

    void OnUpdate() override {
        engine::Scene& scene = GetObject().GetScene();
        const game::AdsTimer* timer = scene.FindFirst<game::AdsTimer>();
        if (timer == nullptr || !timer->AdsTimePanel) return;
        const engine::SceneObject& panel = *timer->AdsTimePanel;
        const bool open = panel.ActiveInHierarchy();
        ++_Frames;
        switch (_Stage) {
        case 0: // playing until the first break
            if (open) {
                Out->FirstBreakAt = engine::Time::GameTime();
                Out->ScaleWhileOpen = engine::Time::TimeScale();
                Next(1);
            }
            break;
        case 1: // a second of frames with the panel up, then RESUME
            if (_Frames == 2) Out->HeldFrom = engine::Time::GameTime();
            if (_Frames == 62) Out->HeldTo = engine::Time::GameTime();
            if (Tap(panel, "Resume", 62)) Next(2);
            break;
        case 2: // the panel gone; the held interstitial over everything until its close button shows
            if (_Frames == 3) {
                Out->ClosedByResume = !open;
                Out->ScaleAfterResume = engine::Time::TimeScale();
            }
            if (engine::SceneObject* ad = FullScreenAd()) {
                Out->InterstitialShown = true;
                engine::SceneObject* close = ad->GetTransform().Find("Close") ? &ad->GetTransform().Find("Close")->GetObject() : nullptr;
                if (close != nullptr && close->ActiveInHierarchy()) {
                    if (_TapAt < 0) _TapAt = _Frames + 1;
                    Tap(*close, _TapAt);
                }
            } else if (Out->InterstitialShown) {
                Out->InterstitialClosed = true;
                Next(3);
            }
            break;
        case 3: // playing until the second break, then HOME
            if (open && Out->SecondBreakAt < 0) {
                Out->SecondBreakAt = engine::Time::GameTime();
                _Frames = 0;
            }
            if (Out->SecondBreakAt >= 0 && Tap(panel, "Home", 10)) Next(4);
            break;
        default: break;
        }
    }

private:
    void Next(int stage) {
        _Stage = stage;
        _Frames = 0;
        _TapAt = -1;
    }
    static engine::SceneObject* FullScreenAd() {
        engine::SceneObject* ad = engine::Runtime::Get().ActiveScene().Find("Test Ads/Full Screen");
        return ad != nullptr && ad->ActiveInHierarchy() ? ad : nullptr;
    }
    // Down on `object` (or its child `child`) at frame `at`, up two frames later; true then.
    bool Tap(const engine::SceneObject& object, const char* child, int at) {
        const engine::Transform* button = object.GetTransform().Find(child);
        return button != nullptr && Tap(button->GetObject(), at);
    }
    bool Tap(const engine::SceneObject& button, int at) {
        const glm::vec2 centre = button.GetComponent<engine::RectTransform>()->ScreenRect().Center();
        if (_Frames == at) engine::InputSystem::InjectTouch(301, engine::TouchAction::Down, centre);
        if (_Frames == at + 2) engine::InputSystem::InjectTouch(301, engine::TouchAction::Up, centre);
        return _Frames == at + 3;
    }

    int _Stage = 0;
    int _Frames = 0;
    int _TapAt = -1;
};

TEST(AdBreakRunTest, TheBreakComesAfterItsIntervalHoldsTheGameAndResumeAndHomeWork) {
    const std::string home = apptest::FreshPreferencesHome();
    Seen seen;
    bool placed = false;
    const auto afterStep = [&] {
        engine::Scene& scene = engine::Runtime::Get().ActiveScene();
        if (!placed) {
            placed = true;
            scene.CreateObject("Thumb").AddComponent<AdBreakThumb>().Out = &seen;
        }
        if (seen.SceneAfterHome.empty() && seen.SecondBreakAt >= 0 && scene.Name != "TestTrack") {
            seen.SceneAfterHome = scene.Name;
            apptest::CloseTheGame();
        }
    };
    const apptest::InProcessRun run =
        apptest::RunGameHere({"--headless", "--mobile", "--scene", "TestTrack", "--seconds", "900"}, home, afterStep);
    if (!run.Ran) GTEST_SKIP() << "the game ran in this process already: run this test on its own";
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Errors, 0);

    // The shipped interval is 180 s of play; the game's clock stands still while paused.
    EXPECT_NEAR(seen.FirstBreakAt, 180.0, 0.1);
    EXPECT_EQ(seen.ScaleWhileOpen, 0.f);
    EXPECT_GE(seen.HeldFrom, 0.0);
    EXPECT_EQ(seen.HeldTo, seen.HeldFrom) << "paused";
    EXPECT_TRUE(seen.ClosedByResume);
    EXPECT_EQ(seen.ScaleAfterResume, 1.f);
    EXPECT_TRUE(seen.InterstitialShown) << "the interstitial loaded at start shows on resume";
    EXPECT_TRUE(seen.InterstitialClosed);
    EXPECT_NEAR(seen.SecondBreakAt, 360.0, 0.5) << "the next break counts play time only";
    EXPECT_EQ(seen.SceneAfterHome, "Home");
}

} // namespace
