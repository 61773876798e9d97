// The shipped drift course driven by its two drift AI cars: each takes the hairpin on the
// hand brake, sliding past 15 degrees, and comes out of it without spinning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/ai/DriftAIControl.h"
#include "game/ai/RaceTracker.h"
#include "tests/game/ai/AiDrivingFixture.h"

namespace {

class DriftCourseTest : public gametest::AiDrivingFixture {};

TEST_F(DriftCourseTest, DriftCarsTakeTheHairpinOnTheHandBrakeSlidingWithoutSpinning) {
    LoadShippedScene("scenes/DriftCourse", true);
    const std::vector<game::DriftAIControl*> drivers = CurrentScene().FindAll<game::DriftAIControl>();
    ASSERT_EQ(drivers.size(), 2u);
    game::AIPath& path = *drivers.front()->AIPath;
    // The hairpin is the far (north) end of the course.
    float north = -1e9f;
    for (const engine::Vector3& point : path.Points) north = std::max(north, point.z);
    const float hairpin = north - 20.f;

    struct Watch {
        int HairpinPasses = 0;        // times through the hairpin
        int HandBrakePasses = 0;      // of them with the hand brake pulled
        int SlidingPasses = 0;        // of them sliding past 15 degrees
        float WidestSlide = 0;        // degrees
        float WorstSlide = 0;         // degrees, anywhere
        bool Inside = false, HandBrake = false, Slid = false;
    };
    std::vector<Watch> watches(drivers.size());
    game::RaceTracker* tracker = game::RaceTracker::Instance();
    RunUntil(
        [&] {
            for (std::size_t i = 0; i < drivers.size(); ++i) {
                const game::CarController& car = *drivers[i]->Car();
                Watch& w = watches[i];
                const float slide = std::abs(car.VelocityAngle);
                if (car.CurrentSpeed > 3.f) w.WorstSlide = std::max(w.WorstSlide, slide);
                const bool inside = car.GetTransform().Position().z > hairpin;
                if (inside) {
                    w.HandBrake = w.HandBrake || drivers[i]->HandBrake();
                    w.Slid = w.Slid || slide > 15.f;
                    w.WidestSlide = std::max(w.WidestSlide, slide);
                } else if (w.Inside) {
                    ++w.HairpinPasses;
                    w.HandBrakePasses += w.HandBrake ? 1 : 0;
                    w.SlidingPasses += w.Slid ? 1 : 0;
                    w.HandBrake = w.Slid = false;
                }
                w.Inside = inside;
            }
            return std::all_of(drivers.begin(), drivers.end(),
                               [&](const game::DriftAIControl* d) { return tracker->Find(d)->LapTimes.size() >= 3; });
        },
        200.f);
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        const Watch& w = watches[i];
        const game::RaceTracker::Standing& standing = *tracker->Find(drivers[i]);
        std::printf("[ figure ] %s: laps", drivers[i]->GetObject().Name.c_str());
        for (float lap : standing.LapTimes) std::printf(" %.2f", lap);
        std::printf(" s; hairpin %d times, on the hand brake %d, sliding past 15 degrees %d, widest slide %.0f degrees, "
                    "widest anywhere %.0f; resets %d\n",
                    w.HairpinPasses, w.HandBrakePasses, w.SlidingPasses, w.WidestSlide, w.WorstSlide, standing.Resets);
        EXPECT_GE(standing.LapTimes.size(), 3u);
        EXPECT_GE(w.HairpinPasses, 3);
        EXPECT_EQ(w.HandBrakePasses, w.HairpinPasses);
        EXPECT_EQ(w.SlidingPasses, w.HairpinPasses);
        // Never round: sliding, but always going forwards.
        EXPECT_LT(w.WorstSlide, 90.f);
        EXPECT_EQ(standing.Resets, 0);
    }
}

} // namespace
