// The shipped scenes as a player sees them, rendered offscreen through the game's own run with
// an input script at 1280 x 720: the chase view at speed, a hand-brake slide with skid marks, a wall hit that dents the body and throws off a bumper, and the driver's view.
// The pictures are kept in the build's test-output/scenes folder for people to look at; each
// is checked against the run's telemetry and for what the player should see in it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

constexpr int Width = 1280, Height = 720;

// An RGB picture read back from a PNG; rows from the top.
struct Picture {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Pixels;

    struct Rgb {
        int R, G, B;
    };
    Rgb At(int x, int y) const {
        const unsigned char* p = Pixels.data() + (static_cast<std::size_t>(y) * Width + x) * 3;
        return {p[0], p[1], p[2]};
    }
    // The share of the pixels in the rectangle (fractions of the picture, from the top left)
    // for which `test` holds.
    double Share(double left, double top, double right, double bottom, const std::function<bool(Rgb)>& test) const {
        int hits = 0, total = 0;
        for (int y = static_cast<int>(top * Height); y < static_cast<int>(bottom * Height); ++y) {
            for (int x = static_cast<int>(left * Width); x < static_cast<int>(right * Width); ++x, ++total) {
                hits += test(At(x, y)) ? 1 : 0;
            }
        }
        return total > 0 ? static_cast<double>(hits) / total : 0.0;
    }
    // The spread of brightness over the whole picture (0..255): a blank or one-colour picture is near 0.
    double BrightnessSpread() const {
        double sum = 0, squares = 0;
        const std::size_t count = Pixels.size() / 3;
        for (std::size_t i = 0; i < count; ++i) {
            const double value = (Pixels[i * 3] + Pixels[i * 3 + 1] + Pixels[i * 3 + 2]) / 3.0;
            sum += value;
            squares += value * value;
        }
        const double mean = sum / static_cast<double>(count);
        return std::sqrt(std::max(0.0, squares / static_cast<double>(count) - mean * mean));
    }
};

// Sky: blue, or the white of a cloud, bright and never warmer than it is blue.
bool SkyColoured(Picture::Rgb c) { return c.B >= c.R && c.B >= c.G - 4 && c.B > 150; }
// Black rubber on asphalt, a cockpit's shade: darker than any lit asphalt texel.
bool VeryDark(Picture::Rgb c) { return c.R + c.G + c.B < 3 * 20; }
// The car's blue paint, lit or shaded; the sky is never this far from grey in the lower half.
bool BluePaint(Picture::Rgb c) { return c.B > c.R + 40 && c.B > c.G + 20; }

struct Shot {
    const char* Name;
    const char* Scene;
    const char* Script;
    double Seconds, ShotAt;
};

class SceneScreenshotTest : public testing::Test {
protected:
    // Runs `shot`, keeps its picture and returns it with the telemetry record at the shot.
    void Take(const Shot& shot, Picture& picture, nlohmann::json& record) {
        const std::filesystem::path folder = std::filesystem::path(WHEELHOUSE_TEST_OUTPUT_DIR) / "scenes";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / (std::string(shot.Name) + ".png")).string();
        const std::string telemetry = testing::TempDir() + "scene-shot-" + shot.Name + ".jsonl";
        std::filesystem::remove(path);
        char timing[96];
        std::snprintf(timing, sizeof timing, " --seconds %.2f --screenshot-at %.2f", shot.Seconds, shot.ShotAt);
        const apptest::RunResult run = apptest::Wheelhouse(
            std::string("--headless --scene ") + shot.Scene + timing + " --screenshot " + path + " --input-script " +
            WHEELHOUSE_SOURCE_DIR + "/tests/fixtures/input/" + shot.Script + " --telemetry " + telemetry +
            " --telemetry-every 0.1 --width " + std::to_string(Width) + " --height " + std::to_string(Height));
        ASSERT_EQ(run.ExitCode, 0) << run.Output;
        if (run.Output.find("No GL context") != std::string::npos) GTEST_SKIP() << "no GL context on this machine";
        EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
        const std::vector<nlohmann::json> records = apptest::Records(telemetry);
        ASSERT_FALSE(records.empty());
        record = apptest::At(records, shot.ShotAt);

        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
        ASSERT_NE(pixels, nullptr) << path;
        picture.Width = width;
        picture.Height = height;
        picture.Pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
        stbi_image_free(pixels);
        ASSERT_EQ(width, Width);
        ASSERT_EQ(height, Height);
        // Every view shows a lit, varied world under a blue sky at the top.
        const double spread = picture.BrightnessSpread();
        // The top left, clear of the ad banner, the pause button and the car's pillar.
        const double sky = picture.Share(0.02, 0.1, 0.18, 0.3, SkyColoured);
        std::printf("[ scenes ] %s: brightness spread %.1f, sky-coloured share of the top left %.0f %%\n", path.c_str(),
                    spread, sky * 100);
        EXPECT_GT(spread, 20.0) << "a blank or flat picture";
        EXPECT_GT(sky, 0.8) << "the sky";
    }
};

TEST_F(SceneScreenshotTest, TheChaseViewAtSpeedShowsTheCarOnTheRoadUnderTheSky) {
    Picture picture;
    nlohmann::json record;
    ASSERT_NO_FATAL_FAILURE(Take({"chase", "TestTrack", "boost.script", 4.1, 4.0}, picture, record));
    if (picture.Pixels.empty()) return;
    EXPECT_EQ(record["camera"]["name"], "Chase");
    EXPECT_GT(record["speed"].get<double>(), 15.0);
    // The car sits in the middle of the lower half; the road below it, driven straight, has
    // no marks on it.
    const double paint = picture.Share(0.42, 0.48, 0.58, 0.7, BluePaint);
    const double marks = picture.Share(0.3, 0.82, 0.62, 1.0, VeryDark);
    std::printf("[ scenes ] chase: %.1f m/s, paint share where the car sits %.0f %%, black share of the road below %.2f %%\n",
                record["speed"].get<double>(), paint * 100, marks * 100);
    EXPECT_GT(paint, 0.2);
    EXPECT_LT(marks, 0.003);
}

TEST_F(SceneScreenshotTest, AHandBrakeSlideLeavesSkidMarksBehindTheCar) {
    Picture picture;
    nlohmann::json record;
    ASSERT_NO_FATAL_FAILURE(Take({"slide", "TestTrack", "slide.script", 5.5, 5.4}, picture, record));
    if (picture.Pixels.empty()) return;
    EXPECT_TRUE(record["inputs"]["handbrake"].get<bool>());
    EXPECT_GT(record["fx"]["trails_active"].get<int>(), 0) << "skid marks being laid";
    // The car broadside across the road, black rubber laid on the asphalt behind it.
    const double paint = picture.Share(0.35, 0.45, 0.65, 0.85, BluePaint);
    const double marks = picture.Share(0.3, 0.82, 0.62, 1.0, VeryDark);
    std::printf("[ scenes ] slide: %d trails, paint share of the middle %.0f %%, black share of the road behind %.2f %%\n",
                record["fx"]["trails_active"].get<int>(), paint * 100, marks * 100);
    EXPECT_GT(paint, 0.1);
    EXPECT_GT(marks, 0.01) << "skid marks behind the car";
}

TEST_F(SceneScreenshotTest, AWallHitDentsTheBodyAndThrowsOffABumper) {
    Picture picture;
    nlohmann::json record;
    ASSERT_NO_FATAL_FAILURE(Take({"crash", "CrashTest", "crash.script", 6.1, 6.0}, picture, record));
    if (picture.Pixels.empty()) return;
    const nlohmann::json& damage = record["damage"];
    std::printf("[ scenes ] crash: largest dent %.3f m, detached %s, loose %s\n", damage["largest_dent"].get<double>(),
                damage["detached"].dump().c_str(), damage["loose"].dump().c_str());
    EXPECT_GT(damage["largest_dent"].get<double>(), 0.05);
    bool bumper = false;
    for (const auto& name : damage["detached"]) bumper = bumper || name.get<std::string>().find("Bumper") != std::string::npos;
    EXPECT_TRUE(bumper) << damage.dump();
    // The camera turned to the car against the wall.
    const double paint = picture.Share(0.3, 0.45, 0.7, 0.9, BluePaint);
    std::printf("[ scenes ] crash: paint share of the middle %.0f %%\n", paint * 100);
    EXPECT_GT(paint, 0.1);
}

TEST_F(SceneScreenshotTest, TheDriverViewLooksOutOverTheDashboard) {
    Picture picture;
    nlohmann::json record;
    ASSERT_NO_FATAL_FAILURE(Take({"driver", "TestTrack", "driver-view.script", 3.1, 3.0}, picture, record));
    if (picture.Pixels.empty()) return;
    EXPECT_EQ(record["camera"]["name"], "Driver");
    // The dashboard and the steering wheel fill the bottom middle, where a chase view sees the
    // lit road.
    const double cockpit = picture.Share(0.3, 0.8, 0.7, 1.0, VeryDark);
    std::printf("[ scenes ] driver: black share of the bottom middle %.0f %%\n", cockpit * 100);
    EXPECT_GT(cockpit, 0.3);
    // The dashboard's top reaches the glass: right of the gauges, under the windscreen, no lit
    // road or bonnet shows through it.
    const double seeThrough =
        picture.Share(0.59, 0.59, 0.76, 0.68, [](Picture::Rgb c) { return c.R + c.G + c.B > 3 * 45; });
    std::printf("[ scenes ] driver: lit share under the windscreen's foot %.0f %%\n", seeThrough * 100);
    EXPECT_LT(seeThrough, 0.05);
}

} // namespace
