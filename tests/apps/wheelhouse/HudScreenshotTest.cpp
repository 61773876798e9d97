// The driving HUD over the test track at full throttle, desktop and phone, at the screen
// sizes players have: the screenshots are kept in the build's test-output/hud folder for
// people to look at, and each is checked for a round dial in its corner of the screen with
// bright digits on it.
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

struct Shot {
    int Width, Height;
    bool Mobile;
};

std::string NameOf(const Shot& shot) {
    return std::string(shot.Mobile ? "mobile" : "desktop") + "_" + std::to_string(shot.Width) + "x" +
           std::to_string(shot.Height);
}

void PrintTo(const Shot& shot, std::ostream* out) { *out << NameOf(shot); }

class HudScreenshotTest : public testing::TestWithParam<Shot> {};

TEST_P(HudScreenshotTest, TheHudDrawsItsDialWhereThePlayerLooksForIt) {
    const Shot& shot = GetParam();
    const std::filesystem::path folder = std::filesystem::path(WHEELHOUSE_TEST_OUTPUT_DIR) / "hud";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (NameOf(shot) + ".png")).string();
    std::filesystem::remove(path);
    const std::string script = std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/input/hud.script";
    const apptest::RunResult run = apptest::Wheelhouse(
        std::string("--headless --scene TestTrack --seconds 1.6 --screenshot-at 1.5 --screenshot ") + path +
        " --input-script " + script + " --width " + std::to_string(shot.Width) + " --height " +
        std::to_string(shot.Height) + (shot.Mobile ? " --mobile" : ""));
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    if (run.Output.find("No GL context") != std::string::npos) GTEST_SKIP() << "no GL context on this machine";
    EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;

    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << path;
    ASSERT_EQ(width, shot.Width);
    ASSERT_EQ(height, shot.Height);
    // The dial: bottom right on a desktop, about 42 % of the screen's height across (the
    // canvas scales with the screen); bottom centre on a phone, a fifth smaller.
    const int side = static_cast<int>(height * (shot.Mobile ? 0.34 : 0.42));
    const int left = shot.Mobile ? (width - side) / 2 : width - side - height / 36;
    const int top = height - side - height / 36; // rows from the top of the image
    int dark = 0, bright = 0, total = 0;
    for (int y = top; y < top + side; ++y) {
        for (int x = left; x < left + side; ++x, ++total) {
            const stbi_uc* p = pixels + (static_cast<std::size_t>(y) * width + x) * 3;
            const int sum = p[0] + p[1] + p[2];
            dark += sum < 3 * 45;
            bright += p[0] > 225 && p[1] > 225 && p[2] > 225;
        }
    }
    stbi_image_free(pixels);
    const double darkShare = static_cast<double>(dark) / total, brightShare = static_cast<double>(bright) / total;
    std::printf("[ hud ] %s: dark %.1f %%, white %.1f %% of the dial's square\n", path.c_str(), darkShare * 100,
                brightShare * 100);
    EXPECT_GT(darkShare, 0.35) << "the dial's face";
    EXPECT_GT(brightShare, 0.01) << "the speed digits, numbers and ticks";
}

INSTANTIATE_TEST_SUITE_P(Screens, HudScreenshotTest,
                         testing::Values(Shot{854, 480, false}, Shot{1920, 1080, false}, Shot{2560, 1440, false},
                                         Shot{854, 480, true}, Shot{1920, 1080, true}),
                         [](const testing::TestParamInfo<Shot>& info) { return NameOf(info.param); });

} // namespace
