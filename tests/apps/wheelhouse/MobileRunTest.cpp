// The game as a phone player meets it (--mobile): driving with touches only, the schemes and
// the command panel, and what the next start remembers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

using apptest::At;

const std::string Script = std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/input/mobile.script";

TEST(MobileRunTest, TouchesDriveWithEachSchemeAndTheNextStartRemembersTheChoices) {
    const std::string home = apptest::FreshPreferencesHome();
    const std::string telemetry = testing::TempDir() + "telemetry_mobile.jsonl";
    const apptest::RunResult run =
        apptest::Wheelhouse("--headless --mobile --scene TestTrack --telemetry " + telemetry + " --input-script " + Script, home);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
    const std::vector<nlohmann::json> records = apptest::Records(telemetry);
    ASSERT_GT(records.size(), 800u);

    struct Expect {
        double Time;
        const char* Scheme;
        double Throttle, Brake;
        double SteerMin, SteerMax; // the car's smoothed steering
    };
    const Expect expected[] = {
        {1.9, "Buttons", 1, 0, -0.01, 0.01},      // the gas pedal alone
        {2.9, "Buttons", 1, 0, 0.99, 1.0},        // and the right button, with a second finger
        {3.9, "Buttons", 1, 0, -1.0, -0.99},      // the finger slid onto the left button
        {5.9, "Buttons", 0, 1, -0.01, 0.01},      // both let go, then the brake
        {8.9, "Steering wheel", 1, 0, 0.4, 0.6},  // the wheel a quarter turned: half lock
        {12.9, "Tilt", 1, 0, 0.9, 1.0},           // the device tilted right (less the slide it steers into)
        {13.9, "Tilt", 0, 0, -0.01, 0.01},        // and level again
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.Time);
        const nlohmann::json& record = At(records, e.Time);
        EXPECT_EQ(record["mobile"]["scheme"], e.Scheme);
        EXPECT_DOUBLE_EQ(record["inputs"]["throttle"].get<double>(), e.Throttle);
        EXPECT_DOUBLE_EQ(record["inputs"]["brake"].get<double>(), e.Brake);
        EXPECT_GE(record["inputs"]["steer"].get<double>(), e.SteerMin);
        EXPECT_LE(record["inputs"]["steer"].get<double>(), e.SteerMax);
    }
    EXPECT_GT(At(records, 4.5)["speed"].get<double>(), 8.0) << "the throttle drove the car";
    EXPECT_GT(At(records, 9.5)["speed"].get<double>(), 5.0);
    // Every finger here landed on a control: none of them turned the camera.
    for (const auto& record : records) ASSERT_FALSE(record["mobile"]["camera_turning"].get<bool>()) << record["t"];
    // The panel: opened, closed, opened again.
    EXPECT_FALSE(At(records, 13.9)["buttons_panel"]["open"].get<bool>());
    EXPECT_TRUE(At(records, 14.5)["buttons_panel"]["open"].get<bool>());
    EXPECT_FALSE(At(records, 15.5)["buttons_panel"]["open"].get<bool>());
    EXPECT_TRUE(At(records, 16.9)["buttons_panel"]["open"].get<bool>());
    EXPECT_DOUBLE_EQ(At(records, 16.9)["buttons_panel"]["y"].get<double>(), -104.0) << "slid all the way";

    // The next start: tilt, and the panel open from the first frame.
    const std::string next = testing::TempDir() + "telemetry_mobile_next.jsonl";
    ASSERT_EQ(apptest::Wheelhouse("--headless --mobile --scene TestTrack --seconds 0.2 --telemetry " + next, home).ExitCode, 0);
    const std::vector<nlohmann::json> again = apptest::Records(next);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front()["mobile"]["scheme"], "Tilt");
    EXPECT_TRUE(again.front()["buttons_panel"]["open"].get<bool>());
    EXPECT_DOUBLE_EQ(again.front()["buttons_panel"]["y"].get<double>(), -104.0);
}

TEST(MobileRunTest, OnADesktopThePhoneControlsStayAway) {
    const std::string telemetry = testing::TempDir() + "telemetry_desktop.jsonl";
    ASSERT_EQ(apptest::Wheelhouse("--headless --scene TestTrack --seconds 0.2 --telemetry " + telemetry).ExitCode, 0);
    const std::vector<nlohmann::json> records = apptest::Records(telemetry);
    ASSERT_FALSE(records.empty());
    EXPECT_FALSE(records.front().contains("mobile"));
    EXPECT_FALSE(records.front().contains("buttons_panel"));
}

TEST(MobileRunTest, TheHomeMenuOpensTheTrackAndThePauseButtonHoldsTheGameStill) {
    const std::string telemetry = testing::TempDir() + "telemetry_home.jsonl";
    const std::string script = std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/input/home.script";
    // Without --seconds: the paused game ends the run, since its script cannot go on.
    const apptest::RunResult run = apptest::Wheelhouse("--headless --mobile --telemetry " + telemetry + " --input-script " + script);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("the game is paused; the input script cannot go on"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("scene 'TestTrack'"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
    const std::vector<nlohmann::json> records = apptest::Records(telemetry);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front()["scene"], "Home");
    EXPECT_EQ(records.back()["scene"], "TestTrack");
    EXPECT_DOUBLE_EQ(At(records, 1.9)["inputs"]["throttle"].get<double>(), 1.0);
    EXPECT_NEAR(records.back()["t"].get<double>(), 2.6, 0.05) << "no step after the pause";

    // With --seconds the paused run goes on to the end without a single step more.
    const std::string held = testing::TempDir() + "telemetry_home_held.jsonl";
    const apptest::RunResult longer = apptest::Wheelhouse("--headless --mobile --seconds 6 --telemetry " + held +
                                                          " --input-script " + script);
    ASSERT_EQ(longer.ExitCode, 0) << longer.Output;
    EXPECT_NE(longer.Output.find("ran 6.00 s"), std::string::npos) << longer.Output;
    EXPECT_EQ(apptest::Lines(held), apptest::Lines(telemetry));
}

} // namespace
