/*
 * Drives AI cars round a circular path on an asphalt pad and checks how the race bookkeeping
 * follows them. Each test places its cars by their angle on the circle, advances simulated time
 * and reads a driver's standing from the tracker. The tracker is reached through its static
 * instance, which the first driver creates, so frames have to pass before it is looked up. One
 * test covers laps, race order and log lines, the other resets and the telemetry record.
 */
#include "game/ai/RaceTracker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Telemetry.h"
#include "game/ai/RaceAIControl.h"
#include "tests/game/ai/AiFixture.h"

namespace {

using engine::Vector3;

class RaceTrackerTest : public gametest::AiFixture {
protected:
    // In metres: the circle is about 283 m round, so a lap at the path's 14 m/s takes roughly 20
    // s.
    static constexpr float Radius = 45;
};

TEST_F(RaceTrackerTest, LapsArePassesOfTheLineTimedInTheLogAndTheLeaderHasComeFurthest) {
    Strip("Pad", -80.f, 80.f, -80.f, 80.f, game::GroundType::Asphalt);
    game::AIPath& path = Circle(Radius, 14.f);
    game::RaceAIControl& onTheLine = CircleRacer("On The Line", path, Radius, 0.f);
    game::RaceAIControl& behind = CircleRacer("Behind", path, Radius, -90.f);
    Frames(1);
    game::RaceTracker* tracker = game::RaceTracker::Instance();
    ASSERT_NE(tracker, nullptr); // made by the first driver, the scene had none
    tracker->Laps = 2;
    const game::RaceTracker::Standing* a = tracker->Find(&onTheLine);
    const game::RaceTracker::Standing* b = tracker->Find(&behind);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Lap, 1); // started on the line: its first lap runs from the start
    EXPECT_EQ(b->Lap, 0); // a quarter of the lap to go to the line
    EXPECT_LT(b->RaceDistance, 0.f);

    // Gathered at each poll of the condition below and checked once after the run, so a single
    // wrong order during the race fails the test without repeating the message.
    bool leaderChecked = true;
    RunUntil(
        [&] {
            const game::RaceTracker::Standing& lead = a->Position == 1 ? *a : *b;
            const game::RaceTracker::Standing& other = a->Position == 1 ? *b : *a;
            leaderChecked = leaderChecked && lead.RaceDistance >= other.RaceDistance && other.Position == 2;
            return b->LapTimes.size() >= 2;
        },
        150.f);
    EXPECT_TRUE(leaderChecked);
    ASSERT_GE(a->LapTimes.size(), 2u);
    ASSERT_GE(b->LapTimes.size(), 2u);
    // About a lap's length at the circle's limit each; the first from a standing start.
    const float lap = path.Length() / 14.f;
    // Second laps are used because they begin with the car already rolling. With a lap of about
    // 20.2 s the accepted band is roughly 18.2 to 28.3 s.
    for (float time : {a->LapTimes[1], b->LapTimes[1]}) {
        EXPECT_GT(time, lap * 0.9f);
        EXPECT_LT(time, lap * 1.4f);
    }
    EXPECT_GT(a->LapTimes[0], a->LapTimes[1]);
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Info, "On The Line lap 1: "), 1);
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Info, "Behind lap 2: "), 1);
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Info, "On The Line finished 2 laps in "), 1);
    EXPECT_EQ(tracker->Leader(), &onTheLine);
    EXPECT_EQ(a->Resets + b->Resets, 0);
    EXPECT_LT(std::max(a->LongestStuck, b->LongestStuck), 2.f);
}

TEST_F(RaceTrackerTest, ResetsAreCountedAndEveryAICarHasATelemetryEntry) {
    Strip("Pad", -80.f, 80.f, -80.f, 80.f, game::GroundType::Asphalt);
    game::AIPath& path = Circle(Radius, 14.f);
    game::RaceAIControl& racer = CircleRacer("Racer", path, Radius, 0.f);
    Run(3.f);
    racer.Car()->ResetVehicle();
    // No frame passes between the two resets, yet both have to count, so a tracker that looked
    // once a frame for a changed state would report 1 here.
    racer.Car()->ResetVehicle();
    Frames(1);
    const game::RaceTracker::Standing* standing = game::RaceTracker::Instance()->Find(&racer);
    ASSERT_NE(standing, nullptr);
    EXPECT_EQ(standing->Resets, 2);

    const engine::Telemetry::Record record = engine::Telemetry::Capture();
    ASSERT_TRUE(record.contains("ai"));
    ASSERT_EQ(record["ai"].size(), 1u);
    const engine::Telemetry::Record& entry = record["ai"][0];
    EXPECT_EQ(entry["car"], "Racer");
    EXPECT_EQ(entry["driver"], "path");
    EXPECT_EQ(entry["lap"], 1);
    EXPECT_EQ(entry["position"], 1);
    EXPECT_EQ(entry["resets"], 2);
    EXPECT_NEAR(entry["progress"].get<float>(), racer.ProgressDistance(), 1e-3f);
    EXPECT_NEAR(entry["speed"].get<float>(), racer.Car()->CurrentSpeed, 1e-3f);
    EXPECT_TRUE(entry["lap_times"].is_array());
}

} // namespace
