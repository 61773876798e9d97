/*
 * Checks how the input map is read from JSON, given either as inline text or as a file found
 * through the content folders. Reading tolerates faults: a bad value is logged as one error line
 * with its place in the document and the sound parts are kept, so the tests compare exact messages
 * as well as the resulting axes and buttons. The fixture captures the log, and a test that loads a
 * file has to set the content folder first.
 */
#include "engine/input/InputMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace engine {
namespace {

// Googletest builds a new fixture object for each test, so Logged starts empty every time and
// captures from before SetUp until after TearDown.
class InputMapTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEchoToStderr(false); }
    // Loaded content, the folder list and the echo flag are process-wide. Several tests load the
    // same file name from different folders, so both the loaded content and the folders have to be
    // cleared between them.
    void TearDown() override {
        Resources::UnloadAll();
        Resources::SetContentFolders({});
        Log::SetEchoToStderr(true);
    }
    // Replaces the whole folder list instead of adding to it, so a lookup cannot fall back to the
    // game's own content. The missing-file test depends on that.
    static void UseContent(const char* folder) {
        Resources::SetContentFolders({std::filesystem::path(WHEELHOUSE_SOURCE_DIR) / folder});
    }
    // Bypasses the file lookup. Faults are counted in the caller's context and also reach the log,
    // so a test can check either.
    static InputMap Read(const std::string& json, LoadContext& context) {
        return InputMap::FromJson(Json::parse(json), context);
    }
    LogCapture Logged;
};

// Every name the game reads, and what a player expects behind it.
TEST_F(InputMapTest, TheGamesMapHasEveryNameTheGameReads) {
    UseContent("content");
    // Without an argument Load looks for input.json, the name under which the nesting test below
    // writes its file.
    const InputMap map = InputMap::Load();
    EXPECT_EQ(Logged.Errors(), 0);
    for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Steer", "Acceleration", "BrakeReverse",
                             "Pitch", "DpadX", "DpadY"}) {
        // The Find methods return an index into Axes or Buttons, or -1 for an unknown name, so 0
        // is a valid result.
        EXPECT_GE(map.FindAxis(axis), 0) << axis;
    }
    for (const char* button : {"NextGear", "PrevGear", "SwitchLights", "SwitchLeftTurnLights", "SwitchRightTurnLights",
                               "SwitchAlarm", "ConnectTrailer", "ResetCar", "RestoreCar", "ChangeView", "HandBrake",
                               "Boost", "EnterExit"}) {
        EXPECT_GE(map.FindButton(button), 0) << button;
    }
    // The counts match the two name lists above, so an entry added to the game's map fails here
    // until the test knows about it.
    EXPECT_EQ(map.Axes.size(), 10u);
    EXPECT_EQ(map.Buttons.size(), 13u);

    struct AxisCase {
        const char* Name;
        KeyCode Positive, Negative, AltPositive, AltNegative;
        GamepadAxis Pad;
        MouseAxis Mouse;
    };
    // Acceleration and BrakeReverse split the key pairs of Vertical into two one-sided axes: W or
    // Up drives one, S or Down the other, and each has its own trigger. They have no negative
    // keys. Pitch and Mouse Y share the right stick's y.
    const AxisCase axes[] = {
        {"Steer", KeyCode::D, KeyCode::A, KeyCode::Right, KeyCode::Left, GamepadAxis::LeftX, MouseAxis::None},
        {"Horizontal", KeyCode::D, KeyCode::A, KeyCode::Right, KeyCode::Left, GamepadAxis::LeftX, MouseAxis::None},
        {"Vertical", KeyCode::W, KeyCode::S, KeyCode::Up, KeyCode::Down, GamepadAxis::LeftY, MouseAxis::None},
        {"Acceleration", KeyCode::W, KeyCode::None, KeyCode::Up, KeyCode::None, GamepadAxis::RightTrigger, MouseAxis::None},
        {"BrakeReverse", KeyCode::S, KeyCode::None, KeyCode::Down, KeyCode::None, GamepadAxis::LeftTrigger, MouseAxis::None},
        {"Pitch", KeyCode::Keypad8, KeyCode::Keypad2, KeyCode::None, KeyCode::None, GamepadAxis::RightY, MouseAxis::None},
        {"Mouse X", KeyCode::None, KeyCode::None, KeyCode::None, KeyCode::None, GamepadAxis::RightX, MouseAxis::X},
        {"Mouse Y", KeyCode::None, KeyCode::None, KeyCode::None, KeyCode::None, GamepadAxis::RightY, MouseAxis::Y},
        {"DpadX", KeyCode::None, KeyCode::None, KeyCode::None, KeyCode::None, GamepadAxis::DpadX, MouseAxis::None},
        {"DpadY", KeyCode::None, KeyCode::None, KeyCode::None, KeyCode::None, GamepadAxis::DpadY, MouseAxis::None},
    };
    for (const AxisCase& item : axes) {
        SCOPED_TRACE(item.Name);
        const int index = map.FindAxis(item.Name);
        // Has to be an ASSERT: cast to an unsigned index, -1 would become a huge number and the
        // next line would read outside Axes.
        ASSERT_GE(index, 0);
        const AxisConfig& axis = map.Axes[static_cast<std::size_t>(index)];
        EXPECT_EQ(axis.PositiveKey, item.Positive);
        EXPECT_EQ(axis.NegativeKey, item.Negative);
        EXPECT_EQ(axis.AltPositiveKey, item.AltPositive);
        EXPECT_EQ(axis.AltNegativeKey, item.AltNegative);
        EXPECT_EQ(axis.GamepadAxis, item.Pad);
        EXPECT_EQ(axis.MouseAxis, item.Mouse);
    }

    struct ButtonCase {
        const char* Name;
        KeyCode Key;
        GamepadButton Pad;
    };
    const ButtonCase buttons[] = {
        {"HandBrake", KeyCode::Space, GamepadButton::A},        {"Boost", KeyCode::LeftShift, GamepadButton::B},
        {"ChangeView", KeyCode::C, GamepadButton::X},           {"EnterExit", KeyCode::F, GamepadButton::Y},
        {"NextGear", KeyCode::E, GamepadButton::RightShoulder}, {"PrevGear", KeyCode::Q, GamepadButton::LeftShoulder},
        {"ResetCar", KeyCode::R, GamepadButton::Back},          {"RestoreCar", KeyCode::F2, GamepadButton::RightStick},
        {"SwitchLights", KeyCode::L, GamepadButton::LeftStick}, {"SwitchLeftTurnLights", KeyCode::Z, GamepadButton::None},
        {"SwitchRightTurnLights", KeyCode::X, GamepadButton::None}, {"SwitchAlarm", KeyCode::H, GamepadButton::None},
        {"ConnectTrailer", KeyCode::T, GamepadButton::None},
    };
    for (const ButtonCase& item : buttons) {
        SCOPED_TRACE(item.Name);
        const ButtonConfig& button = map.Buttons[static_cast<std::size_t>(map.FindButton(item.Name))];
        // Compares the whole list, so a second key bound to the same button also fails.
        EXPECT_EQ(button.Keys, std::vector<KeyCode>{item.Key});
        // None in the table stands for an empty list: a button without a pad binding has no entry
        // at all, not an entry holding None.
        const std::vector<GamepadButton> pads = item.Pad == GamepadButton::None ? std::vector<GamepadButton>{}
                                                                                : std::vector<GamepadButton>{item.Pad};
        EXPECT_EQ(button.GamepadButtons, pads);
    }
}

// Roll sets its fields to values of its own, while Plain is an empty object and has to come out
// like a default-built AxisConfig.
TEST_F(InputMapTest, EveryFieldReads) {
    LoadContext context("input");
    // JSON has no literal for infinity, so Gravity takes it as the string "inf". Key names are the
    // display names, which can differ from the enumerators: "Left Ctrl" is KeyCode::LeftControl.
    const InputMap map = Read(R"({
        "Axes": { "Roll": { "PositiveKey": "E", "NegativeKey": "Q", "AltPositiveKey": "Keypad 6",
                            "AltNegativeKey": "Keypad 4", "PositiveGamepadButton": "Right Shoulder",
                            "NegativeGamepadButton": "Left Shoulder", "GamepadAxis": "Right X", "Invert": true,
                            "MouseAxis": "Mouse Wheel", "Gravity": "inf", "Sensitivity": 0.5,
                            "DeadZone": 0.3, "Snap": true },
                  "Plain": {} },
        "Buttons": { "Fire": { "Keys": ["Left Ctrl", "Return"], "GamepadButtons": ["A", "Gamepad"] } } })",
                              context);
    EXPECT_EQ(context.ErrorCount(), 1); // "Gamepad" is not a button
    ASSERT_EQ(map.Axes.size(), 2u);
    const AxisConfig& roll = map.Axes[static_cast<std::size_t>(map.FindAxis("Roll"))];
    EXPECT_EQ(roll.Name, "Roll");
    EXPECT_EQ(roll.PositiveKey, KeyCode::E);
    EXPECT_EQ(roll.NegativeKey, KeyCode::Q);
    EXPECT_EQ(roll.AltPositiveKey, KeyCode::Keypad6);
    EXPECT_EQ(roll.AltNegativeKey, KeyCode::Keypad4);
    EXPECT_EQ(roll.PositiveGamepadButton, GamepadButton::RightShoulder);
    EXPECT_EQ(roll.NegativeGamepadButton, GamepadButton::LeftShoulder);
    EXPECT_EQ(roll.GamepadAxis, GamepadAxis::RightX);
    EXPECT_TRUE(roll.Invert);
    EXPECT_EQ(roll.MouseAxis, MouseAxis::Wheel);
    EXPECT_TRUE(std::isinf(roll.Gravity));
    EXPECT_FLOAT_EQ(roll.Sensitivity, 0.5f);
    EXPECT_FLOAT_EQ(roll.DeadZone, 0.3f);
    EXPECT_TRUE(roll.Snap);
    const AxisConfig& plain = map.Axes[static_cast<std::size_t>(map.FindAxis("Plain"))];
    // Compares against a default-built config and not against numbers, so changing a default does
    // not break this test.
    const AxisConfig defaults;
    EXPECT_EQ(plain.PositiveKey, KeyCode::None);
    EXPECT_EQ(plain.GamepadAxis, GamepadAxis::None);
    EXPECT_EQ(plain.Gravity, defaults.Gravity);
    EXPECT_EQ(plain.Sensitivity, defaults.Sensitivity);
    EXPECT_EQ(plain.DeadZone, defaults.DeadZone);
    EXPECT_FALSE(plain.Snap);
    ASSERT_EQ(map.Buttons.size(), 1u);
    // Keys keep the order of the file. The outer parentheses stop the comma inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(map.Buttons[0].Keys, (std::vector<KeyCode>{KeyCode::LeftControl, KeyCode::Return}));
    // The unknown "Gamepad" was dropped from the list without taking A with it.
    EXPECT_EQ(map.Buttons[0].GamepadButtons, std::vector<GamepadButton>{GamepadButton::A});
    // Axes and buttons are looked up separately: a name defined in one section is not found
    // through the other.
    EXPECT_EQ(map.FindAxis("Fire"), -1);
    EXPECT_EQ(map.FindButton("Roll"), -1);
}

// Each case holds a single fault and must log a single error: the context name, the path to the
// fault, then the reason. Kept shows how far the damage reaches. A bad field or list element
// leaves its axis or button in place, while an entry or section of the wrong type leaves nothing
// behind.
TEST_F(InputMapTest, EachBadValueGivesOneLineAndIsSkipped) {
    struct Case {
        const char* Json;
        const char* Error;
        const char* Kept; // an axis or button name that must still exist, or ""
    };
    // Infinity written as a string counts as a number, so the field's own limits decide: Gravity
    // accepts "inf" in the test above, DeadZone refuses it because it must stay below 1. A finite
    // number too large for a float is refused earlier: -1e308 for DeadZone gets the range message,
    // not the one about 0 and 1.
    const Case cases[] = {
        {R"({"Axes": {"Steer": {"PositiveKey": "Nope", "NegativeKey": "A"}}})",
         "input: /Axes/Steer/PositiveKey: unknown key 'Nope'", "Steer"},
        {R"({"Axes": {"Steer": {"Gravity": -1}}})", "input: /Axes/Steer/Gravity: Gravity must be 0 or more", "Steer"},
        {R"({"Axes": {"Steer": {"Sensitivity": "-inf"}}})",
         "input: /Axes/Steer/Sensitivity: Sensitivity must be 0 or more", "Steer"},
        {R"({"Axes": {"Steer": {"DeadZone": 1}}})",
         "input: /Axes/Steer/DeadZone: DeadZone must be at least 0 and below 1", "Steer"},
        {R"({"Axes": {"Steer": {"Snap": "yes"}}})", "input: /Axes/Steer/Snap: expected true or false, got a string",
         "Steer"},
        {R"({"Axes": {"Steer": {"Gravty": 3}}})", "input: /Axes/Steer/Gravty: unknown field 'Gravty' of axis", "Steer"},
        {R"({"Axes": {"Look": {"MouseAxis": "Mouse Z"}}})",
         "input: /Axes/Look/MouseAxis: unknown value 'Mouse Z' (expected one of: None, Mouse X, Mouse Y, Mouse Wheel)",
         "Look"},
        {R"({"Axes": {"Steer": 5}})", "input: /Axes/Steer: expected an object, got a whole number", ""},
        {R"({"Axes": {"": {}}})", "input: /Axes/: every axis needs a name", ""},
        {R"({"Axes": []})", "input: /Axes: expected an object of named axes, got a list", ""},
        {R"({"Buttons": {"Fire": {"Keys": "Space"}}})", "input: /Buttons/Fire/Keys: expected a list, got a string",
         "Fire"},
        {R"({"Buttons": {"Fire": {"Keys": ["Space", 4]}}})",
         "input: /Buttons/Fire/Keys/1: expected a key name, got a whole number", "Fire"},
        {R"({"Buttons": {"Fire": []}})", "input: /Buttons/Fire: expected an object, got a list", ""},
        {R"({"Axes": {}, "Sticks": {}})", "input: /Sticks: unknown section 'Sticks' (expected Axes or Buttons)", ""},
        {R"([1, 2])", "input: /: the input map must be an object with \"Axes\" and \"Buttons\", got a list", ""},
        {R"({"Axes": {"Steer": {"Gravity": 1e39}}})",
         "input: /Axes/Steer/Gravity: 1e+39 is beyond the range of this field (3.402823e+38 either way)", "Steer"},
        {R"({"Axes": {"Steer": {"DeadZone": -1e308}}})",
         "input: /Axes/Steer/DeadZone: -1e+308 is beyond the range of this field (3.402823e+38 either way)", "Steer"},
        {R"({"Axes": {"Steer": {"DeadZone": "inf"}}})",
         "input: /Axes/Steer/DeadZone: DeadZone must be at least 0 and below 1", "Steer"},
        {R"({"Axes": {"Steer": {"Gravity": [[[[[[[[1]]]]]]]]}}})",
         "input: /Axes/Steer/Gravity: expected a number, got a list", "Steer"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Json);
        // A capture and a context for each case, so that errors do not add up over the table.
        LogCapture log;
        LoadContext context("input");
        const InputMap map = Read(item.Json, context);
        // Stops here when nothing was logged, since Lines()[0] would then read an empty list.
        ASSERT_EQ(log.Errors(), 1);
        EXPECT_EQ(log.Lines()[0].Message, item.Error);
        // The kept name may belong to either section, so one successful lookup is enough. Without
        // a name, both lists must be empty.
        if (*item.Kept != '\0') EXPECT_TRUE(map.FindAxis(item.Kept) >= 0 || map.FindButton(item.Kept) >= 0);
        else EXPECT_TRUE(map.Axes.empty() && map.Buttons.empty());
    }
}

TEST_F(InputMapTest, ABadFileKeepsWhatIsSound) {
    UseContent("tests/fixtures/input");
    const InputMap map = InputMap::Load("input.json");
    // The order is part of the check: the unknown section first, then the axes, then the buttons.
    // Reading sections or fields in another order changes the log and fails here. List elements
    // are named by their index from 0, so Keys/1 is the second key.
    const std::vector<std::string> expected = {
        "input: /Cameras: unknown section 'Cameras' (expected Axes or Buttons)",
        "input: /Axes/Look/Sensitivty: unknown field 'Sensitivty' of axis",
        "input: /Axes/Steer/NegativeKey: unknown key 'Lefty'",
        "input: /Axes/Steer/Gravity: Gravity must be 0 or more",
        "input: /Axes/Steer/DeadZone: DeadZone must be at least 0 and below 1",
        "input: /Axes/Throttle: expected an object, got a string",
        "input: /Buttons/Horn/GamepadButtons/1: unknown value 'Z' (expected one of: None, A, B, X, Y, Back, Guide, "
        "Start, Left Stick, Right Stick, Left Shoulder, Right Shoulder, Dpad Up, Dpad Down, Dpad Left, Dpad Right)",
        "input: /Buttons/Horn/Keys/1: unknown key 'Hooter'",
        "input: /Buttons/Horn/Keys/2: expected a key name, got a whole number",
    };
    std::vector<std::string> lines;
    // Takes lines of every level, so an unexpected warning fails the comparison as well as an
    // unexpected error.
    for (const LogLine& line : Logged.Lines()) lines.push_back(line.Message);
    EXPECT_EQ(lines, expected);

    // Three axes appear in the messages but two survive: Throttle was a string, not an object, and
    // is dropped whole, while a misspelt field costs Look only that field.
    ASSERT_EQ(map.Axes.size(), 2u);
    const AxisConfig& steer = map.Axes[static_cast<std::size_t>(map.FindAxis("Steer"))];
    EXPECT_EQ(steer.PositiveKey, KeyCode::Right);
    EXPECT_EQ(steer.NegativeKey, KeyCode::None);
    EXPECT_EQ(steer.GamepadAxis, GamepadAxis::LeftX);
    // A refused value leaves the default in place; it is not clamped to the nearest valid one.
    EXPECT_EQ(steer.Gravity, AxisConfig{}.Gravity);
    EXPECT_EQ(steer.DeadZone, AxisConfig{}.DeadZone);
    EXPECT_EQ(map.FindAxis("Throttle"), -1);
    const ButtonConfig& horn = map.Buttons[static_cast<std::size_t>(map.FindButton("Horn"))];
    // Elements 1 and 2 were bad, so the list shrinks to the one good key, with no None left in
    // their places.
    EXPECT_EQ(horn.Keys, std::vector<KeyCode>{KeyCode::H});
    EXPECT_EQ(horn.GamepadButtons, std::vector<GamepadButton>{GamepadButton::B});
    EXPECT_GE(map.FindButton("Jump"), 0);
}

TEST_F(InputMapTest, AFileNestedTooDeepGivesAnEmptyMapAndOneLine) {
    // The process id in the folder name keeps test runs going on at the same time from sharing,
    // and deleting, each other's file.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("wheelhouse-inputmap-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Load opens the file. With 30000 nested lists the text goes far past the limit of 256 levels.
    std::ofstream(folder / "input.json") << R"({"Axes": {"Steer": {"Gravity": )" + std::string(30000, '[') +
                                                std::string(30000, ']') + "}}}";
    Resources::SetContentFolders({folder});
    const InputMap map = InputMap::Load();
    EXPECT_TRUE(map.Axes.empty());
    ASSERT_EQ(Logged.Errors(), 1);
    // The document is depth 1, Axes 2, Steer 3, the outermost list 4: the 254th list is 257.
    std::string place = "/Axes/Steer/Gravity";
    // The outermost list is the value of Gravity itself and adds nothing to the path. Each list
    // inside it adds one "/0", so the 254th list is reached after 253 of them.
    for (int i = 0; i < 253; ++i) place += "/0";
    EXPECT_EQ(Logged.Lines()[0].Message, "input: " + place + ": nested more than 256 levels deep");
    // The error_code overload does not throw on a file system error, so a failed clean-up cannot
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A missing file is not fatal: the caller still gets a usable map without entries, and the log is
// where the failure shows. The message has no path within the document because there is no
// document.
TEST_F(InputMapTest, AMissingFileGivesAnEmptyMapAndOneLine) {
    UseContent("tests/fixtures/input/none");
    const InputMap map = InputMap::Load();
    EXPECT_TRUE(map.Axes.empty());
    EXPECT_TRUE(map.Buttons.empty());
    ASSERT_EQ(Logged.Errors(), 1);
    EXPECT_EQ(Logged.Lines()[0].Message, "input: file not found in the content folders");
}

} // namespace
} // namespace engine
