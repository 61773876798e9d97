// Runs the executable as a player or a designer would and reads what it prints.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apps/wheelhouse/CommandLine.h"
#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

using apptest::FreshPreferencesHome;
using apptest::Lines;
using apptest::RunResult;
using apptest::Wheelhouse;

// A file in the test folder whose name carries this process's id, so that suites run side by
// side (several checkouts on one machine) never write each other's files.
std::string TempFile(const std::string& name) {
    return testing::TempDir() + std::to_string(::getpid()) + "-" + name;
}

const std::string Designer = std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/designer";

// The game opens on its home menu (build index 0); the test track is a scene of the menu.
TEST(WheelhouseTest, DefaultSceneRunsHeadlessAndSummarises) {
    struct Case {
        const char* Arguments;
        const char* Summary;
    };
    for (const Case c : {Case{"", "scene 'Home' ran 1.00 s: 60 frames, 50 fixed steps"},
                         Case{" --scene TestTrack", "scene 'TestTrack' ran 1.00 s: 60 frames, 50 fixed steps"}}) {
        const RunResult run = Wheelhouse(std::string("--headless --seconds 1 --seed 3") + c.Arguments);
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        EXPECT_NE(run.Output.find("running headless (--headless)"), std::string::npos) << run.Output;
        EXPECT_NE(run.Output.find(c.Summary), std::string::npos) << run.Output;
        EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
    }
}

TEST(WheelhouseTest, SceneByIndexNameAndFile) {
    EXPECT_EQ(Wheelhouse("--headless --seconds 0.1 --scene 0").ExitCode, 0);
    EXPECT_EQ(Wheelhouse("--headless --seconds 0.1 --scene TestTrack").ExitCode, 0);
    const RunResult file = Wheelhouse("--headless --seconds 0.1 --scene " + Designer + "/scenes/Sandbox.json");
    EXPECT_EQ(file.ExitCode, 0) << file.Output;
    EXPECT_NE(file.Output.find("scene 'Sandbox'"), std::string::npos) << file.Output;
    const RunResult content = Wheelhouse("--headless --seconds 0.1 --content " + Designer + " --scene scenes/Sandbox");
    EXPECT_EQ(content.ExitCode, 0) << content.Output;
    EXPECT_NE(content.Output.find("1 objects"), std::string::npos) << content.Output;
}

TEST(WheelhouseTest, UnloadableSceneExitsWithOneLine) {
    const RunResult missing = Wheelhouse("--headless --scene NoSuchScene");
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Output.find("wheelhouse: cannot load the scene 'NoSuchScene'"), std::string::npos)
        << missing.Output;
    const RunResult broken = Wheelhouse("--headless --scene " + Designer + "/scenes/Unreadable.json");
    EXPECT_EQ(broken.ExitCode, 1) << broken.Output;
    EXPECT_NE(broken.Output.find("Unreadable.json: JSON syntax error"), std::string::npos) << broken.Output;
}

TEST(WheelhouseTest, InputScriptCanEndTheRun) {
    const RunResult run = Wheelhouse("--headless --seconds 5 --input-script " + Designer + "/QuitEarly.script");
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("ran 0.5"), std::string::npos) << run.Output;
    const RunResult missing = Wheelhouse("--headless --input-script " + Designer + "/NoSuch.script");
    EXPECT_EQ(missing.ExitCode, 1) << missing.Output;
}

// Without --seconds a headless run replays its script to the end: to its quit, or a second
// past its last event; without a script it runs the default five seconds.
TEST(WheelhouseTest, WithoutSecondsAHeadlessRunLastsAsLongAsItsScript) {
    struct Case {
        const char* Script; // empty: no script
        const char* Ran;
    };
    const Case cases[] = {
        {"0.5 key W down\n9 key W up\n", "ran 10.00 s"},
        {"0.5 key W down\n7.5 quit\n12 key W up\n", "ran 7.50 s"},
        {"", "ran 5.00 s"},
    };
    for (const Case& c : cases) {
        std::string arguments = "--headless";
        if (*c.Script != '\0') {
            const std::string path = testing::TempDir() + "wheelhouse-script-" + std::to_string(::getpid()) + ".script";
            std::ofstream(path) << c.Script;
            arguments += " --input-script " + path;
        }
        const RunResult run = Wheelhouse(arguments);
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        EXPECT_NE(run.Output.find(c.Ran), std::string::npos) << c.Script << run.Output;
    }
}

TEST(WheelhouseTest, TelemetryIsOneRecordPerStepAndRepeatable) {
    const std::string first = TempFile("telemetry_first.jsonl");
    const std::string second = TempFile("telemetry_second.jsonl");
    const std::string every = TempFile("telemetry_every.jsonl");
    const std::string script = " --scene TestTrack --input-script " + Designer + "/QuitEarly.script";
    ASSERT_EQ(Wheelhouse("--headless --seconds 1 --seed 7 --telemetry " + first + script).ExitCode, 0);
    ASSERT_EQ(Wheelhouse("--headless --seconds 1 --seed 7 --telemetry " + second + script).ExitCode, 0);
    ASSERT_EQ(Wheelhouse("--headless --scene TestTrack --seconds 1 --telemetry " + every + " --telemetry-every 0.1").ExitCode, 0);
    const auto lines = Lines(first);
    ASSERT_EQ(lines.size(), 25u); // 0.5 s until the script quits, 0.02 s steps
    EXPECT_EQ(lines, Lines(second));
    const auto record = nlohmann::json::parse(lines.front());
    EXPECT_EQ(record["frame"], 2);
    EXPECT_EQ(record["scene"], "TestTrack");
    EXPECT_EQ(record["t"], 0.02);
    // The player's car fills the top level; every car reports itself in the list.
    EXPECT_EQ(record["car"], "Car");
    ASSERT_EQ(record["cars"].size(), 2u);
    EXPECT_EQ(record["cars"][1]["car"], "Truck");
    EXPECT_EQ(Lines(every).size(), 10u);
}

// The seed reaches what the game rolls for: the same seed repeats a run record for record,
// another one rolls the car's backfires differently.
TEST(WheelhouseTest, TheSeedShowsInTelemetryAndTheSameSeedRepeatsIt) {
    const std::string script = TempFile("seed_drive.script");
    // Full throttle up through the gears: every shift up rolls for a backfire.
    std::ofstream(script) << "0.5 key W down\n8 quit\n";
    const auto run = [&](int seed, const std::string& name) {
        const std::string telemetry = TempFile(name);
        const RunResult result = Wheelhouse("--headless --scene TestTrack --seed " + std::to_string(seed) +
                                            " --input-script " + script + " --telemetry " + telemetry);
        EXPECT_EQ(result.ExitCode, 0) << result.Output;
        return Lines(telemetry);
    };
    const auto first = run(1, "seed_1a.jsonl");
    const auto again = run(1, "seed_1b.jsonl");
    const auto other = run(2, "seed_2.jsonl");
    ASSERT_EQ(first.size(), 400u); // 8 s of 0.02 s steps
    EXPECT_EQ(first, again);
    ASSERT_EQ(other.size(), first.size());
    const auto backfires = [](const std::vector<std::string>& lines) { return nlohmann::json::parse(lines.back())["backfires"]; };
    const nlohmann::json mine = backfires(first);
    const nlohmann::json theirs = backfires(other);
    // The same drive shifts alike, whatever the seed; the rolls at those shifts differ.
    ASSERT_GE(mine["rolls"].get<int>(), 3) << mine;
    EXPECT_EQ(mine["rolls"], theirs["rolls"]);
    EXPECT_LE(mine["fired"].get<int>(), mine["rolls"].get<int>());
    EXPECT_NE(mine["roll_hash"], theirs["roll_hash"]);
    EXPECT_NE(first, other);
    // Before the first shift no roll has been made.
    EXPECT_EQ(nlohmann::json::parse(first.front())["backfires"]["rolls"], 0);
}

TEST(WheelhouseTest, HeadlessScreenshotShowsTheScene) {
    const std::string path = TempFile("wheelhouse_headless_shot.png");
    std::filesystem::remove(path);
    const RunResult run =
        Wheelhouse("--headless --scene TestTrack --seconds 0.5 --screenshot " + path + " --screenshot-at 0.3 --width 320 --height 180");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    if (run.Output.find("No GL context") != std::string::npos) GTEST_SKIP() << "no GL context on this machine";
    EXPECT_NE(run.Output.find("screenshot " + path + " at 0.30 s"), std::string::npos) << run.Output;
    // A blank or one-colour image compresses to a few hundred bytes; the lit scene does not.
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_GT(std::filesystem::file_size(path), 8000u);
}

TEST(WheelhouseTest, WindowedAndHeadlessRunsWriteTheSameTelemetry) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string headless = TempFile("telemetry_headless.jsonl");
    const std::string windowed = TempFile("telemetry_windowed.jsonl");
    const std::string common = " --scene TestTrack --seconds 1 --seed 11 --input-script " + Designer + "/QuitEarly.script --telemetry ";
    ASSERT_EQ(Wheelhouse("--headless" + common + headless).ExitCode, 0);
    const std::string command = "XDG_DATA_HOME='" + FreshPreferencesHome() + "' xvfb-run -a -s \"-screen 0 1280x720x24\" " +
                                std::string(WHEELHOUSE_EXECUTABLE) + common + windowed + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto lines = Lines(headless);
    EXPECT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines, Lines(windowed));
}

// A headless screenshot run draws only the last frames before its picture; the game itself
// (here a hand-brake slide laying skid marks and smoke) runs exactly as in a run without one.
TEST(WheelhouseTest, AScreenshotRunDrawsOnlyThePictureAndPlaysTheSameGame) {
    const std::string plain = TempFile("telemetry_unpictured.jsonl");
    const std::string pictured = TempFile("telemetry_pictured.jsonl");
    const std::string picture = TempFile("pictured.png");
    std::filesystem::remove(picture);
    const std::string common = " --headless --scene TestTrack --seconds 6 --seed 5 --width 320 --height 180 "
                               "--input-script " + std::string(WHEELHOUSE_SOURCE_DIR) +
                               "/tests/fixtures/input/slide.script --telemetry-every 0.1 --telemetry ";
    ASSERT_EQ(Wheelhouse(common + plain).ExitCode, 0);
    const RunResult run = Wheelhouse(common + pictured + " --screenshot " + picture + " --screenshot-at 5.5");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    if (run.Output.find("No GL context") != std::string::npos) GTEST_SKIP() << "no GL context on this machine";
    EXPECT_TRUE(std::filesystem::exists(picture));
    EXPECT_NE(run.Output.find("wheelhouse: drew 2 of 360 frames for the screenshot"), std::string::npos)
        << run.Output;
    const auto lines = Lines(plain);
    EXPECT_GT(lines.size(), 55u);
    EXPECT_EQ(lines, Lines(pictured));
}

TEST(WheelhouseTest, BadOptionsExitWithUsage) {
    for (const char* arguments : {"--speed 3", "--seconds", "--seconds -1", "--seed x", "--width 2", "--screenshot-at x"}) {
        SCOPED_TRACE(arguments);
        const RunResult run = Wheelhouse(arguments);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_NE(run.Output.find("usage: wheelhouse"), std::string::npos) << run.Output;
    }
}

TEST(CommandLineTest, ParsesEveryOption) {
    std::string error;
    const auto options = wheelhouse::CommandLine::Parse(
        {"--scene", "Snow", "--content", "a", "--content", "b", "--headless", "--seconds", "2.5", "--seed", "9",
         "--mobile"},
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->Scene, "Snow");
    EXPECT_EQ(options->ContentFolders, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(options->Headless);
    EXPECT_DOUBLE_EQ(*options->Seconds, 2.5);
    EXPECT_EQ(*options->Seed, 9u);
    EXPECT_TRUE(options->Mobile);
}

TEST(WheelhouseTest, APlayerDrivesTheTestTrackResetsAndTakesTheNextCar) {
    const std::string telemetry = TempFile("telemetry_lap.jsonl");
    const RunResult run = Wheelhouse("--headless --scene TestTrack --seconds 20 --telemetry " + telemetry + " --input-script " +
                                     std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/input/lap.script");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("Player for Car is initialized"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("Player for Truck is initialized"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;

    const auto lines = Lines(telemetry);
    ASSERT_GT(lines.size(), 400u);
    auto at = [&](double seconds) {
        for (const auto& line : lines) {
            auto record = nlohmann::json::parse(line);
            if (record["t"].get<double>() >= seconds - 1e-6) return record;
        }
        return nlohmann::json::parse(lines.back());
    };
    const auto driving = at(4.0);
    EXPECT_EQ(driving["car"], "Car");
    EXPECT_GT(driving["speed"].get<double>(), 8.0);
    EXPECT_EQ(driving["inputs"]["throttle"], 1.0);
    EXPECT_TRUE(at(4.2)["inputs"]["handbrake"].get<bool>());
    // The reset lifts the car 2 m; its pose is upright and it keeps its heading.
    const auto beforeReset = at(5.6), afterReset = at(5.72);
    EXPECT_NEAR(afterReset["pos"][1].get<double>(), beforeReset["pos"][1].get<double>() + 2.0, 0.3);
    // N moves the player into the truck, which the throttle then drives.
    const auto truck = at(9.4);
    EXPECT_EQ(truck["car"], "Truck");
    EXPECT_GT(truck["speed"].get<double>(), 1.0);
}

TEST(WheelhouseTest, TheChosenCameraViewIsKeptForTheNextRun) {
    const std::string home = FreshPreferencesHome();
    const std::string first = TempFile("telemetry_view_first.jsonl");
    const std::string second = TempFile("telemetry_view_second.jsonl");
    ASSERT_EQ(Wheelhouse("--headless --scene TestTrack --seconds 10 --telemetry " + first + " --input-script " +
                         std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/input/lap.script",
                         home)
                  .ExitCode,
              0);
    const auto firstRun = Lines(first);
    ASSERT_FALSE(firstRun.empty());
    EXPECT_EQ(nlohmann::json::parse(firstRun.front())["camera"]["view"], 0);
    EXPECT_EQ(nlohmann::json::parse(firstRun.back())["camera"]["view"], 1); // C was pressed once
    ASSERT_EQ(Wheelhouse("--headless --scene TestTrack --seconds 0.2 --telemetry " + second, home).ExitCode, 0);
    const auto secondRun = Lines(second);
    ASSERT_FALSE(secondRun.empty());
    EXPECT_EQ(nlohmann::json::parse(secondRun.front())["camera"]["view"], 1);
    EXPECT_EQ(nlohmann::json::parse(secondRun.front())["camera"]["name"], "Far chase");
}

// What the HUD should show for a gear: "N" in neutral, "R" in reverse, else the number.
std::string GearText(int gear) { return gear == 0 ? "N" : gear < 0 ? "R" : std::to_string(gear); }

TEST(WheelhouseTest, EngineLayersSkidTrailsAndTheHudFollowTheCar) {
    const std::string telemetry = TempFile("telemetry_slide.jsonl");
    const RunResult run = Wheelhouse("--headless --scene TestTrack --seconds 11 --telemetry " + telemetry + " --input-script " +
                                     std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/input/slide.script");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
    std::vector<nlohmann::json> records;
    for (const auto& line : Lines(telemetry)) records.push_back(nlohmann::json::parse(line));
    ASSERT_GT(records.size(), 500u);

    // The engine layers cross over as the rpm rises.
    const nlohmann::json* idle = nullptr;
    const nlohmann::json* revving = nullptr;
    for (const auto& record : records) {
        const double rpm = record["rpm"].get<double>();
        if (!idle && record["engine_on"].get<bool>() && rpm > 600 && rpm < 1500) idle = &record;
        if (!revving && rpm > 5000) revving = &record;
    }
    ASSERT_TRUE(idle && revving);
    EXPECT_GT((*idle)["engine_sound"]["low"].get<double>(), (*idle)["engine_sound"]["high"].get<double>());
    EXPECT_GT((*revving)["engine_sound"]["high"].get<double>(), (*revving)["engine_sound"]["low"].get<double>());
    EXPECT_GT((*revving)["engine_sound"]["pitch"].get<double>(), (*idle)["engine_sound"]["pitch"].get<double>());

    // The HUD's gear follows the gearbox ("N" while shifting, "R" in reverse); it is drawn in
    // the frame after a step, so it may show the previous step's gear.
    bool shiftShown = false, reverseShown = false;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const std::string shown = records[i]["hud"]["gear"];
        const int gear = records[i]["gear"], before = records[i - 1]["gear"];
        const bool matches = shown == GearText(gear) || shown == GearText(before) || (shown == "N" && gear > 0);
        EXPECT_TRUE(matches) << "t " << records[i]["t"] << ": gear " << gear << " shown " << shown;
        shiftShown = shiftShown || (gear >= 2 && shown == "N");
        reverseShown = reverseShown || (gear < 0 && shown == "R");
    }
    EXPECT_TRUE(shiftShown);
    EXPECT_TRUE(reverseShown);

    // Skid trails: none while the car only accelerates, several in the hand-brake slide, and
    // never more than the pool's few objects.
    int straight = 0, slide = 0, most = 0;
    for (const auto& record : records) {
        const double t = record["t"].get<double>();
        const int active = record["fx"]["trails_active"], pooled = record["fx"]["trails_pooled"];
        if (t < 4.2) straight = std::max(straight, active);
        else if (t < 6.0) slide = std::max(slide, active);
        most = std::max(most, active + pooled);
    }
    EXPECT_EQ(straight, 0);
    EXPECT_GE(slide, 2);
    EXPECT_LE(most, 8);
}

} // namespace

namespace {

// The yard: T hitches the box trailer standing behind the player's car, the car tows it away
// with the trailer's lamps chained to its own, and the night track starts with the head lights on.
TEST(WheelhouseTest, ThePlayerHitchesTheTrailerInTheYardAndTowsIt) {
    const std::string telemetry = testing::TempDir() + "telemetry_yard_" + std::to_string(::getpid()) + ".jsonl";
    const std::string script = testing::TempDir() + "yard_" + std::to_string(::getpid()) + ".script";
    std::ofstream(script) << "0.5 key T down\n0.6 key T up\n3.5 key W down\n3.5 key L down\n3.6 key L up\n8 quit\n";
    const RunResult run =
        Wheelhouse("--headless --scene HitchAndRamps --telemetry " + telemetry + " --input-script " + script);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
    const auto lines = Lines(telemetry);
    ASSERT_GT(lines.size(), 300u);
    const auto first = nlohmann::json::parse(lines.front());
    const auto last = nlohmann::json::parse(lines.back());
    auto trailer = [](const nlohmann::json& record) {
        for (const auto& entry : record["trailers"]) {
            if (entry["trailer"] == "Box Trailer") return entry;
        }
        return nlohmann::json();
    };
    EXPECT_TRUE(trailer(first)["hitched_to"].is_null());
    EXPECT_EQ(trailer(last)["hitched_to"], "Car");
    EXPECT_LT(trailer(last)["gap"].get<double>(), 0.05);
    EXPECT_GT(last["speed"].get<double>(), 8.0);
    const double moved = std::hypot(trailer(last)["pos"][0].get<double>() - trailer(first)["pos"][0].get<double>(),
                                    trailer(last)["pos"][2].get<double>() - trailer(first)["pos"][2].get<double>());
    EXPECT_GT(moved, 15.0) << "towed";
    EXPECT_TRUE(last["lights"]["main"].get<bool>());
    std::remove(telemetry.c_str());
    std::remove(script.c_str());

    const std::string night = testing::TempDir() + "telemetry_night_" + std::to_string(::getpid()) + ".jsonl";
    const RunResult dark = Wheelhouse("--headless --seconds 0.5 --scene TestTrackNight --telemetry " + night);
    ASSERT_EQ(dark.ExitCode, 0) << dark.Output;
    const auto nightLines = Lines(night);
    ASSERT_FALSE(nightLines.empty());
    EXPECT_TRUE(nlohmann::json::parse(nightLines.back())["lights"]["main"].get<bool>());
    std::remove(night.c_str());
}

} // namespace
