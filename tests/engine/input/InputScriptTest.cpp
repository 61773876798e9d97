/*
 * Checks the text scripts that replay input at set times: how lines are parsed, how events are
 * ordered, and how InputSystem applies them as frames pass. Parsing tests inspect an InputScript
 * directly. Replay tests hand one to SetScript, advance the fixture's clock with Frame and read
 * the result through Input. A bad line is logged with its file and line number and skipped, while
 * button and axis names are checked against the input map only during replay. A map or script has
 * to be installed before the frames that should use it.
 */
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "tests/engine/input/InputFixture.h"

namespace engine {
namespace {

using Kind = InputScript::Kind;

class InputScriptTest : public inputtest::InputFixture {
protected:
    // Keeps only the error lines, so that lines of other levels do not disturb the exact
    // comparisons below.
    std::vector<std::string> Errors() const {
        std::vector<std::string> lines;
        for (const LogLine& line : Logged.Lines()) {
            if (line.Level == LogLevel::Error) lines.push_back(line.Message);
        }
        return lines;
    }
};

TEST_F(InputScriptTest, EveryEventKindReads) {
    // Covers the loose parts of the format: blank lines, comments after an event, tabs, a "\r\n"
    // line end and a last line without a line end. A name is what stands between the kind and the
    // last word, so "key Left Shift down" gives the name "Left Shift".
    const InputScript script = InputScript::Parse("# header comment\n"
                                                  "\n"
                                                  "0     key W down\n"
                                                  "0.5   key Left Shift down   # names may have spaces\n"
                                                  "1.25  key keypad 8 up\r\n"
                                                  "2     button HandBrake down\n"
                                                  "2.5\tbutton HandBrake up\n"
                                                  "3     axis Mouse X -0.5\n"
                                                  "3.5   axis Mouse X release\n"
                                                  "4     touch 2 down 100 200\n"
                                                  "4.1   touch 2 move 110.5 190\n"
                                                  "4.2   touch -3 up 0 1e3\n"
                                                  "9     quit",
                                                  "drive.script");
    EXPECT_EQ(script.ErrorCount(), 0);
    EXPECT_EQ(Logged.Errors(), 0);
    EXPECT_EQ(script.File(), "drive.script");
    struct Expected {
        double Time;
        int Line;
        Kind What;
        KeyCode Key;
        const char* Name;
        bool Down;
        float Value;
        std::int64_t Finger;
        TouchAction Action;
        Vector2 Position;
    };
    const Expected expected[] = {
        {0, 3, Kind::Key, KeyCode::W, "W", true, 0, 0, TouchAction::Down, {0, 0}},
        {0.5, 4, Kind::Key, KeyCode::LeftShift, "Left Shift", true, 0, 0, TouchAction::Down, {0, 0}},
        {1.25, 5, Kind::Key, KeyCode::Keypad8, "keypad 8", false, 0, 0, TouchAction::Down, {0, 0}},
        {2, 6, Kind::Button, KeyCode::None, "HandBrake", true, 0, 0, TouchAction::Down, {0, 0}},
        {2.5, 7, Kind::Button, KeyCode::None, "HandBrake", false, 0, 0, TouchAction::Down, {0, 0}},
        {3, 8, Kind::Axis, KeyCode::None, "Mouse X", false, -0.5f, 0, TouchAction::Down, {0, 0}},
        {3.5, 9, Kind::AxisRelease, KeyCode::None, "Mouse X", false, 0, 0, TouchAction::Down, {0, 0}},
        {4, 10, Kind::Touch, KeyCode::None, "", false, 0, 2, TouchAction::Down, {100, 200}},
        {4.1, 11, Kind::Touch, KeyCode::None, "", false, 0, 2, TouchAction::Move, {110.5f, 190}},
        {4.2, 12, Kind::Touch, KeyCode::None, "", false, 0, -3, TouchAction::Up, {0, 1000}},
        {9, 13, Kind::Quit, KeyCode::None, "", false, 0, 0, TouchAction::Down, {0, 0}},
    };
    // The loop indexes both lists with the same i, so a difference in length has to end the test
    // first.
    ASSERT_EQ(script.Events().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        const InputScript::Event& event = script.Events()[i];
        const Expected& want = expected[i];
        EXPECT_DOUBLE_EQ(event.Time, want.Time);
        EXPECT_EQ(event.Line, want.Line);
        EXPECT_EQ(event.What, want.What);
        EXPECT_EQ(event.Key, want.Key);
        EXPECT_EQ(event.Name, want.Name);
        EXPECT_EQ(event.Down, want.Down);
        EXPECT_EQ(event.Value, want.Value);
        EXPECT_EQ(event.Finger, want.Finger);
        // Action and Position carry meaning for touches alone, so they are not compared for the
        // other kinds.
        if (want.What == Kind::Touch) {
            EXPECT_EQ(event.Action, want.Action);
            EXPECT_EQ(event.Position, want.Position);
        }
    }
}

TEST_F(InputScriptTest, EachBadLineGivesOneErrorAndIsSkipped) {
    struct Case {
        const char* Line;
        const char* Why;
    };
    // Kinds are case-sensitive, so "Key" is unknown, although key names are not. A touch id is
    // read as a 64-bit number and then checked against the 32-bit range: 2147483648 gets the range
    // message, while 99999999999999999999 does not even fit 64 bits and gets the general one.
    // Infinity and NaN are not accepted as numbers, unlike "inf" in the input map.
    const Case cases[] = {
        {"abc key W down", "bad time 'abc' (expected seconds, 0 or more)"},
        {"-1 key W down", "bad time '-1' (expected seconds, 0 or more)"},
        {"inf quit", "bad time 'inf' (expected seconds, 0 or more)"},
        {"1e999 quit", "bad time '1e999' (expected seconds, 0 or more)"},
        {"1.5s quit", "bad time '1.5s' (expected seconds, 0 or more)"},
        {"2", "missing the event after the time"},
        {"2 key W", "expected: key NAME down|up"},
        {"2 key W pressed", "expected down or up at the end, got 'pressed'"},
        {"2 key Shift down", "unknown key 'Shift'"},
        {"2 key None down", "unknown key 'None'"},
        {"2 button up", "expected: button NAME down|up"},
        {"2 button HandBrake held", "expected down or up at the end, got 'held'"},
        {"2 axis Steer", "expected: axis NAME VALUE, or axis NAME release"},
        {"2 axis Steer full", "expected a number or release at the end, got 'full'"},
        {"2 touch 1 down 5", "expected: touch ID down|move|up X Y (ID a whole number, X and Y in pixels)"},
        {"2 touch one down 5 5", "expected: touch ID down|move|up X Y (ID a whole number, X and Y in pixels)"},
        {"2 touch 1 tap 5 5", "expected: touch ID down|move|up X Y (ID a whole number, X and Y in pixels)"},
        {"2 touch 1 down 5 y", "expected: touch ID down|move|up X Y (ID a whole number, X and Y in pixels)"},
        {"2 touch 1.5 down 5 5", "expected: touch ID down|move|up X Y (ID a whole number, X and Y in pixels)"},
        // Numbers past what the game holds are refused, not wrapped or made infinite.
        {"2 touch 9223372036854775807 down 5 5", "touch id 9223372036854775807 is outside -2147483648..2147483647"},
        {"2 touch -9223372036854775808 up 5 5", "touch id -9223372036854775808 is outside -2147483648..2147483647"},
        {"2 touch 2147483648 move 5 5", "touch id 2147483648 is outside -2147483648..2147483647"},
        {"2 touch 99999999999999999999 down 5 5",
         "expected: touch ID down|move|up X Y (ID a whole number, X and Y in pixels)"},
        {"2 touch 1 down 1e39 5", "touch position 1e39 5 is beyond the float range"},
        {"2 touch 1 move 5 -1e308", "touch position 5 -1e308 is beyond the float range"},
        {"2 touch 1 down inf 5", "expected: touch ID down|move|up X Y (ID a whole number, X and Y in pixels)"},
        {"2 touch 1 down 5 nan", "expected: touch ID down|move|up X Y (ID a whole number, X and Y in pixels)"},
        {"2 axis Steer 1e39", "axis value 1e39 is beyond the float range"},
        {"2 axis Steer nan", "expected a number or release at the end, got 'nan'"},
        {"2 axis Steer -inf", "expected a number or release at the end, got '-inf'"},
        {"2 quit now", "quit takes nothing after it"},
        {"2 jump", "unknown event 'jump' (expected key, button, axis, touch or quit)"},
        {"2 Key W down", "unknown event 'Key' (expected key, button, axis, touch or quit)"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Line);
        LogCapture log;
        // The bad line sits between two good ones, on line 2.
        const InputScript script = InputScript::Parse(std::string("0 key A down\n") + item.Line + "\n3 key A up\n", "s.txt");
        ASSERT_EQ(log.Errors(), 1);
        EXPECT_EQ(log.Lines()[0].Message, std::string("s.txt:2: ") + item.Why);
        EXPECT_EQ(script.ErrorCount(), 1);
        // Both neighbours survive and keep their own line numbers, 1 and 3: the skipped line still
        // counts.
        ASSERT_EQ(script.Events().size(), 2u);
        EXPECT_EQ(script.Events()[0].Line, 1);
        EXPECT_EQ(script.Events()[1].Line, 3);
    }
}

TEST_F(InputScriptTest, EventsReplayInTimeOrderAndTiesInFileOrder) {
    const InputScript script = InputScript::Parse("2 key A down\n1 key B down\n1 key C down\n0.5 quit\n", "s");
    std::vector<int> lines;
    for (const auto& event : script.Events()) lines.push_back(event.Line);
    EXPECT_EQ(lines, (std::vector<int>{4, 2, 3, 1}));
}

TEST_F(InputScriptTest, DueEventsDriveTheFramesThroughTheInputSystem) {
    // Gravity is the rate per second at which the axis falls back once nothing drives it; the
    // check at frame 8 depends on the 2 given here.
    UseMap(R"({"Axes": {"Steer": {"PositiveKey": "D", "Gravity": 2, "Sensitivity": 4}},
               "Buttons": {"HandBrake": {"Keys": ["Space"]}}})");
    InputSystem::SetScript(InputScript::Parse("0.1 key R down\n"
                                              "0.1 key R up\n"
                                              "0.2 button HandBrake down\n"
                                              "0.3 button HandBrake up\n"
                                              "0.2 axis Steer 0.75\n"
                                              "0.4 axis Steer release\n"
                                              "0.5 touch 7 down 50 60\n"
                                              "0.6 touch 7 up 55 60\n"
                                              "0.7 button Horn down\n"
                                              "0.7 axis Throttle 1\n"
                                              "0.8 quit\n",
                                              "replay.script"));
    ASSERT_NE(InputSystem::Script(), nullptr);
    // Frames of 0.05 s: frame n runs at game time 0.05 n.
    for (int frame = 1; frame <= 16; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // As a float, 0.05 is a shade above the decimal value, so the summed clock does not fall
        // short of an event time: after two frames it is just past 0.1, and the events at 0.1 run
        // in frame 2.
        Frame(0.05f);
        // Press and release are both due in frame 2, yet the tap is not lost: the press shows in
        // frame 2 and the release waits until frame 3.
        EXPECT_EQ(Input::GetKeyDown(KeyCode::R), frame == 2);
        EXPECT_EQ(Input::GetKeyUp(KeyCode::R), frame == 3);
        // Pressed at 0.2 s, which is frame 4, and released at 0.3 s, frame 6, so the button reads
        // as held in frames 4 and 5.
        EXPECT_EQ(Input::GetButton("HandBrake"), frame >= 4 && frame < 6);
        EXPECT_EQ(Input::GetButtonDown("HandBrake"), frame == 4);
        // From 0.2 s until the release at 0.4 s the script's value replaces what the keys give. It
        // arrives at once, without the ramp of Sensitivity, so the smoothed and raw readings
        // agree.
        if (frame >= 4 && frame < 8) {
            EXPECT_EQ(Input::GetAxis("Steer"), 0.75f);
            EXPECT_EQ(Input::GetAxisRaw("Steer"), 0.75f);
        }
        // Released: the keys' smoothing carries on from the held value.
        if (frame == 8) {
            // Gravity 2 over 0.05 s takes off 0.1, so 0.75 falls to 0.65. The raw reading has no
            // smoothing and drops straight to 0, as D is not held.
            EXPECT_NEAR(Input::GetAxis("Steer"), 0.65f, 1e-6);
            EXPECT_EQ(Input::GetAxisRaw("Steer"), 0.f);
        }
        if (frame == 10) {
            ASSERT_EQ(Input::TouchCount(), 1);
            EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Began);
            // The script calls this finger 7, but the game sees 0: script ids tell fingers apart
            // and are not passed on as they are.
            EXPECT_EQ(Input::GetTouch(0).FingerId, 0);
            EXPECT_EQ(Input::GetTouch(0).Position, Vector2(50, 60));
        }
        // A lifted finger stays in the list for the frame of its release, with the position given
        // by the up event, and is gone in the next frame.
        if (frame == 12) {
            ASSERT_EQ(Input::TouchCount(), 1);
            EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Ended);
            EXPECT_EQ(Input::GetTouch(0).Position, Vector2(55, 60));
        }
        if (frame == 13) {
            EXPECT_EQ(Input::TouchCount(), 0);
        }
        // Quitting is a request that stays set from the frame at 0.8 s onwards; the frames
        // themselves keep running.
        EXPECT_EQ(InputSystem::ScriptWantsQuit(), frame >= 16);
        EXPECT_EQ(InputSystem::Script()->WantsQuit(), frame >= 16);
    }
    EXPECT_TRUE(InputSystem::Script()->Finished());
    // Horn and Throttle are missing from the map set above. Each costs one error naming its script
    // line, and the later quit event still runs.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"replay.script:9: no button named 'Horn' in the input map",
                                                  "replay.script:10: no axis named 'Throttle' in the input map"}));
    Frames(3, 0.05f);
    EXPECT_EQ(Logged.Errors(), 2) << "an applied event never runs again";
}

TEST_F(InputScriptTest, FingersAtBothEndsOfTheIdRangeAreTwoFingers) {
    // No map is installed, as touches do not go through named axes or buttons. These two ids are
    // the lowest and the highest the parser accepts, so a narrower type or arithmetic that wraps
    // could confuse them.
    InputSystem::SetScript(InputScript::Parse("0 touch -2147483648 down 10 20\n"
                                              "0 touch 2147483647 down 30 40\n",
                                              "edges.script"));
    Frame(0.05f);
    EXPECT_EQ(Logged.Errors(), 0);
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_NE(Input::GetTouch(0).FingerId, Input::GetTouch(1).FingerId);
    // Both fingers land in the same frame and are listed in the order of their events.
    EXPECT_EQ(Input::GetTouch(0).Position, Vector2(10, 20));
    EXPECT_EQ(Input::GetTouch(1).Position, Vector2(30, 40));
}

TEST_F(InputScriptTest, ScriptedKeysMeetTheDevicesOnEqualTerms) {
    // A key the script presses reads like a real one, and a real release ends it.
    InputSystem::SetScript(InputScript::Parse("0 key Space down\n", "s"));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    // The script has no release of its own. The injected one acts on the same key state, and like
    // the script's events it shows only once the next frame begins.
    InputSystem::InjectKey(KeyCode::Space, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
}

// Load returns no script when the file cannot be read. Bad lines are a different matter: they
// still give a script, with the faults counted in ErrorCount.
TEST_F(InputScriptTest, FilesLoadFromDisk) {
    const std::string path = std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/input/drive.script";
    const std::optional<InputScript> script = InputScript::Load(path);
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->ErrorCount(), 0);
    // The path is kept as it was passed in, and error lines start with it.
    EXPECT_EQ(script->File(), path);
    ASSERT_EQ(script->Events().size(), 9u);
    EXPECT_EQ(script->Events()[1].Key, KeyCode::LeftShift);
    EXPECT_EQ(script->Events().back().What, Kind::Quit);
    EXPECT_DOUBLE_EQ(script->Events().back().Time, 4);

    const std::string missing = std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/input/none.script";
    EXPECT_FALSE(InputScript::Load(missing).has_value());
    EXPECT_EQ(Errors(), std::vector<std::string>{missing + ": the input script cannot be read"});

    // A folder is no script, not an empty one.
    const std::string folder = std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/input";
    EXPECT_FALSE(InputScript::Load(folder).has_value());
    // Looks at the last error only, because the one about the missing file is still in the log.
    EXPECT_EQ(Errors().back(), folder + ": the input script cannot be read (it is a folder)");
}

} // namespace
} // namespace engine
