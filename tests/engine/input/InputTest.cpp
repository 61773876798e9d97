/*
 * Checks what game code reads from Input: keys, named axes and buttons, mouse, gamepads, touches,
 * acceleration and the cursor lock. The tests inject events through InputSystem, start a frame and
 * compare the answers, mostly against the shared TestMap. Many are tables whose rows are
 * successive frames, so held keys and axis values carry over from one row to the next and the rows
 * can't be reordered freely. Times and rates are picked so that the expected numbers can be worked
 * out by hand.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/input/InputFixture.h"

namespace engine {
namespace {

// Steer, Snappy and Instant share the D and A keys, so one key press shows three kinds of
// smoothing side by side. Changing a rate or dead zone here changes the expected numbers in the
// tests below. Enter names a pad button through the key list, which ties the key names to the
// gamepad.
constexpr const char* TestMap = R"({
  "Axes": {
    "Steer":   { "PositiveKey": "D", "NegativeKey": "A", "AltPositiveKey": "Right", "AltNegativeKey": "Left",
                 "GamepadAxis": "Left X", "DeadZone": 0.2, "Gravity": 2, "Sensitivity": 4 },
    "Snappy":  { "PositiveKey": "D", "NegativeKey": "A", "Gravity": 2, "Sensitivity": 4, "Snap": true },
    "Instant": { "PositiveKey": "D", "NegativeKey": "A", "Gravity": "inf", "Sensitivity": "inf" },
    "Look":    { "MouseAxis": "Mouse X", "Sensitivity": 0.1 },
    "Lift":    { "MouseAxis": "Mouse Y", "Sensitivity": 0.5 },
    "Zoom":    { "MouseAxis": "Mouse Wheel", "Sensitivity": 2 },
    "Brake":   { "GamepadAxis": "Left Trigger", "DeadZone": 0, "PositiveGamepadButton": "B", "Sensitivity": "inf" },
    "Flipped": { "GamepadAxis": "Left Y", "Invert": true, "DeadZone": 0 },
    "Dpad":    { "GamepadAxis": "Dpad X", "DeadZone": 0 }
  },
  "Buttons": {
    "HandBrake": { "Keys": ["Space", "Keypad 0"], "GamepadButtons": ["A"] },
    "Enter":     { "Keys": ["Gamepad Button 3"] }
  }
})";

class InputTest : public inputtest::InputFixture {
protected:
    // The map goes in after the base setup, so each test starts with these names defined. A test
    // that calls InputSystem::Reset has to load the map again.
    void SetUp() override {
        InputFixture::SetUp();
        UseMap(TestMap);
    }
    static void Key(KeyCode key, bool down) { InputSystem::InjectKey(key, down); }
    // Packs the three key queries into one string, so a single comparison also catches an answer
    // that should be false. H is held, D went down, U went up: a press reads "HD", later held
    // frames "H", the release frame "U", and rest "-".
    static std::string KeyFrame(KeyCode key) {
        std::string out;
        if (Input::GetKey(key)) out += 'H';
        if (Input::GetKeyDown(key)) out += 'D';
        if (Input::GetKeyUp(key)) out += 'U';
        return out.empty() ? "-" : out;
    }
    // The same letters as KeyFrame, but for a named button of the map.
    static std::string ButtonFrame(const char* name) {
        std::string out;
        if (Input::GetButton(name)) out += 'H';
        if (Input::GetButtonDown(name)) out += 'D';
        if (Input::GetButtonUp(name)) out += 'U';
        return out.empty() ? "-" : out;
    }
};

TEST_F(InputTest, KeyChangesShowAtTheNextFrameAndHoldForAllOfIt) {
    Key(KeyCode::R, true);
    EXPECT_EQ(KeyFrame(KeyCode::R), "-") << "nothing changes before the frame starts";
    Frame();
    for (int read = 0; read < 3; ++read) EXPECT_EQ(KeyFrame(KeyCode::R), "HD") << "read " << read;
    Key(KeyCode::R, false); // mid-frame: this frame keeps its answers
    EXPECT_EQ(KeyFrame(KeyCode::R), "HD");
    Frame();
    EXPECT_EQ(KeyFrame(KeyCode::R), "U");
    Frame();
    EXPECT_EQ(KeyFrame(KeyCode::R), "-");

    // A tap between frames is one pressed frame, then one released frame.
    Key(KeyCode::Escape, true);
    // Both events arrive before one frame. The release is put off to the following frame, because
    // applying both at once would lose the tap.
    Key(KeyCode::Escape, false);
    Frame();
    EXPECT_EQ(KeyFrame(KeyCode::Escape), "HD");
    Frame();
    EXPECT_EQ(KeyFrame(KeyCode::Escape), "U");
    EXPECT_EQ(KeyFrame(KeyCode::R), "-");
}

TEST_F(InputTest, KeyAxesRampWithSensitivityAndFallWithGravity) {
    // Keys holds the changes made before the frame, and an empty list keeps what is held. When A
    // replaces D at 0.8, Steer moves to 0.8 - 0.2 = 0.6, while Snappy first drops to 0 and lands
    // on -0.2. In the last row Left is an alternative key of Steer alone, so Snappy just falls
    // back by gravity from -0.2 to -0.1.
    struct Step {
        std::vector<std::pair<KeyCode, bool>> Keys;
        float Steer;
        float SteerRaw;
        float Snappy;
    };
    // Frames of 0.05 s: sensitivity 4 moves 0.2 a frame, gravity 2 moves 0.1.
    const Step steps[] = {
        {{{KeyCode::D, true}}, 0.2f, 1, 0.2f},
        {{}, 0.4f, 1, 0.4f},
        {{}, 0.6f, 1, 0.6f},
        {{}, 0.8f, 1, 0.8f},
        {{}, 1.f, 1, 1.f},
        {{}, 1.f, 1, 1.f},
        {{{KeyCode::D, false}}, 0.9f, 0, 0.9f},
        {{}, 0.8f, 0, 0.8f},
        // The opposite key: from where it is, or from 0 with Snap.
        {{{KeyCode::A, true}}, 0.6f, -1, -0.2f},
        {{}, 0.4f, -1, -0.4f},
        // Both directions held: back toward 0 with gravity.
        {{{KeyCode::D, true}}, 0.3f, 0, -0.3f},
        {{{KeyCode::D, false}, {KeyCode::A, false}}, 0.2f, 0, -0.2f},
        // The alternative keys count the same.
        {{{KeyCode::Left, true}}, 0.f, -1, -0.1f},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        for (const auto& [key, down] : steps[i].Keys) Key(key, down);
        Frame(0.05f);
        EXPECT_NEAR(Input::GetAxis("Steer"), steps[i].Steer, 1e-5);
        // The raw value skips the smoothing, so it is exactly -1, 0 or 1 for keys, and 0 while
        // both directions are held.
        EXPECT_EQ(Input::GetAxisRaw("Steer"), steps[i].SteerRaw);
        EXPECT_NEAR(Input::GetAxis("Snappy"), steps[i].Snappy, 1e-5);
    }
}

TEST_F(InputTest, SmoothingDoesNotDependOnTheFrameRate) {
    Key(KeyCode::D, true);
    // 4 frames * 0.05 s and 20 frames * 0.01 s both make 0.2 s, which at sensitivity 4 gives 0.8.
    // Staying below 1 matters: at the limit, both runs would agree whatever the frame rate did.
    Frames(4, 0.05f);
    const float coarse = Input::GetAxis("Steer");
    // Clears the held key and the ramped axis so the second run starts from 0. The map goes too,
    // hence the reload.
    InputSystem::Reset();
    UseMap(TestMap);
    Key(KeyCode::D, true);
    Frames(20, 0.01f);
    EXPECT_NEAR(Input::GetAxis("Steer"), coarse, 1e-5);
    EXPECT_NEAR(coarse, 0.8f, 1e-5);
}

TEST_F(InputTest, InfiniteRatesJump) {
    Key(KeyCode::A, true);
    Frame();
    EXPECT_EQ(Input::GetAxis("Instant"), -1.f);
    Key(KeyCode::A, false);
    Frame();
    EXPECT_EQ(Input::GetAxis("Instant"), 0.f);
    // Infinity times zero is NaN in floating point, and a NaN stored in the axis would stay there
    // in later frames.
    Frame(0); // a zero-length frame must not turn infinity into NaN
    EXPECT_EQ(Input::GetAxis("Instant"), 0.f);
}

TEST_F(InputTest, GamepadAxesLoseTheirDeadZoneAndCompeteWithKeys) {
    InputSystem::InjectGamepadAdded(11, "Pad");
    // What remains past the dead zone is stretched to the full range: (0.6 - 0.2) / (1 - 0.2) =
    // 0.5. A stick at exactly 0.2 still reads 0, and full deflection still reaches 1.
    struct Case {
        float Stick;
        float Steer; // dead zone 0.2, rescaled
    };
    const Case cases[] = {{0, 0}, {0.1f, 0}, {0.2f, 0}, {-0.2f, 0}, {0.6f, 0.5f}, {-0.6f, -0.5f}, {1, 1}, {-1, -1}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Stick);
        InputSystem::InjectGamepadAxis(11, GamepadAxis::LeftX, item.Stick);
        // One frame is enough even for the jump from 1 to -1, because stick values are not ramped
        // the way keys are.
        Frame();
        EXPECT_NEAR(Input::GetAxis("Steer"), item.Steer, 1e-6);
        EXPECT_NEAR(Input::GetAxisRaw("Steer"), item.Steer, 1e-6);
    }
    // The larger magnitude wins: the stick over a key just pressed, the key's raw 1 over the stick.
    InputSystem::InjectGamepadAxis(11, GamepadAxis::LeftX, -0.6f);
    Key(KeyCode::D, true);
    Frame(0.05f);
    // After 0.05 s the key has ramped to 0.2, which loses to the stick's 0.5. The raw key value is
    // 1 at once and wins.
    EXPECT_NEAR(Input::GetAxis("Steer"), -0.5f, 1e-6);
    EXPECT_EQ(Input::GetAxisRaw("Steer"), 1.f);

    InputSystem::InjectGamepadAxis(11, GamepadAxis::LeftY, 0.25f);
    InputSystem::InjectGamepadAxis(11, GamepadAxis::LeftTrigger, 0.3f);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Flipped"), -0.25f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Brake"), 0.3f);
    InputSystem::InjectGamepadButton(11, GamepadButton::B, true);
    InputSystem::InjectGamepadButton(11, GamepadButton::DpadLeft, true);
    Frame();
    // The button counts as a full 1 and beats the trigger's 0.3. With infinite sensitivity it gets
    // there in a single frame.
    EXPECT_EQ(Input::GetAxis("Brake"), 1.f);
    EXPECT_EQ(Input::GetAxis("Dpad"), -1.f);
}

TEST_F(InputTest, MouseAxesAreScaledDeltasOfOneFrame) {
    InputSystem::InjectMouseMotion({10, 10}, {6, 1});
    InputSystem::InjectMouseMotion({14, 13}, {29, 3}); // several events add up
    InputSystem::InjectMouseWheel({0, 1});
    Frame();
    // The deltas 6 + 29 = 35 times 0.1 give 3.5. Likewise Lift is (1 + 3) * 0.5 = 2 and Zoom is 1
    // * 2 = 2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Look"), 3.5f) << "mouse axes are not limited to 1";
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Look"), 3.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Lift"), 2.f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Zoom"), 2.f);
    EXPECT_EQ(Input::MouseDelta(), Vector2(35, 4));
    EXPECT_EQ(Input::MouseScrollDelta(), Vector2(0, 1));
    EXPECT_EQ(Input::MousePosition(), Vector2(14, 13));
    // With no new events the movement and the wheel fall back to 0, while the position stays at
    // the last one reported.
    Frame();
    EXPECT_EQ(Input::GetAxis("Look"), 0.f);
    EXPECT_EQ(Input::GetAxis("Zoom"), 0.f);
    EXPECT_EQ(Input::MouseDelta(), Vector2(0, 0));
    EXPECT_EQ(Input::MousePosition(), Vector2(14, 13));
}

TEST_F(InputTest, NamedButtonsChangeWhenAllTheirSourcesTogetherDo) {
    InputSystem::InjectGamepadAdded(5, "Pad");
    // Down and up are judged on the sources combined, not on each key. In the fourth row Keypad 0
    // takes over in the same frame in which A is let go, so the button stays held with no edge.
    struct Step {
        std::vector<KeyCode> Press, Release;
        std::vector<GamepadButton> PadPress, PadRelease;
        const char* Frame;
    };
    const Step steps[] = {
        {{KeyCode::Space}, {}, {}, {}, "HD"},
        {{}, {}, {GamepadButton::A}, {}, "H"},   // a second source: no second press
        {{}, {KeyCode::Space}, {}, {}, "H"},     // one source left: still held
        {{KeyCode::Keypad0}, {}, {}, {GamepadButton::A}, "H"},
        {{}, {KeyCode::Keypad0}, {}, {}, "U"},
        {{}, {}, {}, {}, "-"},
        {{KeyCode::Space}, {KeyCode::Space}, {}, {}, "HD"}, // a tap
        {{}, {}, {}, {}, "U"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // Presses go in before releases, so a row naming the same key in both lists is a tap.
        for (KeyCode key : steps[i].Press) Key(key, true);
        for (KeyCode key : steps[i].Release) Key(key, false);
        for (GamepadButton button : steps[i].PadPress) InputSystem::InjectGamepadButton(5, button, true);
        for (GamepadButton button : steps[i].PadRelease) InputSystem::InjectGamepadButton(5, button, false);
        Frame();
        EXPECT_EQ(ButtonFrame("HandBrake"), steps[i].Frame);
    }
}

TEST_F(InputTest, UnknownNamesAreReportedOncePerName) {
    Frame();
    for (int call = 0; call < 5; ++call) {
        EXPECT_EQ(Input::GetAxis("Throttle"), 0.f);
        EXPECT_EQ(Input::GetAxisRaw("Throttle"), 0.f);
        EXPECT_FALSE(Input::GetButton("Horn"));
        EXPECT_FALSE(Input::GetButtonDown("Horn"));
        EXPECT_FALSE(Input::GetButtonUp("Horn"));
        // Axes and buttons are looked up separately, so a name defined as the other kind is
        // reported as unknown too.
        EXPECT_EQ(Input::GetAxis("HandBrake"), 0.f) << "a button is not an axis";
        EXPECT_FALSE(Input::GetButton("Steer")) << "an axis is not a button";
    }
    // Five rounds of seven calls leave four lines, in the order of first use. Reports are kept per
    // name and kind: GetAxis and GetAxisRaw share one, and so do the three button queries.
    const std::vector<std::string> expected = {
        "Input axis 'Throttle' is not defined in the input map",
        "Input button 'Horn' is not defined in the input map",
        "Input axis 'HandBrake' is not defined in the input map",
        "Input button 'Steer' is not defined in the input map",
    };
    std::vector<std::string> lines;
    for (const LogLine& line : Logged.Lines()) {
        EXPECT_EQ(line.Level, LogLevel::Error);
        lines.push_back(line.Message);
    }
    EXPECT_EQ(lines, expected);
}

TEST_F(InputTest, MousePositionsAreScreenPixelsFromTheBottomLeft) {
    InputSystem::SetScreenSize(800, 600);
    struct Case {
        Vector2 Window;
        Vector2 Screen;
    };
    const Case cases[] = {{{0, 0}, {0, 600}}, {{10, 20}, {10, 580}}, {{799, 600}, {799, 0}}, {{400, 300}, {400, 300}}};
    for (const Case& item : cases) {
        // InjectMouseMotion takes screen coordinates, so the window point is converted first.
        // Window y 20 at height 600 arrives as 580.
        InputSystem::InjectMouseMotion(InputSystem::ScreenFromWindow(item.Window), {0, 0});
        Frame();
        EXPECT_EQ(Input::MousePosition(), item.Screen);
    }
}

TEST_F(InputTest, MouseButtonsFollowTheFrames) {
    InputSystem::InjectMouseButton(MouseButton::Left, true);
    InputSystem::InjectMouseButton(MouseButton::Right, true);
    InputSystem::InjectMouseButton(MouseButton::Right, false);
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(MouseButton::Left));
    EXPECT_TRUE(Input::GetMouseButtonDown(MouseButton::Left));
    // Right was pressed and released before this frame, so it shows as pressed now and as released
    // in the next one.
    EXPECT_TRUE(Input::GetMouseButtonDown(MouseButton::Right));
    EXPECT_FALSE(Input::GetMouseButton(MouseButton::Middle));
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(MouseButton::Left));
    EXPECT_FALSE(Input::GetMouseButtonDown(MouseButton::Left));
    EXPECT_TRUE(Input::GetMouseButtonUp(MouseButton::Right));
    EXPECT_FALSE(Input::GetMouseButton(MouseButton::Right));
}

TEST_F(InputTest, TheEarliestConnectedPadIsPlayerOne) {
    InputSystem::InjectGamepadAdded(7, "First");
    InputSystem::InjectGamepadAdded(3, "Second");
    InputSystem::InjectGamepadAdded(7, "First again"); // already known
    // Player order follows connection, not device id: pad 7 is player 0 and pad 3 is player 1, and
    // adding 7 again changes neither order nor count. Had pad 3's -1 been mixed in, it would have
    // beaten pad 7's 0.5 on Steer.
    InputSystem::InjectGamepadAxis(7, GamepadAxis::LeftX, 0.6f);
    InputSystem::InjectGamepadAxis(3, GamepadAxis::LeftX, -1.f);
    InputSystem::InjectGamepadButton(3, GamepadButton::A, true);
    Frame();
    ASSERT_EQ(Input::GamepadCount(), 2);
    EXPECT_NEAR(Input::GetAxis("Steer"), 0.5f, 1e-6) << "named axes read player 1";
    EXPECT_FALSE(Input::GetButton("HandBrake")) << "player 2's button is not player 1's";
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::A, 1));
    // Reading a pad axis directly applies no dead zone, so this is 0.6 where Steer gives 0.5.
    EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX, 0), 0.6f);
    EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX, 1), -1.f);

    InputSystem::InjectGamepadButton(7, GamepadButton::Y, true);
    Frame();
    // The numbered gamepad keys follow player 1: Y is button 3 and A is button 0.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::GamepadButton3));
    EXPECT_EQ(ButtonFrame("Enter"), "HD");

    // Player 1 leaves while holding Y; the second pad moves up and its held A counts now.
    InputSystem::InjectGamepadRemoved(7);
    Frame();
    ASSERT_EQ(Input::GamepadCount(), 1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::GamepadButton3));
    EXPECT_EQ(ButtonFrame("Enter"), "U");
    // A was pressed long before, but for the named button it is a new press, since the pad has
    // only now become player 1.
    EXPECT_EQ(ButtonFrame("HandBrake"), "HD");
    EXPECT_TRUE(Input::GetKey(KeyCode::GamepadButton0));
    EXPECT_EQ(Input::GetAxis("Steer"), -1.f);

    InputSystem::InjectGamepadRemoved(3);
    InputSystem::InjectGamepadButton(3, GamepadButton::B, true); // a removed pad's late event
    Frame();
    EXPECT_EQ(Input::GamepadCount(), 0);
    // The late B event must not bring the pad back. Its held A is let go with the pad, which gives
    // the named button a normal release frame.
    EXPECT_EQ(ButtonFrame("HandBrake"), "U");
    EXPECT_EQ(Input::GetAxis("Steer"), 0.f);
    EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::A, 0));
    // Player numbers with no pad behind them, negative ones included, read as not pressed or 0.
    EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::A, -1));
    EXPECT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX, 3), 0.f);
}

TEST_F(InputTest, AccelerationIsZeroWithoutAnAccelerometer) {
    Frame();
    EXPECT_FALSE(Input::HasAccelerometer());
    EXPECT_EQ(Input::Acceleration(), Vector3(0, 0, 0));
    InputSystem::InjectAcceleration({0.25f, -0.5f, -0.8f});
    // Acceleration reads back right after the injection, with no frame in between, unlike keys and
    // buttons.
    EXPECT_TRUE(Input::HasAccelerometer());
    EXPECT_EQ(Input::Acceleration(), Vector3(0.25f, -0.5f, -0.8f));
}

TEST_F(InputTest, TouchesOutsideTheListReadAsCanceled) {
    InputSystem::InjectTouch(42, TouchAction::Down, {30, 40});
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).FingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).Position, Vector2(30, 40));
    EXPECT_EQ(Input::Touches().size(), 1u);
    // An index below, just past or far beyond the list yields a placeholder touch with finger -1,
    // so callers can recognise it by its id or phase.
    for (int index : {-1, 1, 99}) {
        const Touch touch = Input::GetTouch(index);
        EXPECT_EQ(touch.FingerId, -1);
        EXPECT_EQ(touch.Phase, TouchPhase::Canceled);
    }
}

TEST_F(InputTest, TheCursorLockModeIsKept) {
    EXPECT_EQ(Input::GetCursorLockMode(), CursorLockMode::None);
    Input::SetCursorLockMode(CursorLockMode::Locked);
    Frame();
    EXPECT_EQ(Input::GetCursorLockMode(), CursorLockMode::Locked);
}

TEST_F(InputTest, ANewMapStartsItsNamesFromRest) {
    Key(KeyCode::D, true);
    Frames(3, 0.05f);
    ASSERT_GT(Input::GetAxis("Steer"), 0.f);
    (void)Input::GetAxis("Later");
    UseMap(R"({"Axes": {"Steer": {"PositiveKey": "D"}, "Later": {}}})");
    // The new map takes Steer from 0.6 to 0 at once, before a frame runs, even though D is still
    // held.
    EXPECT_EQ(Input::GetAxis("Steer"), 0.f);
    EXPECT_EQ(Input::GetAxis("Later"), 0.f);
    EXPECT_EQ(Logged.Errors(), 1) << "only the first map lacked 'Later'";
    Frame(0.05f);
    // D needs no new press to count under the new map. The map gives no sensitivity, and the
    // default moves the axis 3 per second: 0.05 * 3 = 0.15, starting from 0 and not from the old
    // value.
    EXPECT_NEAR(Input::GetAxis("Steer"), 0.15f, 1e-6);
}

} // namespace
} // namespace engine
