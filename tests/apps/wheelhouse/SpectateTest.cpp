// Watching a race with --spectate: the player's view follows the leading AI car, whose
// progress, lap, place and speed the telemetry carries with every other AI car's.
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apps/wheelhouse/CommandLine.h"
#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

// Each run keeps its preferences in a folder of its own, never the user's.
apptest::RunResult Spectate(const std::string& arguments) {
    static int runs = 0;
    return apptest::Run(arguments, testing::TempDir() + "wheelhouse-spectate-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(runs++));
}

std::vector<nlohmann::json> ReadTelemetry(const std::string& file) {
    std::vector<nlohmann::json> records;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));
    return records;
}

TEST(SpectateTest, TheViewFollowsTheLeadingAICarThroughTheFirstLap) {
    const std::string telemetry = testing::TempDir() + "telemetry_spectate.jsonl";
    const apptest::RunResult run =
        Spectate("--headless --scene RaceTrack --spectate --seconds 100 --seed 5 --telemetry " + telemetry +
                     " --telemetry-every 0.5");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find(" lap 1: "), std::string::npos) << run.Output; // lap times in the log
    const std::vector<nlohmann::json> records = ReadTelemetry(telemetry);
    ASSERT_GT(records.size(), 150u);

    int followingTheLeader = 0, counted = 0;
    std::map<std::string, float> progress, start;
    std::set<std::string> followed;
    for (const nlohmann::json& record : records) {
        ASSERT_TRUE(record.contains("ai"));
        ASSERT_EQ(record["ai"].size(), 6u);
        std::string leader;
        for (const nlohmann::json& car : record["ai"]) {
            for (const char* field : {"car", "progress", "lap", "position", "speed", "resets"}) {
                ASSERT_TRUE(car.contains(field)) << field;
            }
            const std::string name = car["car"];
            // Progress only grows.
            EXPECT_GE(car["progress"].get<float>(), progress[name]) << name;
            progress[name] = car["progress"];
            if (!start.count(name)) start[name] = car["progress"];
            if (car["position"] == 1) leader = name;
        }
        if (record["t"].get<double>() < 2.0) continue;
        ++counted;
        followed.insert(record["car"].get<std::string>());
        followingTheLeader += record["car"] == leader ? 1 : 0;
    }
    EXPECT_EQ(followed.count("Player"), 0u); // the player's own car is off the track
    // The view moves to a new leader a second after it takes the lead.
    EXPECT_GT(followingTheLeader, counted * 9 / 10);
    // Most of a lap of 2.3 km for everybody in 100 s.
    for (const auto& [name, distance] : progress) EXPECT_GT(distance - start[name], 2000.f) << name;
}

TEST(SpectateTest, ASceneWithoutARaceSaysSoAndThePlayerDrivesAsUsual) {
    const apptest::RunResult run = Spectate("--headless --scene TestTrack --spectate --seconds 2");
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("[warning] Nothing to spectate: no AI driver follows a path in this scene"), std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("Player for Car is initialized"), std::string::npos) << run.Output;
}

TEST(SpectateTest, TheOptionParses) {
    std::string error;
    const auto options = wheelhouse::CommandLine::Parse({"--spectate", "--scene", "RaceTrack"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->Spectate);
    EXPECT_FALSE(wheelhouse::CommandLine::Parse({"--scene", "RaceTrack"}, error)->Spectate);
    EXPECT_NE(std::string(wheelhouse::CommandLine::Usage()).find("[--spectate]"), std::string::npos);
}

} // namespace
