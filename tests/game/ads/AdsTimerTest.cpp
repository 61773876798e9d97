#include "game/ads/AdsTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/ads/AdsFixture.h"

namespace {

class AdsTimerTest : public adstest::AdsFixture {
protected:
    // A stand-in build list of two scenes, whose loads are recorded.
    void StandInBuildList() {
        engine::Runtime::Get().SetBuildList({{"Home", "scenes/Home"}, {"Track", "scenes/Track"}});
        engine::Runtime::Get().SetSceneLoader([this](engine::Scene&, const std::string& path) {
            Loaded.push_back(path);
            return true;
        });
    }
    void Click(engine::SceneObject& button) {
        const engine::Vector2 at = button.GetComponent<engine::RectTransform>()->ScreenRect().Center();
        engine::UiSystem& ui = CurrentScene().Service<engine::UiSystem>();
        ui.SetPointer(engine::UiSystem::MousePointerId, at, true);
        Frames(1, Step);
        ui.SetPointer(engine::UiSystem::MousePointerId, at, false);
        Frames(1, Step);
    }
    std::vector<std::string> Loaded;
};

// With AdsTime 60: the hint shows once the timer passes 58 s, the panel opens at 60 s with
// the line "AdsTime", and the timer starts again from 0 (bare timer, two plain objects).
TEST_F(AdsTimerTest, TheHintShowsTwoSecondsBeforeThePanelOpensAtTheInterval) {
    LoadObjects(R"({"name": "Timer", "components": [{"type": "AdsTimer", "AdsTimePanel": "#Panel",
                    "AdsLoadingText": "#Hint", "AdsTime": 60}]},
                   {"name": "Panel", "active": false}, {"name": "Hint", "active": false})");
    game::AdsTimer& timer = *CurrentScene().FindFirst<game::AdsTimer>();
    engine::SceneObject& panel = *timer.AdsTimePanel;
    engine::SceneObject& hint = *timer.AdsLoadingText;
    Run(57.9f);
    EXPECT_FALSE(hint.ActiveSelf());
    Run(0.2f);
    EXPECT_TRUE(hint.ActiveSelf());
    EXPECT_FALSE(panel.ActiveSelf());
    Run(1.86f);
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "AdsTime"), 0);
    Run(0.08f);
    EXPECT_TRUE(panel.ActiveSelf());
    EXPECT_FALSE(hint.ActiveSelf());
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "AdsTime"), 1);
    EXPECT_LT(timer.Timer, 0.1f);
    // Nothing pauses this bare panel: the next break comes 60 s later.
    Run(60.f);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "AdsTime"), 2);
}

TEST_F(AdsTimerTest, APausedGameDoesNotCount) {
    LoadObjects(R"({"name": "Timer", "components": [{"type": "AdsTimer", "AdsTime": 10}]})");
    game::AdsTimer& timer = *CurrentScene().FindFirst<game::AdsTimer>();
    Run(3.f);
    const float counted = timer.Timer;
    EXPECT_NEAR(counted, 3.f, 0.05f);
    engine::Time::SetTimeScale(0);
    Run(30.f);
    EXPECT_EQ(timer.Timer, counted);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "AdsTime"), 0);
}

TEST_F(AdsTimerTest, AnIntervalThatCannotWorkIsNamedAndReplaced) {
    LoadObjects(R"({"name": "Timer", "components": [{"type": "AdsTimer", "AdsTime": 0}]})", "scenes/Bad");
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "scenes/Bad: /objects/0/components/0/AdsTime: 0 must be above 0; using 120"),
              1);
    EXPECT_EQ(CurrentScene().FindFirst<game::AdsTimer>()->AdsTime, 120.f);
}

// The shipped panel pauses the game while it is open; Resume hides it, restores time scale
// 1, counts from 0 again and shows the interstitial; Home loads build index 0 and the game
// is not left paused.
TEST_F(AdsTimerTest, TheShippedBreakPausesAndResumeAndHomeWork) {
    StandInBuildList();
    LoadAds(R"("components": [{"type": "AdsTimer", "AdsTime": 6}])", R"({"name": "Ball", "position": [0, 100, 0], "components": [
                  {"type": "SphereCollider"}, {"type": "Rigidbody"}]})");
    engine::SceneObject& panel = Part("Ad Break/Panel");
    engine::Transform& ball = CurrentScene().Find("Ball")->GetTransform();
    Run(5.f);
    EXPECT_TRUE(Part("Ad Break/Loading").ActiveSelf());
    Run(1.1f);
    ASSERT_TRUE(panel.ActiveSelf());
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    const float heldAt = ball.Position().y;
    Run(5.f);
    EXPECT_EQ(ball.Position().y, heldAt) << "paused";
    EXPECT_LT(Timer().Timer, 0.1f);

    Click(Part("Ad Break/Panel/Resume"));
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_FALSE(Part("Ad Break/Loading").ActiveSelf());
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_NE(Service().ShownFullScreenAd(), nullptr) << "the interstitial loaded at start shows on resume";
    Run(1.f);
    EXPECT_LT(ball.Position().y, heldAt);
    Run(2.f);
    ASSERT_TRUE(Service().Close());

    Run(3.5f); // the next break
    ASSERT_TRUE(panel.ActiveSelf());
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    Click(Part("Ad Break/Panel/Home"));
    EXPECT_EQ(Loaded, std::vector<std::string>{"scenes/Home"});
    EXPECT_EQ(engine::Time::TimeScale(), 1.f) << "leaving the scene ends its pause";
}

// With loads failing the break still comes, pauses and resumes; resume simply has no ad.
TEST_F(AdsTimerTest, WithoutFillTheBreakStillComesAndResumes) {
    Network.FailShare = 1;
    Reconfigure();
    LoadAds(R"("components": [{"type": "AdsTimer", "AdsTime": 3}])");
    Run(3.1f);
    engine::SceneObject& panel = Part("Ad Break/Panel");
    ASSERT_TRUE(panel.ActiveSelf());
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    Click(Part("Ad Break/Panel/Resume"));
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_EQ(Service().ShownFullScreenAd(), nullptr);
    Run(3.1f);
    EXPECT_TRUE(panel.ActiveSelf());
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "AdsTime"), 2);
}

} // namespace
