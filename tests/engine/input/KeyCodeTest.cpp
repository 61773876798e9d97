/*
 * Pins how keys turn into text and back, and how the gamepad keys map to pad buttons. One test
 * walks the whole enum through KeyName and KeyFromName as a round trip, the next fixes chosen
 * spellings and near misses. The last drives the same names through FieldCodec, where a bad value
 * must log one error and leave the field as it was.
 */
#include "engine/input/KeyCode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/GamepadButton.h"

namespace engine {
namespace {

TEST(KeyCodeTest, EveryKeyHasOneNameThatReadsBack) {
    std::set<std::string> seen;
    // Needs the key values to be contiguous from 0, since each index below KeyCodeCount is cast
    // straight to a key.
    for (int i = 0; i < KeyCodeCount; ++i) {
        const auto key = static_cast<KeyCode>(i);
        const std::string name(KeyName(key));
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(seen.insert(name).second) << "name used twice";
        // A fatal check, because the next line dereferences the optional.
        ASSERT_TRUE(KeyFromName(name).has_value());
        EXPECT_EQ(*KeyFromName(name), key);
    }
}

TEST(KeyCodeTest, NamesFollowSdlSpelling) {
    struct Case {
        const char* Name;
        KeyCode Key;
    };
    // Lookup ignores case, so "w" and "W" give the same key.
    const Case cases[] = {
        {"W", KeyCode::W},           {"w", KeyCode::W},
        {"Space", KeyCode::Space},   {"Left Shift", KeyCode::LeftShift},
        {"left shift", KeyCode::LeftShift}, {"Right Shift", KeyCode::RightShift},
        {"Left Alt", KeyCode::LeftAlt}, {"Left Ctrl", KeyCode::LeftControl},
        {"F2", KeyCode::F2},         {"F12", KeyCode::F12},
        {"Keypad 8", KeyCode::Keypad8}, {"Keypad 2", KeyCode::Keypad2},
        {"Keypad Enter", KeyCode::KeypadEnter}, {"Keypad +", KeyCode::KeypadPlus},
        {"=", KeyCode::Equals},      {"-", KeyCode::Minus},
        {"0", KeyCode::Digit0},      {"9", KeyCode::Digit9},
        {"Return", KeyCode::Return}, {"Escape", KeyCode::Escape},
        {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab},
        {"Up", KeyCode::Up},         {"Left", KeyCode::Left},
        {"Gamepad Button 3", KeyCode::GamepadButton3}, {"None", KeyCode::None},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        ASSERT_TRUE(KeyFromName(item.Name).has_value());
        EXPECT_EQ(*KeyFromName(item.Name), item.Key);
    }
    // Near misses stay unknown: a modifier without its side, an enumerator spelling such as
    // "LeftShift", and a doubled space, which is not collapsed.
    for (const char* unknown : {"", "Shift", "LeftShift", "Keypad8", "F13", "Left  Shift", "Gamepad Button 15"}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(KeyFromName(unknown).has_value());
    }
}

TEST(KeyCodeTest, GamepadKeysNameButtonsInPadOrder) {
    EXPECT_EQ(GamepadButtonOf(KeyCode::GamepadButton0), GamepadButton::A);
    EXPECT_EQ(GamepadButtonOf(KeyCode::GamepadButton3), GamepadButton::Y);
    EXPECT_EQ(GamepadButtonOf(KeyCode::GamepadButton14), GamepadButton::DpadRight);
    // Count is no real key, yet the mapping must still answer None for it.
    for (KeyCode key : {KeyCode::None, KeyCode::W, KeyCode::BackQuote, KeyCode::Count}) {
        EXPECT_EQ(GamepadButtonOf(key), GamepadButton::None) << KeyName(key);
    }
}

TEST(KeyCodeTest, DesignerFieldsReadKeysByName) {
    struct Case {
        const char* Json;
        KeyCode Expected;
        const char* Error; // empty: none
    };
    const Case cases[] = {
        {R"("Keypad 8")", KeyCode::Keypad8, ""},
        {R"("left alt")", KeyCode::LeftAlt, ""},
        {R"("Shift")", KeyCode::Space, "settings/Keys: /PichUpKey: unknown key 'Shift'"},
        {R"(12)", KeyCode::Space, "settings/Keys: /PichUpKey: expected a key name, got a whole number"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Json);
        LogCapture log;
        LoadContext context("settings/Keys");
        JsonStep step(context, "PichUpKey");
        // Starts at a value none of the good cases expect, so a failed load that wrote to the
        // field would show.
        KeyCode key = KeyCode::Space;
        FieldCodec<KeyCode>::Load(Json::parse(item.Json), key, context);
        EXPECT_EQ(key, item.Expected);
        if (*item.Error == '\0') {
            EXPECT_EQ(log.Errors(), 0);
        } else {
            ASSERT_EQ(log.Errors(), 1);
            EXPECT_EQ(log.Lines()[0].Message, item.Error);
        }
    }
    SaveContext save;
    EXPECT_EQ(FieldCodec<KeyCode>::Save(KeyCode::LeftShift, save), Json("Left Shift"));
}

} // namespace
} // namespace engine
