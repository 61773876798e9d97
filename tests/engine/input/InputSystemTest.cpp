/*
 * Feeds InputSystem injected events, advances frames and reads the outcome back through Input, so
 * results don't depend on real devices. Injected key, mouse and touch events show once the next
 * frame begins, which is why the tests inject, run a frame and then check. The cases cover the
 * unopened state, the flip from window to screen coordinates, the clock behind the axes, mobile
 * emulation, focus loss and reset. InputSystem and Time are reached through static calls, so their
 * state outlives a test object and has to be put back between tests.
 */
#include "engine/input/InputSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "tests/engine/input/InputFixture.h"

namespace engine {
namespace {

class InputSystemTest : public inputtest::InputFixture {
protected:
    // One test writes straight into Time::State(), so the clocks go back to their start here.
    // Otherwise a time scale of 0 would carry over into the next test in the same process.
    void TearDown() override {
        Time::Reset();
        InputFixture::TearDown();
    }
    // One component of the unit gravity vector for a tilt angle: 45 degrees gives about 0.707.
    static float Sin(float degrees) { return std::sin(degrees * math::Deg2Rad); }
};

TEST_F(InputSystemTest, WithoutOpenNothingIsPolled) {
    EXPECT_FALSE(InputSystem::IsOpen());
    const WindowEvents events = InputSystem::PumpEvents();
    EXPECT_FALSE(events.QuitRequested);
    EXPECT_FALSE(events.Resized);
    EXPECT_FALSE(events.FocusLost);
    EXPECT_FALSE(InputSystem::IsOpen());
    InputSystem::Close(); // closing what never opened is harmless
}

TEST_F(InputSystemTest, WindowPointsBecomeScreenPixels) {
    // The y axis flips against the screen height while x passes through: at height 720, window y
    // 20 becomes 720 - 20 = 700. With the height taken as 0, y 4 becomes -4.
    struct Case {
        int Width, Height;
        Vector2 Window, Screen;
    };
    const Case cases[] = {
        {1280, 720, {0, 0}, {0, 720}},
        {1280, 720, {1280, 720}, {1280, 0}},
        {1280, 720, {100.5f, 20}, {100.5f, 700}},
        {640, 480, {320, 240}, {320, 240}},
        {-5, -5, {3, 4}, {3, -4}}, // a bad size counts as 0
    };
    for (const Case& item : cases) {
        InputSystem::SetScreenSize(item.Width, item.Height);
        EXPECT_EQ(InputSystem::ScreenFromWindow(item.Window), item.Screen);
    }
}

TEST_F(InputSystemTest, TheFrameHookReadsTheUnscaledFrameDurationFromTheClocks) {
    UseMap(R"({"Axes": {"Steer": {"PositiveKey": "D", "Sensitivity": 2}}})");
    InputSystem::InjectKey(KeyCode::D, true);
    // At sensitivity 2 per second, 0.1 s moves the axis by 0.2. With a time scale of 0, scaled
    // time would leave it at 0, so the expected value tells the two clocks apart.
    Time::State().UnscaledDeltaTime = 0.1f;
    Time::State().TimeScale = 0; // a paused game still steers the menus' axes
    InputSystem::BeginFrame(0.0);
    EXPECT_NEAR(Input::GetAxis("Steer"), 0.2f, 1e-6);
}

TEST_F(InputSystemTest, MobileEmulationTurnsTheMouseIntoTouchZero) {
    InputSystem::SetMobileEmulation(true);
    EXPECT_TRUE(InputSystem::MobileEmulation());
    // Places the pointer before the press, because a button event carries no position: the touch
    // later begins at (200, 100).
    InputSystem::InjectMouseMotion({200, 100}, {0, 0});
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0) << "a hovering mouse is no finger";

    // One row is one frame, and rows build on each other: the finger stays down from the press to
    // the release. To matters for drags alone.
    struct Step {
        int Action; // 0 press, 1 drag, 2 release, 3 nothing
        Vector2 To;
        TouchPhase Phase;
        Vector2 Delta;
    };
    const Step steps[] = {
        {0, {200, 100}, TouchPhase::Began, {0, 0}},
        {1, {230, 90}, TouchPhase::Moved, {30, -10}},
        {3, {}, TouchPhase::Stationary, {0, 0}},
        {1, {240, 95}, TouchPhase::Moved, {10, 5}},
        {2, {}, TouchPhase::Ended, {0, 0}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Step& step = steps[i];
        if (step.Action == 0) InputSystem::InjectMouseButton(MouseButton::Left, true);
        // MousePosition still holds the previous frame's value here, so the difference is this
        // frame's movement: (230, 90) - (200, 100) = (30, -10).
        if (step.Action == 1) InputSystem::InjectMouseMotion(step.To, step.To - Input::MousePosition());
        if (step.Action == 2) InputSystem::InjectMouseButton(MouseButton::Left, false);
        Frame();
        // Holds for the release row too: an ended touch stays listed for the frame that reports
        // Ended, and is gone one frame later.
        ASSERT_EQ(Input::TouchCount(), 1);
        const Touch touch = Input::GetTouch(0);
        EXPECT_EQ(touch.FingerId, 0);
        EXPECT_EQ(touch.Phase, step.Phase);
        EXPECT_EQ(touch.DeltaPosition, step.Delta);
        EXPECT_EQ(touch.Position, Input::MousePosition());
    }
    EXPECT_TRUE(Input::GetMouseButtonUp(MouseButton::Left)) << "the mouse still reads as a mouse";
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);

    // A real finger down first: the mouse takes the next free slot.
    InputSystem::InjectTouch(5, TouchAction::Down, {10, 10});
    // Device finger 5 gets slot 0, so the mouse becomes finger 1. FingerId is the slot, not the id
    // given by the device.
    Frame();
    InputSystem::InjectMouseButton(MouseButton::Left, true);
    InputSystem::InjectMouseButton(MouseButton::Right, true); // only the left button touches
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).FingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).Phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).Position, Vector2(240, 95));
}

TEST_F(InputSystemTest, MobileEmulationTiltsTheDeviceWithTheArrowKeys) {
    // Infinite sensitivity makes this axis jump to 1 or -1 in one frame, so an arrow key leaking
    // through to the keyboard could not hide behind a slow ramp.
    UseMap(R"({"Axes": {"Horizontal": {"PositiveKey": "Right", "NegativeKey": "Left", "Sensitivity": "inf"}}})");
    InputSystem::SetMobileEmulation(true);
    Frame();
    EXPECT_TRUE(Input::HasAccelerometer());
    EXPECT_EQ(Input::Acceleration(), Vector3(0, 0, -1)) << "lying flat, face up";

    // Angles carry over from row to row, so the order matters. A frame turns by 90 * 0.1 = 9
    // degrees: two frames give 18, and 36 degrees with Left held for five frames ends at 36 - 45 =
    // -9. Released keys let the angle return at the same rate and stop at 0. Ten frames of Down
    // would reach -90 but stop at -45.
    struct Step {
        KeyCode Key;
        bool Down;
        int Frames; // of 0.1 s, at 90 degrees per second
        float RollDegrees, PitchDegrees;
    };
    const Step steps[] = {
        {KeyCode::Right, true, 2, 18, 0},
        {KeyCode::Right, true, 3, 45, 0}, // held on: stops at the maximum
        {KeyCode::Right, false, 1, 36, 0},
        {KeyCode::Left, true, 5, -9, 0},   // 36 -> -9 over half a second
        {KeyCode::Up, true, 1, -18, 9},
        {KeyCode::Left, false, 1, -9, 18},
        {KeyCode::Up, false, 4, 0, 0},
        {KeyCode::Down, true, 10, 0, -45},
        {KeyCode::Down, false, 5, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        InputSystem::InjectKey(steps[i].Key, steps[i].Down);
        Frames(steps[i].Frames, 0.1f);
        const Vector3 pull = Input::Acceleration();
        const float x = Sin(steps[i].RollDegrees);
        const float y = Sin(steps[i].PitchDegrees);
        EXPECT_NEAR(pull.x, x, 1e-5);
        EXPECT_NEAR(pull.y, y, 1e-5);
        // The vector keeps length 1, so z is whatever x and y leave over, negative because the
        // device faces up. At 45 degrees of roll, x is about 0.707 and z about -0.707.
        EXPECT_NEAR(pull.z, -std::sqrt(1 - x * x - y * y), 1e-5);
        EXPECT_NEAR(glm::length(pull), 1.f, 1e-5);
        EXPECT_FALSE(Input::GetKey(steps[i].Key)) << "arrow keys tilt instead of reaching the keyboard";
        EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f);
    }

    // A scripted arrow key tilts as well.
    InputSystem::SetScript(InputScript::Parse("0 key Right down\n", "tilt.script"));
    // Five frames of 9 degrees reach the 45 degree limit from flat.
    Frames(5, 0.1f);
    EXPECT_NEAR(Input::Acceleration().x, Sin(45), 1e-5);

    // Back on the desktop: arrows are keys again and the accelerometer is gone.
    InputSystem::SetMobileEmulation(false);
    InputSystem::InjectKey(KeyCode::Right, true);
    Frame();
    EXPECT_FALSE(Input::HasAccelerometer());
    EXPECT_EQ(Input::Acceleration(), Vector3(0, 0, 0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Right));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.f);
}

TEST_F(InputSystemTest, LeavingMobileEmulationLiftsTheMouseFinger) {
    InputSystem::SetMobileEmulation(true);
    InputSystem::InjectMouseButton(MouseButton::Left, true);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    InputSystem::SetMobileEmulation(false);
    // The left button was never released, yet the touch ends. Without this the finger would stay
    // down with nothing left to lift it.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Ended);
    InputSystem::InjectMouseMotion({50, 50}, {1, 1});
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0) << "dragging the mouse no longer touches";
}

TEST_F(InputSystemTest, LosingFocusReleasesEverything) {
    InputSystem::InjectGamepadAdded(1, "Pad");
    InputSystem::InjectKey(KeyCode::W, true);
    InputSystem::InjectMouseButton(MouseButton::Left, true);
    InputSystem::InjectGamepadButton(1, GamepadButton::A, true);
    InputSystem::InjectTouch(77, TouchAction::Down, {5, 5});
    Frame();
    ASSERT_TRUE(Input::GetKey(KeyCode::W));
    ASSERT_EQ(Input::TouchCount(), 1);
    InputSystem::InjectFocusLost();
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_TRUE(Input::GetMouseButtonUp(MouseButton::Left));
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::A));
    // Focus loss cancels the touch where it was instead of ending it, so a game can tell an
    // interruption from a lifted finger. It stays listed for this one frame.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(0).Position, Vector2(5, 5));
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
}

TEST_F(InputSystemTest, ResetForgetsDevicesMapScriptAndEmulation) {
    UseMap(R"({"Buttons": {"Fire": {"Keys": ["Space"]}}})");
    InputSystem::InjectGamepadAdded(1, "Pad");
    InputSystem::InjectKey(KeyCode::Space, true);
    InputSystem::SetMobileEmulation(true);
    InputSystem::SetScript(InputScript::Parse("1 quit\n", "s"));
    Frame();
    // The frame before this makes the injected state live, and the frame after it would bring out
    // anything that survived, such as the held Space.
    InputSystem::Reset();
    Frame();
    EXPECT_EQ(Input::GamepadCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(InputSystem::MobileEmulation());
    EXPECT_FALSE(Input::HasAccelerometer());
    EXPECT_EQ(InputSystem::Script(), nullptr);
    EXPECT_TRUE(InputSystem::Map().Buttons.empty());
}

} // namespace
} // namespace engine
