/*
 * Writes small images with the screenshot saver and reads one back, to check row order, alpha and
 * the handling of failures.
 */
#include "engine/render/Screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <stb/stb_image.h>

#include "engine/core/Log.h"

namespace {

TEST(ScreenshotTest, WritesTopRowFirstAndOpaque) {
    // 2 x 2, bottom row first: red, green; then blue, white with half alpha.
    const std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255, 128};
    const std::string path = (std::filesystem::path(testing::TempDir()) / "wheelhouse_screenshot_test.png").string();
    ASSERT_TRUE(engine::Screenshot::SavePng(path, 2, 2, pixels));
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes the result RGBA whatever the file stores, so 2 * 2 * 4 = 16
    // bytes can be read.
    stbi_uc* file = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 2);
    const std::vector<std::uint8_t> stored(file, file + 16);
    stbi_image_free(file);
    // Blue and white, given last, now come first, and their alpha of 128 has become 255.
    const std::vector<std::uint8_t> expected = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(stored, expected);
    std::filesystem::remove(path);
}

TEST(ScreenshotTest, FailuresAreReportedNotThrown) {
    engine::LogCapture log;
    EXPECT_FALSE(engine::Screenshot::SavePng("/nonexistent-folder/x.png", 1, 1, {0, 0, 0, 255}));
    // Four bytes are one pixel, but 2 x 2 needs 16, so the call must refuse.
    EXPECT_FALSE(engine::Screenshot::SavePng("unused.png", 2, 2, {0, 0, 0, 255}));
    EXPECT_EQ(log.Errors(), 2);
}

} // namespace
