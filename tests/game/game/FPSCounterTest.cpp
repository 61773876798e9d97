#include "game/game/FPSCounter.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "tests/game/game/LevelFixture.h"

namespace {

class FPSCounterTest : public leveltest::LevelFixture {
protected:
    game::FPSCounter& Load(float updateTime) {
        LoadObjects(R"({"name": "FPS", "components": [{"type": "Text", "Text": "-"},
                       {"type": "FPSCounter", "UpdateTime": )" + std::to_string(updateTime) + "}]}");
        EXPECT_EQ(Logged.Errors(), 0);
        return Part<game::FPSCounter>("FPS");
    }
    std::string Shown() { return Part<engine::Text>("FPS").GetText(); }
};

// Real frames of 1/60 s show 60 at any time scale: the counted time is scaled, the rate is not.
TEST_F(FPSCounterTest, ShowsTheRealFrameRateAtAnyTimeScale) {
    for (float scale : {0.5f, 1.f, 2.f}) {
        SCOPED_TRACE(scale);
        engine::Runtime::Get().Reset();
        engine::Time::SetTimeScale(scale);
        game::FPSCounter& counter = Load(0.3f);
        Frames(60, 1.f / 60);
        EXPECT_EQ(Shown(), "60");
        EXPECT_LT(counter.Timer, 0.3f + 1e-3f);
    }
    engine::Time::SetTimeScale(1.f);
}

// Counted frames (whose times are exact in binary, each below the engine's longest frame) and
// the rounding of the shown value: the frame after the count shows it and is not counted.
TEST_F(FPSCounterTest, ShowsTheCountOverTheTimeRoundedHalfToEven) {
    struct Case {
        int Sixteenths, Eighths, Quarters; // frames of 1/16, 1/8 and 1/4 s, in that order
        const char* Shown;
    };
    const Case cases[] = {
        {20, 4, 1, "12"}, // 25 frames in 2 s: 12.5
        {24, 2, 1, "14"}, // 27 frames in 2 s: 13.5
        {0, 16, 0, "8"},  // 16 frames in 2 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shown);
        engine::Runtime::Get().Reset();
        game::FPSCounter& counter = Load(1.9f); // reached by the last counted frame only
        Frames(c.Sixteenths, 1.f / 16);
        Frames(c.Eighths, 1.f / 8);
        Frames(c.Quarters, 1.f / 4);
        EXPECT_EQ(Shown(), "-");
        EXPECT_EQ(counter.FpsCount, c.Sixteenths + c.Eighths + c.Quarters);
        Frames(1, 0.1f);
        EXPECT_EQ(Shown(), c.Shown);
        EXPECT_EQ(counter.FpsCount, 0);
        EXPECT_EQ(counter.Timer, 0.f);
    }
}

} // namespace
