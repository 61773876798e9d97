// The shipped race track raced by its six AI cars, headless: three laps each on the road,
// nobody stuck, no resets, places changing, like cars lapping alike, and the fastest lap
// against the ideal lap of the path for that car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/ai/RaceAIControl.h"
#include "game/ai/RaceTracker.h"
#include "game/game/RoadBuilder.h"
#include "tests/game/ai/AiDrivingFixture.h"

namespace {

class RaceTrackTest : public gametest::AiDrivingFixture {};

TEST_F(RaceTrackTest, SixAICarsRaceThreeLapsOnTheRoadNearTheIdealLap) {
    // Nobody drives the player's car in this test: parked on the grid it is no part of the race.
    LoadShippedScene("scenes/RaceTrack", true);

    const std::vector<game::RaceAIControl*> drivers = CurrentScene().FindAll<game::RaceAIControl>();
    ASSERT_EQ(drivers.size(), 6u);
    game::RaceTracker* tracker = game::RaceTracker::Instance();
    ASSERT_NE(tracker, nullptr);
    game::AIPath& path = *drivers.front()->AIPath;
    EXPECT_GE(path.Length(), 1500.f);
    const auto* road = CurrentScene().Find("Track")->GetComponent<game::RoadBuilder>();
    ASSERT_NE(road, nullptr);
    // The widest a car's centre can stray from the path with the road, its shoulders and the
    // barriers' inner faces.
    const float roadEdge = road->RoadWidth * 0.5f + road->BarrierOffset;

    std::vector<float> widest(drivers.size(), 0.f);
    std::vector<std::string> order, previousOrder;
    int placeChanges = 0;
    const auto allDone = [&] {
        return std::all_of(drivers.begin(), drivers.end(),
                           [&](const game::RaceAIControl* d) { return tracker->Find(d)->LapTimes.size() >= 3; });
    };
    float seconds = 0.f;
    for (; seconds < 400.f && !allDone(); seconds += Step) {
        Frames(1, Step);
        for (std::size_t i = 0; i < drivers.size(); ++i) {
            engine::Vector3 gap = drivers[i]->GetTransform().Position() - drivers[i]->ProgressPoint().Position;
            gap.y = 0.f;
            widest[i] = std::max(widest[i], glm::length(gap));
        }
        order.assign(drivers.size(), "");
        for (const game::RaceAIControl* driver : drivers) {
            const int position = tracker->Find(driver)->Position;
            if (position >= 1) order[static_cast<std::size_t>(position - 1)] = driver->GetObject().Name;
        }
        if (!previousOrder.empty() && order != previousOrder) ++placeChanges;
        previousOrder = order;
    }

    int resets = 0;
    float longestStuck = 0.f;
    std::map<std::string, float> best; // fastest lap per car
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        const std::string& name = drivers[i]->GetObject().Name;
        const game::RaceTracker::Standing& standing = *tracker->Find(drivers[i]);
        EXPECT_GE(standing.LapTimes.size(), 3u) << name;
        EXPECT_LT(widest[i], roadEdge) << name << " left the road";
        resets += standing.Resets;
        longestStuck = std::max(longestStuck, standing.LongestStuck);
        if (!standing.LapTimes.empty()) best[name] = *std::min_element(standing.LapTimes.begin(), standing.LapTimes.end());
        std::printf("[ figure ] %-8s laps", name.c_str());
        for (float lap : standing.LapTimes) std::printf(" %.2f", lap);
        std::printf(" s; place %d, resets %d, farthest %.1f m off the path\n", standing.Position, standing.Resets, widest[i]);
    }
    std::printf("[ figure ] race of 3 laps: %.1f s; resets %d (goal: none); longest stuck %.1f s; %d changes of places\n",
                seconds, resets, longestStuck, placeChanges);
    EXPECT_EQ(resets, 0);
    EXPECT_LT(longestStuck, 10.f);
    EXPECT_GE(placeChanges, 1);
    // Cars of the same build lap alike.
    for (const char* kind : {"Red", "Blue", "Green"}) {
        const float a = best[std::string(kind) + " 1"], b = best[std::string(kind) + " 2"];
        ASSERT_GT(a * b, 0.f) << kind;
        EXPECT_LT(std::max(a, b) / std::min(a, b), 1.1f) << kind;
    }

    // The fastest lap against the ideal lap of its car over this path.
    const auto fastest = std::min_element(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    const std::map<std::string, std::string> prefabs = {{"Red", "prefabs/RaceCarRed"}, {"Blue", "prefabs/Car"}, {"Green", "prefabs/RaceCarGreen"}};
    const std::string prefab = prefabs.at(fastest->first.substr(0, fastest->first.find(' ')));
    std::vector<engine::Vector3> curve;
    for (float d = 0.f; d < path.Length(); d += 1.f) curve.push_back(path.GetRoutePoint(d).Position);
    const gametest::CarCapability capability = Measure(prefab);
    const float ideal = gametest::IdealLapTime(curve, capability);
    std::printf("[ figure ] %s (%s): grip %.2f m/s^2, braking %.2f m/s^2, top speed %.1f m/s; ideal lap %.2f s; "
                "fastest AI lap %.2f s by %s: %.3f of the ideal (goal: within 1.15)\n",
                prefab.c_str(), fastest->first.c_str(), capability.LateralGrip, capability.Braking, capability.TopSpeed,
                ideal, fastest->second, fastest->first.c_str(), fastest->second / ideal);
    EXPECT_LT(fastest->second / ideal, 1.15f);
    EXPECT_GT(fastest->second / ideal, 1.f);
}

} // namespace
