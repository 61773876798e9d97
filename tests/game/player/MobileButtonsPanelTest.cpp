/*
 * Checks a panel that slides between two heights when its buttons are tapped and stores whether it
 * is open. A test fixes the stored state, calls Build to make the canvas, panel and buttons, then
 * reads the height after a counted number of frames. The panel covers 20 units a frame, so the
 * expected heights follow from the frame counts. Preferences must be written before Build, since
 * the panel takes up the stored state as it starts.
 */
#include "game/player/MobileButtonsPanel.h"

#include <gtest/gtest.h>

#include "engine/core/Preferences.h"
#include "tests/game/player/MobileFixture.h"

namespace {

using engine::Vector2;

class MobileButtonsPanelTest : public playertest::MobileFixture {
protected:
    // Builds the panel (closed at y -100, open at 200, 1000 units/s) and starts it.
    void Build() {
        engine::Canvas& canvas = MakeCanvas();
        Root = &canvas.GetObject();
        Panel = &MakeImage("Panel", canvas, {640, -100}, {600, 200}).GetObject().AddComponent<game::MobileButtonsPanel>();
        Panel->CloseY = -100;
        Panel->OpenY = 200;
        // The buttons hang on the canvas, not on the panel, so they stay put while it slides. The
        // panel spans x 340 to 940 and cannot cover them at x 1160 to 1240.
        OpenButton = &MakeButton("Open", canvas, OpenAt, {80, 80});
        CloseButton = &MakeButton("Close", canvas, CloseAt, {80, 80});
        Panel->OpenButton = OpenButton;
        Panel->CloseButton = CloseButton;
        Next();
    }
    static constexpr Vector2 OpenAt{1200, 40}, CloseAt{1200, 140};
    engine::SceneObject* Root = nullptr;
    game::MobileButtonsPanel* Panel = nullptr;
    game::ButtonCustom* OpenButton = nullptr;
    game::ButtonCustom* CloseButton = nullptr;
};

TEST_F(MobileButtonsPanelTest, StartsAsStoredWithoutSliding) {
    struct Case {
        int Stored; // -1: nothing stored
        float Y;
        bool Open;
    };
    for (const Case c : {Case{-1, -100, false}, Case{0, -100, false}, Case{1, 200, true}}) {
        SCOPED_TRACE(c.Stored);
        engine::Preferences::DeleteAll();
        if (c.Stored >= 0) engine::Preferences::SetInt("ButtonsPanelIsOpen", c.Stored);
        Build();
        // A panel sliding up from -100 would still be far below 200 after one frame.
        EXPECT_FLOAT_EQ(Panel->PanelY(), c.Y) << "in place at the first frame";
        Next(10);
        EXPECT_FLOAT_EQ(Panel->PanelY(), c.Y);
        EXPECT_EQ(Panel->IsOpen(), c.Open);
        EXPECT_EQ(OpenButton->GetObject().ActiveSelf(), !c.Open);
        EXPECT_EQ(CloseButton->GetObject().ActiveSelf(), c.Open);
        CurrentScene().Destroy(*Root);
        Next();
    }
}

TEST_F(MobileButtonsPanelTest, TheButtonsSlideItAtItsSpeedAndRememberTheState) {
    Build();
    TapAt(OpenAt);
    EXPECT_TRUE(Panel->IsOpen());
    EXPECT_EQ(engine::Preferences::GetInt("ButtonsPanelIsOpen", -1), 1);
    EXPECT_FALSE(OpenButton->GetObject().ActiveSelf());
    // Clicked in the frame of the lift, it moved 20 units in that frame's update and 20 in the next.
    EXPECT_NEAR(Panel->PanelY(), -60, 1e-3f);
    Next(5);
    EXPECT_NEAR(Panel->PanelY(), 40, 1e-3f);
    // Twenty frames could cover 400 units but only 160 are left, so the panel has to stop exactly
    // at OpenY.
    Next(20);
    EXPECT_FLOAT_EQ(Panel->PanelY(), 200);
    TapAt(CloseAt);
    EXPECT_FALSE(Panel->IsOpen());
    EXPECT_EQ(engine::Preferences::GetInt("ButtonsPanelIsOpen", -1), 0);
    Next(30);
    EXPECT_FLOAT_EQ(Panel->PanelY(), -100);
}

} // namespace
