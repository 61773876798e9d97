#include "engine/ui/Font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/ui/UiTypes.h"

namespace engine {
namespace {

// The glyphs of a string, through the font's own decoding.
std::vector<char32_t> U32(std::u32string_view text) { return {text.begin(), text.end()}; }

TEST(Font, DefaultFontRastersDejaVuSansIntoAnAtlas) {
    const Font& font = Font::Default();
    ASSERT_TRUE(font.IsLoaded()) << "fonts-dejavu-core must be installed";
    EXPECT_FLOAT_EQ(font.LoadedPixelSize(), Font::DefaultPixelSize);
    EXPECT_NEAR(font.Ascent() - font.Descent(), Font::DefaultPixelSize, 1e-3f);
    EXPECT_LT(font.Descent(), 0.f);
    EXPECT_GE(font.LineHeight(), Font::DefaultPixelSize);

    const Texture& atlas = font.Atlas();
    ASSERT_GT(atlas.Width, 0);
    EXPECT_EQ(atlas.Width & (atlas.Width - 1), 0) << "a power of two";
    EXPECT_EQ(atlas.Pixels.size(), static_cast<std::size_t>(atlas.Width) * atlas.Height * 4);
    EXPECT_GT(atlas.Version(), 0u);

    // Every glyph's atlas box matches its quad pixel for pixel, inside the atlas.
    for (char32_t c : {U'A', U'g', U'.', U'W', U'\u00e9', U'\u00ff'}) {
        const FontGlyph* glyph = font.Glyph(c);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->Codepoint, c);
        EXPECT_TRUE(glyph->HasArea());
        EXPECT_GT(glyph->Advance, 0.f);
        EXPECT_GE(glyph->UvMin.x, 0.f);
        EXPECT_LE(glyph->UvMax.y, 1.f);
        EXPECT_NEAR((glyph->UvMax.x - glyph->UvMin.x) * atlas.Width, glyph->QuadMax.x - glyph->QuadMin.x, 1e-3f);
        EXPECT_NEAR((glyph->UvMax.y - glyph->UvMin.y) * atlas.Height, glyph->QuadMax.y - glyph->QuadMin.y, 1e-3f);
    }
    EXPECT_LT(font.Glyph(U'g')->QuadMin.y, 0.f) << "a descender dips below the baseline";
    EXPECT_FALSE(font.Glyph(U' ')->HasArea());
}

TEST(Font, AtlasHoldsCoverageWhereTheGlyphIs) {
    const Font& font = Font::Default();
    ASSERT_TRUE(font.IsLoaded());
    const Texture& atlas = font.Atlas();
    const FontGlyph& glyph = *font.Glyph(U'H');
    // The middle of the H's left stem is ink: a quarter of the way across, half way up.
    const int x = static_cast<int>((glyph.UvMin.x + (glyph.UvMax.x - glyph.UvMin.x) * 0.2f) * atlas.Width);
    const int y = static_cast<int>((glyph.UvMin.y + (glyph.UvMax.y - glyph.UvMin.y) * 0.5f) * atlas.Height);
    const std::size_t at = (static_cast<std::size_t>(y) * atlas.Width + x) * 4;
    EXPECT_GT(atlas.Pixels[at + 3], 128);
    EXPECT_EQ(atlas.Pixels[at + 0], 255);
    EXPECT_EQ(atlas.Pixels[3], 0) << "the bottom-left texel is empty";
}

TEST(Font, OtherCodepointsDrawAsQuestionMarks) {
    const Font& font = Font::Default();
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_FALSE(font.HasGlyph(U'\u20ac'));
    EXPECT_EQ(font.Glyph(U'\u20ac')->Codepoint, U'?');
    EXPECT_EQ(font.Glyph(U'\t')->Codepoint, U' ');
}

TEST(Font, KerningAndMeasuring) {
    const Font& font = Font::Default();
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_LT(font.Kerning(U'A', U'V'), 0.f);
    EXPECT_FLOAT_EQ(font.Kerning(U'l', U'l'), 0.f);
    const float size = font.LoadedPixelSize();
    const float a = font.Glyph(U'A')->Advance, v = font.Glyph(U'V')->Advance;
    EXPECT_NEAR(font.MeasureLine(U32(U"AV"), size), a + v + font.Kerning(U'A', U'V'), 1e-3f);
    EXPECT_NEAR(font.MeasureLine(U32(U"AV"), size * 2), 2 * font.MeasureLine(U32(U"AV"), size), 1e-3f);
    EXPECT_FLOAT_EQ(font.MeasureLine(U32(U"AV  "), size), font.MeasureLine(U32(U"AV"), size)) << "trailing spaces";
    EXPECT_GT(font.MeasureLine(U32(U"  AV"), size), font.MeasureLine(U32(U"AV"), size)) << "leading spaces count";
    EXPECT_FLOAT_EQ(font.MeasureWidth("ab\nabcd\nabc", 20), font.MeasureWidth("abcd", 20)) << "the widest line";
    EXPECT_FLOAT_EQ(font.MeasureWidth("", 20), 0.f);
}

class FontLoadTest : public ::testing::Test {
protected:
    LogCapture Logged;
};

TEST_F(FontLoadTest, AMissingFileLogsOneLineAndDrawsNothing) {
    Font font;
    EXPECT_FALSE(font.LoadFromFile("/nonexistent/Missing.ttf", 24));
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error,
                           "/nonexistent/Missing.ttf: the font file cannot be read; text drawn with it draws nothing"),
              1);
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(font.Glyph(U'A'), nullptr);
    EXPECT_FLOAT_EQ(font.MeasureWidth("Hello", 14), 0.f);
    EXPECT_FLOAT_EQ(font.Kerning(U'A', U'V'), 0.f);
}

TEST_F(FontLoadTest, BytesThatAreNoFontAreRefused) {
    Font font;
    EXPECT_FALSE(font.LoadFromMemory({'n', 'o', 'p', 'e', 0, 0, 0, 0}, 24, "garbage"));
    EXPECT_FALSE(font.LoadFromMemory({}, 24, "empty"));
    EXPECT_EQ(Logged.Count(LogLevel::Error, "garbage: not a TrueType font; text drawn with it draws nothing"), 1);
    EXPECT_EQ(Logged.Errors(), 2);
    EXPECT_FALSE(font.IsLoaded());
}

TEST_F(FontLoadTest, ReloadingReplacesTheFontAndBadSizesFallBack) {
    Font font;
    ASSERT_TRUE(font.LoadFromFile(Font::DefaultFile, 16));
    const std::uint64_t version = font.Atlas().Version();
    EXPECT_NEAR(font.Ascent() - font.Descent(), 16.f, 1e-3f);
    ASSERT_TRUE(font.LoadFromFile(Font::DefaultFile, 1000));
    EXPECT_EQ(
        Logged.Count(LogLevel::Error, std::string(Font::DefaultFile) + ": PixelSize: 1000 is outside 4..256; using 32"),
        1);
    EXPECT_FLOAT_EQ(font.LoadedPixelSize(), 32.f);
    EXPECT_GT(font.Atlas().Version(), version);
    EXPECT_FALSE(font.LoadFromFile("/nonexistent/Missing.ttf", 16));
    EXPECT_FALSE(font.IsLoaded()) << "a failed load leaves nothing of the old font";
    EXPECT_TRUE(font.Atlas().Pixels.empty());
}

TEST_F(FontLoadTest, LoadsAsAContentAsset) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "ui_font_content";
    std::filesystem::create_directories(folder / "fonts");
    std::ofstream(folder / "fonts" / "Hud.json")
        << R"({"type": "Font", "File": ")" << Font::DefaultFile << R"(", "PixelSize": 20})";
    std::ofstream(folder / "fonts" / "Broken.json") << R"({"type": "Font", "File": "fonts/Missing.ttf"})";
    std::filesystem::copy_file(Font::DefaultFile, folder / "fonts" / "Copy.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder / "fonts" / "Local.json") << R"({"type": "Font", "File": "fonts/Copy.ttf"})";
    RegisterUiTypes();
    Resources::SetContentFolders({folder});

    const Font* hud = Resources::Load<Font>("fonts/Hud");
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->IsLoaded());
    EXPECT_FLOAT_EQ(hud->LoadedPixelSize(), 20.f);
    const Font* local = Resources::Load<Font>("fonts/Local");
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->IsLoaded()) << "a path inside the content folder";
    const Font* broken = Resources::Load<Font>("fonts/Broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->IsLoaded());
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "fonts/Broken: File: 'fonts/Missing.ttf' is not in the content folders; "
                                            "text drawn with it draws nothing"),
              1);
    Resources::UnloadAll();
    Resources::SetContentFolders({});
}

} // namespace
} // namespace engine
