// Laps of the test track as a phone player drives them: the game itself (the executable's own
// loop, --mobile --headless) with two thumbs on the screen that look at the car after every
// step, one lap with the pedal buttons, one with the wheel, one tilting the device, the
// scheme switched between laps with the scheme button; the next start opens with the last.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "tests/apps/wheelhouse/LapCourse.h"
#include "tests/apps/wheelhouse/ThumbDriver.h"
#include "tests/apps/wheelhouse/InProcessGame.h"
#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

// The loop of the test track: from the car's place on the road (x -2.5) north past the
// ramp's approach, round to the east beside the dirt patch, south through the dirt and the
// sand patches, and round behind the start back onto the road.
apptest::LapCourse TestTrackLoop() {
    apptest::LapCourse course;
    const float west = -2.5f, east = 22.f, north = 50.f, south = -22.f;
    const float radius = (east - west) / 2, middle = (east + west) / 2;
    course.AddStraight({west, south}, {west, north});
    course.AddArc({middle, north}, radius, 180.f, 0.f);
    course.AddStraight({east, north}, {east, south});
    course.AddArc({middle, south}, radius, 0.f, -180.f);
    return course;
}

TEST(TouchLapTest, ThumbsDriveALapWithEachSchemeAndTheNextStartKeepsTheLast) {
    const std::string home = apptest::FreshPreferencesHome();
    const apptest::LapCourse course = TestTrackLoop();
    const float startLine = 10.f; // the car's place, 10 m up the western straight
    apptest::ThumbDriver thumbs(course, startLine, 3);

    const auto afterStep = [&thumbs] {
        thumbs.Step();
        if (thumbs.Finished()) {
            // The player closes the game as a window is closed.
            apptest::CloseTheGame();
        }
    };
    const apptest::InProcessRun run =
        apptest::RunGameHere({"--headless", "--mobile", "--scene", "TestTrack", "--seconds", "200"}, home, afterStep);
    if (!run.Ran) GTEST_SKIP() << "the game ran in this process already: run this test on its own";
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Errors, 0);

    ASSERT_TRUE(thumbs.Finished()) << "laps done: " << thumbs.Laps().size();
    EXPECT_EQ(thumbs.Misses(), 0);
    EXPECT_EQ(thumbs.KeyboardSteps(), 0) << "touches and the device's tilt only";
    const char* schemes[] = {"Buttons", "Steering wheel", "Tilt"};
    for (std::size_t i = 0; i < thumbs.Laps().size(); ++i) {
        const apptest::ThumbDriver::Lap& lap = thumbs.Laps()[i];
        std::printf("lap %zu, %s: %.2f s over %.0f m, furthest %.2f m from the line, top speed %.1f m/s\n", i + 1,
                    lap.Scheme.c_str(), lap.Seconds, course.Length(), lap.FurthestFromLine, lap.TopSpeed);
        SCOPED_TRACE(lap.Scheme);
        EXPECT_EQ(lap.Scheme, schemes[i]);
        // The road is 12 m wide and the patches 16 m: within 3 m of the line the car never
        // left the part of the track it was on.
        EXPECT_LT(lap.FurthestFromLine, 3.f);
        EXPECT_GT(lap.TopSpeed, 10.f) << "driven, not crept";
        EXPECT_LT(lap.Seconds, 60.0);
    }

    // The next start opens with the scheme of the last lap.
    const std::string telemetry = testing::TempDir() + "telemetry_touch_lap_next.jsonl";
    ASSERT_EQ(apptest::Wheelhouse("--headless --mobile --scene TestTrack --seconds 0.2 --telemetry " + telemetry, home).ExitCode, 0);
    const std::vector<nlohmann::json> next = apptest::Records(telemetry);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front()["mobile"]["scheme"], "Tilt");
}

} // namespace
