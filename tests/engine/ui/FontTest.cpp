/*
 * Checks that a font turns a TrueType file into metrics, glyph boxes and a distance-field atlas,
 * and that failed loads leave it empty but harmless to call. The first tests read the shared
 * default font: atlas layout, field values, fallback glyphs, kerning and measuring. The rest load
 * fonts from files, memory and content assets while capturing the log, because the exact error
 * lines are part of what is checked. The last two compare a baked atlas, read from a file beside
 * the font, with a freshly rasterised one, and check that a baked file that does not match is
 * ignored.
 */
#include "engine/ui/Font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    // The descent is negative, so subtracting it adds the part below the baseline: together the
    // two span the pixel size the font was loaded at.
    EXPECT_NEAR(font.Ascent() - font.Descent(), Font::DefaultPixelSize, 1e-3f);
    EXPECT_LT(font.Descent(), 0.f);
    EXPECT_GE(font.LineHeight(), Font::DefaultPixelSize - 1e-3f);

    const Texture& atlas = font.Atlas();
    ASSERT_GT(atlas.Width, 0);
    // A power of two shares no bit with the number below it: 512 & 511 is 0, while 500 & 499 is
    // not.
    EXPECT_EQ(atlas.Width & (atlas.Width - 1), 0) << "a power of two";
    // Four bytes per texel.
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
        // UVs are fractions of the atlas, so multiplying by its size gives texels. These must
        // equal the quad's size in pixels, or glyphs would be stretched even at the loaded size.
        EXPECT_NEAR((glyph->UvMax.x - glyph->UvMin.x) * atlas.Width, glyph->QuadMax.x - glyph->QuadMin.x, 1e-3f);
        EXPECT_NEAR((glyph->UvMax.y - glyph->UvMin.y) * atlas.Height, glyph->QuadMax.y - glyph->QuadMin.y, 1e-3f);
    }
    EXPECT_LT(font.Glyph(U'g')->QuadMin.y, 0.f) << "a descender dips below the baseline";
    // A space has nothing to draw, so code that builds quads can skip it by its missing area.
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
    // The shape is in the alpha byte, at offset 3, while the colour bytes are white, so a text
    // colour can multiply them without being changed.
    EXPECT_GT(atlas.Pixels[at + 3], 128);
    EXPECT_EQ(atlas.Pixels[at + 0], 255);
    EXPECT_EQ(atlas.Pixels[3], 0) << "the bottom-left texel is empty";
}

// The atlas alpha at texel (x, y), rows bottom to top.
int AtlasValue(const Texture& atlas, int x, int y) {
    // Rows follow one another without padding: in an atlas 512 wide, texel (3, 2) has its alpha at
    // (2 * 512 + 3) * 4 + 3 = 4111. Nothing checks the range, so callers must keep x and y inside
    // the atlas.
    return atlas.Pixels[(static_cast<std::size_t>(y) * atlas.Width + x) * 4 + 3];
}

TEST(Font, TheAtlasIsADistanceFieldAroundEachGlyph) {
    const Font& font = Font::Default();
    ASSERT_TRUE(font.IsLoaded());
    const Texture& atlas = font.Atlas();
    const int spread = static_cast<int>(font.DistanceSpread());
    // With less than two texels of spread, the outer edge of the margin and the texel just outside
    // the stem would be the same sample.
    ASSERT_GE(spread, 2);
    struct Case {
        char32_t Glyph;
        float Height; // share of the glyph's height the row runs through, crossing its left stem
    };
    // The rows are chosen so that ink starts at the left side of the glyph's box. For the T that
    // means running through the bar near the top, as its stem stands in the middle.
    for (const Case& c : {Case{U'H', 0.3f}, Case{U'l', 0.5f}, Case{U'B', 0.25f}, Case{U'T', 0.9f}}) {
        const FontGlyph& glyph = *font.Glyph(c.Glyph);
        // The product should be a whole number but may come out just under it; rounding keeps
        // 41.9999 from becoming 41 and shifting all samples by one texel.
        const int left = static_cast<int>(std::lround(glyph.UvMin.x * atlas.Width));
        const int y = static_cast<int>((glyph.UvMin.y + (glyph.UvMax.y - glyph.UvMin.y) * c.Height) * atlas.Height);
        // From the margin's outer edge to just inside the stem: outside below the edge,
        // inside above it, and never falling on the way in.
        EXPECT_LT(AtlasValue(atlas, left - spread, y), 40) << static_cast<char>(c.Glyph);
        EXPECT_LT(AtlasValue(atlas, left - 1, y), Font::EdgeValue) << static_cast<char>(c.Glyph);
        EXPECT_GT(AtlasValue(atlas, left + 1, y), Font::EdgeValue) << static_cast<char>(c.Glyph);
        // The last pair compared is left and left + 1, so the rise is followed across the edge
        // itself.
        for (int x = left - spread; x < left + 1; ++x) {
            EXPECT_LE(AtlasValue(atlas, x, y), AtlasValue(atlas, x + 1, y))
                << static_cast<char>(c.Glyph) << " at " << x - left;
        }
    }
    // Inside the counter of an "O" is outside the glyph.
    const FontGlyph& o = *font.Glyph(U'O');
    const int cx = static_cast<int>((o.UvMin.x + o.UvMax.x) * 0.5f * atlas.Width);
    const int cy = static_cast<int>((o.UvMin.y + o.UvMax.y) * 0.5f * atlas.Height);
    // The hole is enclosed by ink, yet has to read below the edge value, or the letter would be
    // drawn filled.
    EXPECT_LT(AtlasValue(atlas, cx, cy), Font::EdgeValue);
}

TEST(Font, GlyphFieldsDoNotOverlapInTheAtlas) {
    const Font& font = Font::Default();
    ASSERT_TRUE(font.IsLoaded());
    const Texture& atlas = font.Atlas();
    const float margin = font.DistanceSpread();
    // A glyph's box in texels, widened by the field's margin on all sides.
    struct Box {
        float X0, Y0, X1, Y1;
        char32_t Codepoint;
    };
    std::vector<Box> boxes;
    for (char32_t c = 0x20; c <= 0xFF; ++c) {
        // Glyph() gives a substitute for a missing codepoint, whose box would then be listed twice
        // and reported as an overlap, so HasGlyph is asked first. Glyphs without area take no room
        // in the atlas.
        if (!font.HasGlyph(c) || !font.Glyph(c)->HasArea()) continue;
        const FontGlyph& g = *font.Glyph(c);
        const Box box{g.UvMin.x * atlas.Width - margin, g.UvMin.y * atlas.Height - margin,
                      g.UvMax.x * atlas.Width + margin, g.UvMax.y * atlas.Height + margin, c};
        EXPECT_GE(box.X0, -1e-3f);
        EXPECT_GE(box.Y0, -1e-3f);
        EXPECT_LE(box.X1, atlas.Width + 1e-3f);
        EXPECT_LE(box.Y1, atlas.Height + 1e-3f);
        boxes.push_back(box);
    }
    // Makes sure that the pair loop below has nearly the whole range to compare.
    ASSERT_GT(boxes.size(), 180u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            // Being clear of each other on one axis is enough. Margins may touch but not overlap,
            // so two glyphs side by side are at least twice the spread apart; the small tolerance
            // absorbs rounding in the UVs.
            const bool apart = a.X1 <= b.X0 + 1e-3f || b.X1 <= a.X0 + 1e-3f || a.Y1 <= b.Y0 + 1e-3f ||
                               b.Y1 <= a.Y0 + 1e-3f;
            EXPECT_TRUE(apart) << "U+" << std::hex << static_cast<int>(a.Codepoint) << " and U+"
                               << static_cast<int>(b.Codepoint);
        }
    }
}

TEST(Font, OtherCodepointsDrawAsQuestionMarks) {
    const Font& font = Font::Default();
    ASSERT_TRUE(font.IsLoaded());
    // Glyph() still returns something to draw for a codepoint the font does not hold, so only
    // HasGlyph can tell a real glyph from a substitute. A tab becomes a space and not a question
    // mark.
    EXPECT_FALSE(font.HasGlyph(U'\u20ac'));
    EXPECT_EQ(font.Glyph(U'\u20ac')->Codepoint, U'?');
    EXPECT_EQ(font.Glyph(U'\t')->Codepoint, U' ');
}

TEST(Font, KerningAndMeasuring) {
    const Font& font = Font::Default();
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_LT(font.Kerning(U'A', U'V'), 0.f);
    // A pair without kerning, to show that the value depends on the pair.
    EXPECT_FLOAT_EQ(font.Kerning(U'l', U'l'), 0.f);
    const float size = font.LoadedPixelSize();
    const float a = font.Glyph(U'A')->Advance, v = font.Glyph(U'V')->Advance;
    // A line is the sum of its advances plus the kerning between neighbours, measured at the
    // loaded size; other sizes scale that result linearly.
    EXPECT_NEAR(font.MeasureLine(U32(U"AV"), size), a + v + font.Kerning(U'A', U'V'), 1e-3f);
    EXPECT_NEAR(font.MeasureLine(U32(U"AV"), size * 2), 2 * font.MeasureLine(U32(U"AV"), size), 1e-3f);
    // Spaces at the end do not count, so they cannot push right-aligned or centred text off its
    // place.
    EXPECT_FLOAT_EQ(font.MeasureLine(U32(U"AV  "), size), font.MeasureLine(U32(U"AV"), size)) << "trailing spaces";
    EXPECT_GT(font.MeasureLine(U32(U"  AV"), size), font.MeasureLine(U32(U"AV"), size)) << "leading spaces count";
    EXPECT_FLOAT_EQ(font.MeasureWidth("ab\nabcd\nabc", 20), font.MeasureWidth("abcd", 20)) << "the widest line";
    EXPECT_FLOAT_EQ(font.MeasureWidth("", 20), 0.f);
}

class FontLoadTest : public ::testing::Test {
protected:
    // Made anew for each test, so the counts start at zero.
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
    // Without a loaded font there is no substitute glyph either, so callers must be ready for null
    // here, while measuring and kerning simply give 0.
    EXPECT_EQ(font.Glyph(U'A'), nullptr);
    EXPECT_FLOAT_EQ(font.MeasureWidth("Hello", 14), 0.f);
    EXPECT_FLOAT_EQ(font.Kerning(U'A', U'V'), 0.f);
}

TEST_F(FontLoadTest, BytesThatAreNoFontAreRefused) {
    Font font;
    // The last argument only names the source: it is what the log line starts with.
    EXPECT_FALSE(font.LoadFromMemory({'n', 'o', 'p', 'e', 0, 0, 0, 0}, 24, "garbage"));
    EXPECT_FALSE(font.LoadFromMemory({}, 24, "empty"));
    EXPECT_EQ(Logged.Count(LogLevel::Error, "garbage: not a TrueType font; text drawn with it draws nothing"), 1);
    EXPECT_EQ(Logged.Errors(), 2);
    EXPECT_FALSE(font.IsLoaded());
}

TEST_F(FontLoadTest, ReloadingReplacesTheFontAndBadSizesFallBack) {
    Font font;
    ASSERT_TRUE(font.LoadFromFile(Font::DefaultFile, 16));
    // Copied before the next load, because the atlas is replaced in place and its old version
    // would be gone.
    const std::uint64_t version = font.Atlas().Version();
    EXPECT_NEAR(font.Ascent() - font.Descent(), 16.f, 1e-3f);
    // An unusable size is not a failed load: it is logged, 48 is used in its place and the call
    // still returns true.
    ASSERT_TRUE(font.LoadFromFile(Font::DefaultFile, 1000));
    EXPECT_EQ(
        Logged.Count(LogLevel::Error, std::string(Font::DefaultFile) + ": PixelSize: 1000 is outside 4..256; using 48"),
        1);
    EXPECT_FLOAT_EQ(font.LoadedPixelSize(), Font::DefaultPixelSize);
    // The number goes up on a reload, so whoever remembers it can tell that the pixels have
    // changed.
    EXPECT_GT(font.Atlas().Version(), version);
    EXPECT_FALSE(font.LoadFromFile("/nonexistent/Missing.ttf", 16));
    EXPECT_FALSE(font.IsLoaded()) << "a failed load leaves nothing of the old font";
    EXPECT_TRUE(font.Atlas().Pixels.empty());
}

TEST_F(FontLoadTest, LoadsAsAContentAsset) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "ui_font_content";
    std::filesystem::create_directories(folder / "fonts");
    // The temporary stream is closed at the end of the statement, so the asset is fully written
    // before anything loads it.
    std::ofstream(folder / "fonts" / "Hud.json")
        << R"({"type": "Font", "File": ")" << Font::DefaultFile << R"(", "PixelSize": 20})";
    std::ofstream(folder / "fonts" / "Broken.json") << R"({"type": "Font", "File": "fonts/Missing.ttf"})";
    std::filesystem::copy_file(Font::DefaultFile, folder / "fonts" / "Copy.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    // This one names the copy by its path within the content folder, unlike the first, which uses
    // the shipped font's own path.
    std::ofstream(folder / "fonts" / "Local.json") << R"({"type": "Font", "File": "fonts/Copy.ttf"})";
    // The types have to be registered before the first load, as the assets name theirs in "type".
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
    // A font asset whose file is missing still loads as an object, so a null check alone does not
    // show that it can draw; IsLoaded does.
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->IsLoaded());
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "fonts/Broken: File: 'fonts/Missing.ttf' is not in the content folders; "
                                            "text drawn with it draws nothing"),
              1);
    // The resources are shared by the whole process, so the test drops its fonts and its folder
    // for the tests that follow. The pointers above are not used after this.
    Resources::UnloadAll();
    Resources::SetContentFolders({});
}

// The build bakes the shipped font beside its copy; the default font reads it rather than
// rasterising, and gets the very atlas and glyphs rasterising gives.
TEST_F(FontLoadTest, TheBakedAtlasIsTheRasterisedOne) {
    const Font& shipped = Font::Default();
    ASSERT_TRUE(shipped.IsLoaded());
    EXPECT_TRUE(shipped.LoadedBaked()) << Font::BakedPath(Font::DefaultFile, Font::DefaultPixelSize);
    std::ifstream file(Font::DefaultFile, std::ios::binary);
    Font rasterised;
    // Bytes in memory have no path to find a baked file beside, so this load has to rasterise.
    ASSERT_TRUE(rasterised.LoadFromMemory(
        std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()),
        Font::DefaultPixelSize, "copy"));
    EXPECT_FALSE(rasterised.LoadedBaked());
    EXPECT_EQ(shipped.Atlas().Width, rasterised.Atlas().Width);
    EXPECT_TRUE(shipped.Atlas().Pixels == rasterised.Atlas().Pixels);
    EXPECT_FLOAT_EQ(shipped.DistanceSpread(), rasterised.DistanceSpread());
    EXPECT_FLOAT_EQ(shipped.Ascent(), rasterised.Ascent());
    for (char32_t c = 0; c < 256; ++c) {
        EXPECT_EQ(shipped.HasGlyph(c), rasterised.HasGlyph(c)) << static_cast<int>(c);
        // Safe to dereference for all 256 values: a loaded font answers with a substitute where it
        // has no glyph, and the substitutes are compared too.
        const FontGlyph& a = *shipped.Glyph(c);
        const FontGlyph& b = *rasterised.Glyph(c);
        EXPECT_EQ(a.Codepoint, b.Codepoint);
        // Compared exactly, without a tolerance: baking must store the numbers without losing a
        // bit.
        EXPECT_EQ(a.Advance, b.Advance);
        EXPECT_EQ(a.QuadMin, b.QuadMin);
        EXPECT_EQ(a.QuadMax, b.QuadMax);
        EXPECT_EQ(a.UvMin, b.UvMin);
        EXPECT_EQ(a.UvMax, b.UvMax);
    }
    EXPECT_FLOAT_EQ(shipped.Kerning(U'A', U'V'), rasterised.Kerning(U'A', U'V'));
    EXPECT_EQ(Logged.Errors() + Logged.CountContaining(LogLevel::Warning, ""), 0);
}

// A baked file that does not belong to the font beside it (another size, another font, cut
// short, not a baked atlas at all) is passed over with one warning: the font is rasterised.
TEST_F(FontLoadTest, ABakedFileOfAnotherFontOrSizeIsPassedOver) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "ui_font_baked";
    std::filesystem::create_directories(folder);
    const std::string font = (folder / "Copy.ttf").string();
    std::filesystem::copy_file(Font::DefaultFile, font, std::filesystem::copy_options::overwrite_existing);
    // The temporary folder may still hold a baked file from an earlier run, and then the first
    // load would not rasterise.
    std::filesystem::remove(Font::BakedPath(font, 20));
    Font source;
    ASSERT_TRUE(source.LoadFromFile(font, 20));
    ASSERT_FALSE(source.LoadedBaked());
    ASSERT_TRUE(source.SaveBaked(Font::BakedPath(font, 20)));
    // A second copy under another name, because the one beside the font is overwritten and removed
    // by the cases.
    ASSERT_TRUE(source.SaveBaked((folder / "Whole.sdf").string()));
    Font baked;
    // Shows first that a matching baked file is used, so the refusals below are due to what each
    // case changes.
    ASSERT_TRUE(baked.LoadFromFile(font, 20));
    EXPECT_TRUE(baked.LoadedBaked());
    EXPECT_TRUE(baked.Atlas().Pixels == source.Atlas().Pixels);

    std::ifstream whole(folder / "Whole.sdf", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::string otherFont = bytes;
    // XOR with a non-zero value always changes the byte, while the length and all other bytes stay
    // the same.
    otherFont[12] ^= 0x5a; // the font file's hash
    struct Case {
        const char* Name;
        float PixelSize; // loaded at
        std::string Baked;
    };
    // In the first case the bytes are intact but were baked at 20 pixels, and they are stored
    // under the name looked up for 24, so the content and not the file name must give them away.
    const Case cases[] = {
        {"another size", 24, bytes},
        {"another font", 20, otherFont},
        {"cut short", 20, bytes.substr(0, bytes.size() - 100)},
        {"not baked", 20, "WHMESH1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Font::BakedPath(font, c.PixelSize);
        // The temporary stream is flushed and closed at the end of this statement, before the font
        // reads the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.Baked;
        // A capture of its own for each case, so that a warning from the case before is not
        // counted.
        LogCapture logged;
        Font loaded;
        EXPECT_TRUE(loaded.LoadFromFile(font, c.PixelSize));
        EXPECT_FALSE(loaded.LoadedBaked());
        // The font is fully usable at the size asked for, although its baked file was turned down.
        EXPECT_NEAR(loaded.Ascent() - loaded.Descent(), c.PixelSize, 1e-3f);
        EXPECT_EQ(logged.CountContaining(LogLevel::Warning, ""), 1);
        EXPECT_EQ(logged.Count(LogLevel::Warning, path + ": not the baked atlas of " + font + " at " +
                                                      math::FormatGeneral(c.PixelSize) +
                                                      " pixels; rasterising the font instead"),
                  1);
        EXPECT_EQ(logged.Errors(), 0);
        // Leaves no bad baked file beside the font for a later load to find.
        std::filesystem::remove(path);
    }
}

} // namespace
} // namespace engine
