#include "game/game/ScrollSnow.h"

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "tests/game/game/LevelFixture.h"

namespace {

class ScrollSnowTest : public leveltest::LevelFixture {};

// Once called, the object rises 0.2 m of world height at once and again every 2 s, keeping
// its x and z, also under a turned and scaled parent; nothing happens before the first call.
TEST_F(ScrollSnowTest, RisesByATenthOfAMetreTwiceEveryTwoSecondsOnceStarted) {
    LoadObjects(R"({"name": "Bank", "rotation": [30, 45, 0], "scale": [2, 2, 2],
                    "children": [{"name": "Drift", "position": [1, 2, 3], "components": [{"type": "ScrollSnow"}]}]})");
    engine::Transform& drift = Object("Bank/Drift").GetTransform();
    const engine::Vector3 start = drift.Position();
    Frames(150, Step);
    EXPECT_EQ(drift.Position(), start);

    Part<game::ScrollSnow>("Bank/Drift").produceJerk();
    struct Check {
        int Frames;    // run before checking
        float Rise;    // m above the start
    };
    // Calls at 0, 2, 4 and 6 s after the first.
    for (const Check& check : {Check{1, 0.2f}, Check{98, 0.2f}, Check{2, 0.4f}, Check{100, 0.6f}, Check{100, 0.8f}}) {
        Frames(check.Frames, Step);
        const engine::Vector3 now = drift.Position();
        EXPECT_NEAR(now.y - start.y, check.Rise, 1e-4f);
        EXPECT_NEAR(now.x, start.x, 1e-4f);
        EXPECT_NEAR(now.z, start.z, 1e-4f);
    }
}

TEST_F(ScrollSnowTest, TheCycleEndsWithItsObject) {
    LoadObjects(R"({"name": "Drift", "components": [{"type": "ScrollSnow"}]})");
    Part<game::ScrollSnow>("Drift").produceJerk();
    EXPECT_EQ(CurrentScene().PendingInvokeCount(), 1u);
    CurrentScene().Destroy(Object("Drift"));
    Frames(200, Step);
    EXPECT_EQ(CurrentScene().PendingInvokeCount(), 0u);
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
