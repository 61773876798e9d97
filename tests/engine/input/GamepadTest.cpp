/*
 * Checks that a gamepad shows new readings only after Flip: SetAxis and SetButton store what the
 * device reports, and the readers keep the old state until the frame starts. The tests therefore
 * follow the order set, flip, read.
 */
#include "engine/input/Gamepad.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace engine {
namespace {

TEST(GamepadTest, AxesAreSampledAtTheFrameStartAndClamped) {
    Gamepad pad(4, "Pad");
    pad.SetAxis(GamepadAxis::LeftX, 0.25f);
    EXPECT_EQ(pad.Axis(GamepadAxis::LeftX), 0.f) << "a reading waits for the frame start";
    pad.Flip();
    EXPECT_EQ(pad.Axis(GamepadAxis::LeftX), 0.25f);
    struct Case {
        GamepadAxis Axis;
        float Set;
        float Read;
    };
    // Sticks clamp to -1..1 and triggers to 0..1, so 3 reads as 1 while -0.5 on a trigger reads as
    // 0. NaN reads as 0 instead of spreading into game maths.
    const Case cases[] = {
        {GamepadAxis::LeftY, 3.f, 1.f},
        {GamepadAxis::RightX, -2.f, -1.f},
        {GamepadAxis::RightTrigger, -0.5f, 0.f},
        {GamepadAxis::LeftTrigger, 0.75f, 0.75f},
        {GamepadAxis::RightY, std::numeric_limits<float>::quiet_NaN(), 0.f},
        {GamepadAxis::None, 1.f, 0.f},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(static_cast<int>(item.Axis));
        pad.SetAxis(item.Axis, item.Set);
        pad.Flip();
        EXPECT_EQ(pad.Axis(item.Axis), item.Read);
    }
}

TEST(GamepadTest, TheDpadReadsAsTwoAxes) {
    struct Case {
        std::vector<GamepadButton> Held;
        float X;
        float Y;
    };
    // Right and up count +1, left and down -1, so opposite directions held together cancel: -1 + 1
    // = 0.
    const Case cases[] = {
        {{}, 0, 0},
        {{GamepadButton::DpadRight}, 1, 0},
        {{GamepadButton::DpadLeft}, -1, 0},
        {{GamepadButton::DpadUp}, 0, 1},
        {{GamepadButton::DpadDown, GamepadButton::DpadLeft}, -1, -1},
        {{GamepadButton::DpadLeft, GamepadButton::DpadRight}, 0, 0},
    };
    for (const Case& item : cases) {
        // A new pad for each case, since buttons held in one would still be held in the next.
        Gamepad pad(1, "Pad");
        for (GamepadButton button : item.Held) pad.SetButton(button, true);
        pad.SetAxis(GamepadAxis::DpadX, 0.5f); // derived axes cannot be set
        pad.Flip();
        EXPECT_EQ(pad.Axis(GamepadAxis::DpadX), item.X);
        EXPECT_EQ(pad.Axis(GamepadAxis::DpadY), item.Y);
    }
}

TEST(GamepadTest, ButtonsChangeAtTheFrameStart) {
    Gamepad pad(1, "Pad");
    pad.SetButton(GamepadButton::Y, true);
    EXPECT_FALSE(pad.Held(GamepadButton::Y));
    pad.Flip();
    EXPECT_TRUE(pad.Held(GamepadButton::Y));
    EXPECT_TRUE(pad.Down(GamepadButton::Y));
    pad.SetButton(GamepadButton::Y, false);
    pad.Flip();
    EXPECT_TRUE(pad.Up(GamepadButton::Y));
    // None may be passed in, but it has no state to hold.
    pad.SetButton(GamepadButton::None, true);
    pad.Flip();
    EXPECT_FALSE(pad.Held(GamepadButton::None));
}

} // namespace
} // namespace engine
