// The driving scenes' ads as a player meets them: with an ads network that never fills or
// that is slow, the game plays on, and loads are asked for exactly as often as the game
// asks for them (nothing retries on its own).
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

using namespace apptest;

const std::string Fixtures = std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures";

// The player's speed in the last record at or before `seconds`.
double SpeedAt(const std::string& telemetry, double seconds) {
    double speed = -1;
    for (const std::string& line : Lines(telemetry)) {
        const auto record = nlohmann::json::parse(line);
        if (record["t"].get<double>() > seconds + 1e-6) break;
        speed = record["speed"].get<double>();
    }
    return speed;
}

TEST(AdsRunTest, WithoutFillTheTrackPlaysOnAndNothingIsAskedAgain) {
    const std::string telemetry = testing::TempDir() + "telemetry_noads.jsonl";
    const RunResult run = Wheelhouse("--headless --scene TestTrack --seconds 8 --content " + Fixtures + "/noads --telemetry " + telemetry +
                                     " --input-script " + Fixtures + "/input/cruise.script");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
    EXPECT_EQ(Occurrences(run.Output, "Initialization complete."), 1) << run.Output;
    EXPECT_EQ(Occurrences(run.Output, "[SimulatedAds] interstitial 'test-interstitial' failed to load"), 1) << run.Output;
    EXPECT_EQ(Occurrences(run.Output, "[SimulatedAds] banner 'test-banner' failed to load"), 1) << run.Output;
    EXPECT_EQ(Occurrences(run.Output, "loaded"), 0) << run.Output;
    EXPECT_GT(SpeedAt(telemetry, 6.0), 5.0);
}

TEST(AdsRunTest, ASlowNetworkShowsItsBannerLateWhileTheCarDrives) {
    const std::string telemetry = testing::TempDir() + "telemetry_slowads.jsonl";
    const RunResult run = Wheelhouse("--headless --scene TestTrack --seconds 8 --content " + Fixtures + "/slowads --telemetry " +
                                     telemetry + " --input-script " + Fixtures + "/input/cruise.script");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
    EXPECT_EQ(Occurrences(run.Output, "[SimulatedAds] banner 'test-banner' loaded"), 1) << run.Output;
    EXPECT_GT(SpeedAt(telemetry, 5.0), 5.0) << "driving before any ad arrived";
}

} // namespace
