// Pictures of the phone's controls over the game, one per scheme at two phone screen sizes
// and on foot in the town, kept in the build folder (phone-screenshots/) for a person to look
// at: the controls must leave the HUD at the bottom centre clear and be big enough for a
// thumb (MobileLayoutTest measures the same layout).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

struct Screen {
    int Width, Height;
};

// A PNG's size from its header, {0, 0} when it is not one.
Screen PngSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    if (!file || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
    const auto word = [&](int at) { return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]; };
    return {word(16), word(20)};
}

// Taps the scheme button `switches` times, then holds the gas and the right steering (in
// the steering schemes) for a second, and quits after the picture. Points are given on the
// 1280 x 720 layout and scaled to the screen, as the canvas scales the controls.
std::string Script(const Screen& screen, int switches) {
    const double scale = screen.Height / 720.0;
    const auto at = [&](double x, double y) {
        return std::to_string(static_cast<int>(std::lround(x * scale))) + " " + std::to_string(static_cast<int>(std::lround(y * scale)));
    };
    std::string script;
    double time = 0.2;
    for (int i = 0; i < switches; ++i, time += 0.3) {
        script += std::to_string(time) + " touch 1 down " + at(135, 664) + "\n";
        script += std::to_string(time + 0.1) + " touch 1 up " + at(135, 664) + "\n";
    }
    script += "1.0 touch 1 down " + at(1180, 185) + "\n";
    if (switches == 0) script += "1.2 touch 2 down " + at(292, 160) + "\n";
    if (switches == 1) script += "1.2 touch 2 down " + at(195, 365) + "\n1.3 touch 2 move " + at(320, 300) + "\n";
    script += "2.3 quit\n";
    return script;
}

TEST(PhoneScreenshotsTest, EachSchemeOverTheGameAtTwoPhoneSizes) {
    const std::string folder = std::string(WHEELHOUSE_TEST_OUTPUT_DIR) + "/phone-screenshots";
    std::filesystem::create_directories(folder);
    const Screen screens[] = {{1280, 720}, {854, 480}};
    const char* schemes[] = {"Buttons", "Steering wheel", "Tilt"};
    const char* files[] = {"buttons", "wheel", "tilt"};
    for (const Screen& screen : screens) {
        for (int scheme = 0; scheme < 3; ++scheme) {
            const std::string size = std::to_string(screen.Width) + "x" + std::to_string(screen.Height);
            SCOPED_TRACE(size + " " + schemes[scheme]);
            const std::string script = testing::TempDir() + "phone_shot_" + size + "_" + files[scheme] + ".script";
            std::ofstream(script) << Script(screen, scheme);
            const std::string picture = folder + "/TestTrack-" + files[scheme] + "-" + size + ".png";
            const std::string telemetry = testing::TempDir() + "phone_shot.jsonl";
            std::filesystem::remove(picture);
            const apptest::RunResult run = apptest::Wheelhouse(
                "--headless --mobile --scene TestTrack --width " + std::to_string(screen.Width) + " --height " +
                std::to_string(screen.Height) + " --input-script " + script + " --telemetry " + telemetry +
                " --screenshot " + picture + " --screenshot-at 2.2");
            ASSERT_EQ(run.ExitCode, 0) << run.Output;
            if (run.Output.find("No GL context") != std::string::npos) GTEST_SKIP() << "no GL context on this machine";
            EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
            const std::vector<nlohmann::json> records = apptest::Records(telemetry);
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(apptest::At(records, 2.2)["mobile"]["scheme"], schemes[scheme]);
            EXPECT_EQ(apptest::At(records, 2.2)["inputs"]["throttle"], 1.0) << "the scaled touch found the gas pedal";
            const Screen written = PngSize(picture);
            EXPECT_EQ(written.Width, screen.Width);
            EXPECT_EQ(written.Height, screen.Height);
        }
    }
}

// The town's on-foot controls: the move and look sticks, GET IN and the phone's help line.
TEST(PhoneScreenshotsTest, OnFootInTheTownAtTwoPhoneSizes) {
    const std::string folder = std::string(WHEELHOUSE_TEST_OUTPUT_DIR) + "/phone-screenshots";
    std::filesystem::create_directories(folder);
    for (const Screen& screen : {Screen{1280, 720}, Screen{854, 480}}) {
        const std::string size = std::to_string(screen.Width) + "x" + std::to_string(screen.Height);
        SCOPED_TRACE(size);
        const std::string picture = folder + "/Town-on-foot-" + size + ".png";
        std::filesystem::remove(picture);
        const apptest::RunResult run = apptest::Wheelhouse("--headless --mobile --scene Town --seconds 1.2 --width " +
                                                           std::to_string(screen.Width) + " --height " +
                                                           std::to_string(screen.Height) + " --screenshot " + picture +
                                                           " --screenshot-at 1");
        ASSERT_EQ(run.ExitCode, 0) << run.Output;
        if (run.Output.find("No GL context") != std::string::npos) GTEST_SKIP() << "no GL context on this machine";
        EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
        const Screen written = PngSize(picture);
        EXPECT_EQ(written.Width, screen.Width);
        EXPECT_EQ(written.Height, screen.Height);
    }
}

} // namespace
