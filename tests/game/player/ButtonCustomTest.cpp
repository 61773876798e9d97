/*
 * Puts one button on a canvas, plays finger events on it a frame at a time and compares the words
 * its four listeners append to a shared log. The log fixes the order of the events as well as
 * their number. The table test reuses the same button for its cases, so they depend on the
 * clean-up at the end of the loop; the last test checks what disabling does to a held press.
 */
#include "game/player/ButtonCustom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/player/MobileFixture.h"

namespace {

using engine::TouchAction;
using engine::Vector2;

class ButtonCustomTest : public playertest::MobileFixture {
protected:
    void SetUp() override {
        MobileFixture::SetUp();
        Button = &MakeButton("Pedal", MakeCanvas(), {200, 200});
        // The trailing space keeps the words apart, so the expected strings must end in one too.
        Button->OnPointerEnterAction.Subscribe([this] { Log += "enter "; });
        Button->OnPointerExitAction.Subscribe([this] { Log += "exit "; });
        Button->OnPointerDownAction.Subscribe([this] { Log += "down "; });
        Button->OnPointerUpAction.Subscribe([this] { Log += "up "; });
    }
    game::ButtonCustom* Button = nullptr;
    std::string Log;
};

struct Touch {
    int Finger;
    TouchAction Action;
    Vector2 At;
};
constexpr Vector2 On{200, 200}, AlsoOn{230, 180}, Off{600, 200};

// What the listeners hear, step by step: each step is one frame; the last column is the log
// after every step (and a frame after the last one, when lifted fingers are gone).
TEST_F(ButtonCustomTest, ReportsTheFirstArrivalAndTheLastDepartureOfAllFingers) {
    struct Case {
        const char* Name;
        bool ReleaseOnExit;
        std::vector<Touch> Steps;
        const char* Heard;
        bool PressedAtEnd;
    };
    const Case cases[] = {
        {"a tap", true, {{1, TouchAction::Down, On}, {1, TouchAction::Up, On}}, "enter down up exit ", false},
        {"a finger sliding off releases", true,
         {{1, TouchAction::Down, On}, {1, TouchAction::Move, Off}}, "enter down up exit ", false},
        {"its lift then changes nothing", true,
         {{1, TouchAction::Down, On}, {1, TouchAction::Move, Off}, {1, TouchAction::Up, Off}}, "enter down up exit ",
         false},
        {"sliding back does not press again", true,
         {{1, TouchAction::Down, On}, {1, TouchAction::Move, Off}, {1, TouchAction::Move, On}},
         "enter down up exit enter ", false},
        {"without ReleaseOnExit the press lasts to the lift", false,
         {{1, TouchAction::Down, On}, {1, TouchAction::Move, Off}}, "enter down exit ", true},
        {"two fingers: the first lift keeps it pressed", true,
         {{1, TouchAction::Down, On}, {2, TouchAction::Down, AlsoOn}, {1, TouchAction::Up, On}}, "enter down ", true},
        {"two fingers: the last lift releases", true,
         {{1, TouchAction::Down, On},
          {2, TouchAction::Down, AlsoOn},
          {1, TouchAction::Up, On},
          {2, TouchAction::Up, AlsoOn}},
         "enter down up exit ", false},
        {"a finger landing off it and sliding on only enters", true,
         {{1, TouchAction::Down, Off}, {1, TouchAction::Move, On}}, "enter ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Button->ReleaseOnExit = c.ReleaseOnExit;
        for (const Touch& touch : c.Steps) {
            Finger(touch.Finger, touch.Action, touch.At);
            Next();
        }
        Next();
        EXPECT_EQ(Log, c.Heard);
        EXPECT_EQ(Button->Pressed, c.PressedAtEnd);
        // Lift everything and start the next case from a quiet button.
        for (int finger : {1, 2}) Up(finger, Off);
        // The lifts can still trigger events, such as the up of the row that ends pressed, so the
        // log is cleared only after they have played out.
        Next(2);
        Log.clear();
    }
}

TEST_F(ButtonCustomTest, DisablingReleasesWhatIsHeldAndIgnoresTheStaleLift) {
    Down(1, On);
    Next();
    ASSERT_EQ(Log, "enter down ");
    // No frame runs between this call and the checks: the up and the exit must be reported from
    // within SetEnabled itself.
    Button->SetEnabled(false);
    EXPECT_EQ(Log, "enter down up exit ");
    EXPECT_FALSE(Button->Pressed);
    EXPECT_FALSE(Button->PointerEnter);
    Button->SetEnabled(true);
    // Finger 1 stayed down through the disabling, so its lift reaches a button that has already
    // reported the release.
    Up(1, On);
    Next(2);
    EXPECT_EQ(Log, "enter down up exit ") << "the old finger's lift is not a second release";
    // A new finger still presses the button; this test does not clear the log, so the new words
    // come after the old ones.
    Down(2, On);
    Next();
    EXPECT_EQ(Log, "enter down up exit enter down ");
}

} // namespace
