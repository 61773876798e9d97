/*
 * Checks the mapping between gamepad buttons and integer positions in both directions, and how a
 * button name in JSON is decoded. Both tests walk a table of cases.
 */
#include "engine/input/GamepadButton.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

TEST(GamepadButtonTest, PositionsFollowSdlOrderAndNoneHasNone) {
    struct Case {
        int Index;
        GamepadButton Button;
    };
    const Case cases[] = {
        {0, GamepadButton::A},           {1, GamepadButton::B},
        {3, GamepadButton::Y},           {9, GamepadButton::LeftShoulder},
        {14, GamepadButton::DpadRight},  {-1, GamepadButton::None},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(GamepadButtonIndex(item.Button), item.Index);
        EXPECT_EQ(GamepadButtonAt(item.Index), item.Button);
    }
    // Position 14 is the last button, so 15 is the first value past the end, and -5 is a negative
    // other than the -1 that None maps to.
    for (int outside : {-5, 15, 99}) EXPECT_EQ(GamepadButtonAt(outside), GamepadButton::None) << outside;
    EXPECT_EQ(GamepadButton{}, GamepadButton::None) << "an unset value is no button";
}

TEST(GamepadButtonTest, DesignerDataNamesButtons) {
    struct Case {
        const char* Json;
        GamepadButton Expected;
        int Errors;
    };
    const Case cases[] = {
        {R"("Right Shoulder")", GamepadButton::RightShoulder, 0},
        {R"("Dpad Up")", GamepadButton::DpadUp, 0},
        {R"("Select")", GamepadButton::Start, 1},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Json);
        LogCapture log;
        LoadContext context("input");
        // Starts from a value other than None so that a failed load shows: "Select" costs one
        // error and leaves Start untouched.
        GamepadButton button = GamepadButton::Start;
        FieldCodec<GamepadButton>::Load(Json::parse(item.Json), button, context);
        EXPECT_EQ(button, item.Expected);
        EXPECT_EQ(log.Errors(), item.Errors);
    }
}

} // namespace
} // namespace engine
