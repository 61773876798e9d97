/*
 * Drives the pause and home menus with key presses and taps, and checks what they do to game time,
 * the cursor, the Escape key and scene changes. Time scale, cursor lock, build list and the mobile
 * override are shared global state, so the fixture sets a known start before a test. Some tests
 * instantiate the shipped overlay, one assembles a bare menu to vary its settings, and one walks
 * through the whole build list.
 */
#include "game/ui/Menu.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Time.h"
#include "engine/data/BuildList.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/game/GameController.h"
#include "game/player/PlayerController.h"
#include "game/ui/QualitySwitch.h"
#include "game/ui/TargetFrameSwitch.h"
#include "tests/game/player/MobileFixture.h"

namespace {

using engine::Vector2;

// The shipped pause overlay in a scene of the shipped build list, on a 1280 x 720 screen.
class MenuTest : public playertest::MobileFixture {
protected:
    // Desktop mode is forced after the base set-up, so a test that needs a phone sets the override
    // itself. The build list is installed so that the Home button has a scene to load.
    void SetUp() override {
        MobileFixture::SetUp();
        game::GameSettings::SetMobileOverride(false);
        engine::BuildList::InstallInto(engine::Runtime::Get());
        engine::Time::SetTimeScale(1);
    }
    // A test may end paused or with the cursor locked. Both settings are static and would carry
    // over into the next test.
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        engine::Input::SetCursorLockMode(engine::CursorLockMode::None);
        MobileFixture::TearDown();
    }
    game::Menu& PauseMenu() {
        engine::SceneObject* root = engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/PauseMenu"));
        EXPECT_NE(root, nullptr);
        return *root->GetComponent<game::Menu>();
    }
    void Escape() { Tap(engine::KeyCode::Escape); }
    // Screen points in pixels, with y counted up from the bottom. They have to match where the
    // prefab puts its buttons at 1280 x 720, so moving a button there means changing them here.
    static constexpr Vector2 PauseAt{1210, 667}, ResumeAt{640, 466}, HomeAt{640, 266};
};

TEST_F(MenuTest, ThePauseOverlayStopsTheGamesTimeAndGivesItBack) {
    game::Menu& menu = PauseMenu();
    engine::SceneObject& ball = CurrentScene().CreateObject("Ball");
    ball.GetTransform().SetPosition({0, 50, 0});
    ball.AddComponent<engine::SphereCollider>();
    ball.AddComponent<engine::Rigidbody>();
    int steps = 0;
    // The callback refers to the local step counter, so it is unsubscribed at the end, before that
    // variable goes out of scope.
    const engine::SubscriptionId counting = engine::Runtime::Get().AfterFixedStep().Subscribe([&steps] { ++steps; });
    // A scale other than 1 tells giving back the old value apart from a plain reset to 1.
    engine::Time::SetTimeScale(0.5f); // slowed by the player before pausing
    Next(5);
    EXPECT_FALSE(menu.IsShown());

    Escape();
    EXPECT_TRUE(menu.IsShown());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.f);
    // The samples are taken once the overlay is open, so frames run while it opens do not disturb
    // the comparison.
    const double time = engine::Time::GameTime();
    const float height = ball.GetTransform().Position().y;
    const int stepsThen = steps;
    Next(30);
    EXPECT_DOUBLE_EQ(engine::Time::GameTime(), time) << "game time stands still";
    EXPECT_EQ(steps, stepsThen) << "no physics step";
    EXPECT_FLOAT_EQ(ball.GetTransform().Position().y, height) << "the falling ball hangs";

    Escape();
    EXPECT_FALSE(menu.IsShown());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.5f) << "the player's own slow motion comes back";
    Next(10);
    // The same samples now serve the other way round: after resuming, time, step count and ball
    // must have moved on from them.
    EXPECT_GT(engine::Time::GameTime(), time);
    EXPECT_GT(steps, stepsThen);
    EXPECT_LT(ball.GetTransform().Position().y, height);

    // The on-screen buttons do the same: pause, then resume.
    TapAt(PauseAt);
    EXPECT_TRUE(menu.IsShown());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.f);
    TapAt(ResumeAt);
    EXPECT_FALSE(menu.IsShown());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.5f);
    engine::Runtime::Get().AfterFixedStep().Unsubscribe(counting);
}

TEST_F(MenuTest, LeavingTheSceneWhilePausedDoesNotFreezeTheNextOne) {
    game::Menu& menu = PauseMenu();
    Escape();
    // Without a real pause here, a scale of 1 after leaving would prove nothing.
    ASSERT_FLOAT_EQ(engine::Time::TimeScale(), 0.f);
    TapAt(HomeAt);
    // Nothing resumed the game before the tap on Home, so leaving has to bring the scale back by
    // itself.
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_EQ(CurrentScene().Name, "Home");
    EXPECT_EQ(Logged.Errors(), 0);
    (void)menu;
}

TEST_F(MenuTest, EscapeAndTheCursorFollowTheKindOfMenu) {
    struct Case {
        const char* Name;
        bool CanHide;
        int Scenes;
        bool ShownAtStart, ShownAfterEscape, ShownAfterTwo;
        bool Claims;
    };
    // With a single scene the overlay stays hidden on Escape yet still claims the key. The home
    // menu stays shown and leaves the key unclaimed.
    const Case cases[] = {
        {"a pause overlay", true, 4, false, true, false, true},
        {"a pause overlay in a one-scene build", true, 1, false, false, false, true},
        {"the home menu", false, 4, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        engine::Runtime& runtime = engine::Runtime::Get();
        std::vector<engine::SceneEntry> scenes = engine::BuildList::Load();
        // Keeps the first entries of the list, so the one-scene row is left with just the home
        // scene.
        scenes.resize(static_cast<std::size_t>(c.Scenes));
        runtime.SetBuildList(scenes);
        engine::SceneObject& root = CurrentScene().CreateObject("Menu");
        // The root stays inactive while the fields are filled in, so the menu does not start
        // without its panel and cursor mode.
        root.SetActive(false);
        engine::SceneObject& panel = CurrentScene().CreateObject("Panel", &root.GetTransform());
        auto& menu = root.AddComponent<game::Menu>();
        menu.CanHideMainMenu = c.CanHide;
        menu.MainParent = &panel;
        menu.CursorMode = engine::CursorLockMode::Locked;
        root.SetActive(true);
        Next();
        EXPECT_EQ(menu.IsShown(), c.ShownAtStart);
        // The cursor is locked while a menu that can hide is hidden, and free otherwise. The home
        // menu leaves it free although its CursorMode is Locked too.
        EXPECT_EQ(engine::Input::GetCursorLockMode(),
                  c.CanHide && !c.ShownAtStart ? engine::CursorLockMode::Locked : engine::CursorLockMode::None);
        // The key is held by hand instead of through Escape(), because the claim is read after the
        // frame of the press and before the release.
        Key(engine::KeyCode::Escape, true);
        Next();
        EXPECT_EQ(engine::Input::IsKeyDownClaimed(engine::KeyCode::Escape), c.Claims) << "or the game quits";
        Key(engine::KeyCode::Escape, false);
        Next();
        EXPECT_EQ(menu.IsShown(), c.ShownAfterEscape);
        EXPECT_EQ(engine::Input::GetCursorLockMode(),
                  c.CanHide && !c.ShownAfterEscape ? engine::CursorLockMode::Locked : engine::CursorLockMode::None);
        Escape();
        EXPECT_EQ(menu.IsShown(), c.ShownAfterTwo);
        // The menu goes, and a frame runs, before the next row, so that a leftover one cannot
        // answer its Escape.
        CurrentScene().Destroy(root);
        Next();
        runtime.SetBuildList(engine::BuildList::Load());
    }
}

TEST_F(MenuTest, OnAPhoneTheKeysHelpIsHidden) {
    for (bool phone : {false, true}) {
        game::GameSettings::SetMobileOverride(phone);
        game::Menu& menu = PauseMenu();
        // No frame runs between making the overlay and this check, so the help text has to be
        // switched while the prefab is instantiated. That is why the override is set first.
        EXPECT_EQ(menu.HelpTextGO->ActiveSelf(), !phone);
        CurrentScene().Destroy(menu.GetObject());
        Next();
    }
}

// Build index 0 is the home scene with the scene menu and both switches; every scene that
// plays (it has a game controller) carries the pause overlay with its three buttons.
TEST_F(MenuTest, TheHomeSceneComesFirstAndEveryDrivingSceneCanPause) {
    const std::vector<engine::SceneEntry> scenes = engine::BuildList::Load();
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes.front().Name, "Home");
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        SCOPED_TRACE(scenes[i].Name);
        engine::Runtime::Get().Reset();
        // The list is installed again after the reset because LoadSceneNow takes an index into it.
        engine::BuildList::InstallInto(engine::Runtime::Get());
        ASSERT_TRUE(engine::Runtime::Get().LoadSceneNow(static_cast<int>(i)));
        Next();
        const auto menus = CurrentScene().FindAll<game::Menu>(true);
        if (i == 0) {
            ASSERT_EQ(menus.size(), 1u);
            EXPECT_FALSE(menus[0]->CanHideMainMenu);
            // Home needs no button to itself: a list of five scenes would give four buttons.
            EXPECT_EQ(menus[0]->ButtonScenes.size(), scenes.size() - 1) << "a button for every other scene";
            EXPECT_NE(CurrentScene().FindFirst<game::QualitySwitch>(), nullptr);
            EXPECT_NE(CurrentScene().FindFirst<game::TargetFrameSwitch>(), nullptr);
            continue;
        }
        // Every scene the player plays in, driving or on foot.
        if (CurrentScene().FindFirst<game::GameController>() == nullptr &&
            CurrentScene().FindFirst<game::PlayerController>(true) == nullptr) {
            // A scene with neither controller has nothing to pause, so no overlay is demanded of
            // it.
            continue;
        }
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_TRUE(menus[0]->CanHideMainMenu);
        EXPECT_TRUE(menus[0]->ResumeBtn && menus[0]->RestartBtn && menus[0]->HomeBtn && menus[0]->PauseBtn);
    }
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
