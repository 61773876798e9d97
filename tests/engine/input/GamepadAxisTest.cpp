#include "engine/input/GamepadAxis.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(GamepadAxisTest, RawReadingsBecomeEngineConventions) {
    struct Case {
        GamepadAxis Axis;
        int Raw;
        float Expected;
    };
    const Case cases[] = {
        {GamepadAxis::LeftX, 32767, 1},     {GamepadAxis::LeftX, -32768, -1},
        {GamepadAxis::LeftX, 0, 0},         {GamepadAxis::RightX, 16384, 16384.f / 32767},
        // Sticks report down as positive; the engine's y is up.
        {GamepadAxis::LeftY, -32768, 1},    {GamepadAxis::LeftY, 32767, -1},
        {GamepadAxis::RightY, 8192, -8192.f / 32767},
        // Triggers rest at 0 and never go below.
        {GamepadAxis::RightTrigger, 32767, 1}, {GamepadAxis::LeftTrigger, 0, 0},
        {GamepadAxis::LeftTrigger, -200, 0},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(item.Axis)) + " raw " + std::to_string(item.Raw));
        EXPECT_FLOAT_EQ(NormalizeRawAxis(item.Axis, item.Raw), item.Expected);
    }
}

} // namespace
} // namespace engine
