/*
 * Taps a quality label and a frame-rate label and checks the setting, the label's text and, for
 * quality, the stored preference. In the table tests a row prepares its state, creates the label,
 * runs a frame so that the switch starts, taps it, and destroys the canvas. The settings outlive
 * the label, so that order matters.
 */
#include "game/ui/QualitySwitch.h"

#include <gtest/gtest.h>

#include "engine/core/Preferences.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Text.h"
#include "game/ui/TargetFrameSwitch.h"
#include "tests/game/player/MobileFixture.h"

namespace {

using engine::QualitySettings;
using engine::Vector2;

// A quality label and a frame-rate label side by side, each clickable.
class QualitySwitchTest : public playertest::MobileFixture {
protected:
    // Index 2, High, is the default level, so the expected names do not depend on the shipped
    // settings.
    void SetUp() override {
        MobileFixture::SetUp();
        std::vector<engine::QualityLevel> levels(4);
        const char* names[] = {"Low", "Medium", "High", "Ultra"};
        for (int i = 0; i < 4; ++i) levels[static_cast<std::size_t>(i)].Name = names[i];
        QualitySettings::SetLevels(levels, 2);
    }
    void TearDown() override {
        QualitySettings::Reset();
        engine::Time::SetTargetFrameRate(-1);
        MobileFixture::TearDown();
    }
    // Works for either switch because both have a CurrentFpsText. The inner image ignores
    // raycasts, so a tap reaches the switch below it.
    template <class Switch>
    Switch& Label(Vector2 at) {
        engine::Image& image = MakeImage("Label", MakeCanvas(), at, {300, 70});
        auto& label = image.GetObject().AddComponent<Switch>();
        engine::Image& inner = MakeImage("Text", image, {150, 35}, {300, 70});
        label.CurrentFpsText = &inner.GetObject().AddComponent<engine::Text>();
        inner.RaycastTarget = false;
        return label;
    }
    static constexpr Vector2 QualityAt{400, 300}, RateAt{900, 300};
};

TEST_F(QualitySwitchTest, ClicksCycleTheLevelsAndTheChoiceIsKept) {
    struct Case {
        int Stored; // -1: nothing stored
        const char* Starts;
        const char* AfterClick;
        int StoredAfter;
    };
    // A click moves one level up and wraps from 3 to 0. A stored 9 is outside the four levels, so
    // High starts even though the row before left Medium in force.
    const Case cases[] = {{-1, "High", "Ultra", 3}, {3, "Ultra", "Low", 0}, {0, "Low", "Medium", 1}, {9, "High", "Ultra", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        engine::Preferences::DeleteAll();
        if (c.Stored >= 0) engine::Preferences::SetInt("Quality", c.Stored);
        auto& quality = Label<game::QualitySwitch>(QualityAt);
        Next();
        EXPECT_EQ(QualitySettings::Current().Name, c.Starts);
        EXPECT_EQ(quality.CurrentFpsText->GetText(), std::string("Quality: ") + c.Starts);
        TapAt(QualityAt);
        EXPECT_EQ(QualitySettings::Current().Name, c.AfterClick);
        EXPECT_EQ(quality.CurrentFpsText->GetText(), std::string("Quality: ") + c.AfterClick);
        EXPECT_EQ(engine::Preferences::GetInt("Quality", -1), c.StoredAfter);
        // Removing the parent canvas takes the label along, so the next tap at this point meets a
        // single switch.
        CurrentScene().Destroy(quality.GetTransform().Parent()->GetObject());
        Next();
    }
}

TEST_F(QualitySwitchTest, TheStoredLevelHoldsWithoutTheSwitch) {
    engine::Preferences::SetInt("Quality", 1);
    // No label exists here: the stored index 1 alone has to select Medium.
    game::QualitySwitch::ApplyStoredQuality();
    EXPECT_EQ(QualitySettings::Current().Name, "Medium");
}

TEST_F(QualitySwitchTest, TheFrameRateSwitchTogglesBetweenThirtyAndSixty) {
    struct Case {
        bool Phone;
        int Before; // a cap set elsewhere before the first click
        int Start, FirstClick, SecondClick;
    };
    for (const Case c : {Case{false, 60, 60, 30, 60}, Case{true, 30, 30, 60, 30}, Case{false, 45, 60, 30, 60}}) {
        SCOPED_TRACE(c.Before);
        game::GameSettings::SetMobileOverride(c.Phone);
        auto& rate = Label<game::TargetFrameSwitch>(RateAt);
        Next();
        EXPECT_EQ(engine::Time::TargetFrameRate(), c.Start);
        EXPECT_EQ(rate.CurrentFpsText->GetText(), "Max FPS: " + std::to_string(c.Start));
        // The rate changes without the switch being told, so the click has to go by the current
        // rate: 45 becomes 60, and 60 becomes 30.
        engine::Time::SetTargetFrameRate(c.Before);
        TapAt(RateAt);
        EXPECT_EQ(engine::Time::TargetFrameRate(), c.Before == 60 ? 30 : 60);
        EXPECT_EQ(rate.CurrentFpsText->GetText(), "Max FPS: " + std::to_string(engine::Time::TargetFrameRate()));
        // The second click starts from the table's value, set by hand. In the 45 row the first
        // click gave 60, and the 30 written here turns into 60 again.
        engine::Time::SetTargetFrameRate(c.FirstClick);
        TapAt(RateAt);
        EXPECT_EQ(engine::Time::TargetFrameRate(), c.SecondClick);
        CurrentScene().Destroy(rate.GetTransform().Parent()->GetObject());
        Next();
    }
}

} // namespace
