/*
 * Checks how a Text component turns a string into positioned glyph boxes and then into quads over
 * the font's atlas. Glyph boxes are kept in the element's own space and cached; reading Glyphs()
 * after a field changed rebuilds them if the change affects them. Drawing then adds the screen
 * position, the colours and any outline or shadow passes. Expected values come from the font's own
 * metrics, scaled to the text's size, so they don't depend on the exact shapes of the letters.
 */
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

class TextTest : public uitest::UiFixture {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference the
    // font and its glyphs without checking first.
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(Font::Default().IsLoaded()) << "fonts-dejavu-core must be installed";
    }
    // A text box whose rectangle is (100, 200)..(300, 260) on the screen, pivot at its middle.
    Text& MakeText(const std::string& text, float fontSize = 20) {
        Canvas& canvas = MakeCanvas();
        RectTransform& rect = MakeElement("Label", canvas, {100, 200}, {200, 60});
        rect.SetPivot({0.5f, 0.5f});
        rect.SetAnchoredPosition({200, 230});
        auto& label = rect.GetObject().AddComponent<Text>();
        label.FontSize = fontSize;
        label.SetText(text);
        return label;
    }
    // Font metrics are in pixels at the size the font was loaded, and this factor brings them to
    // the text's size. A font loaded at 40 and drawn at 20 gives 0.5.
    static float Scale(const Text& text) { return text.FontSize / text.UsedFont()->LoadedPixelSize(); }
    // The pen position where the first glyph's line starts, from the glyph's box.
    static float LineStart(Text& text, char32_t first) {
        // Takes the glyph's left bearing back out of its box. The text must have at least one
        // visible glyph, and `first` must be its character, or the wrong bearing is removed.
        return text.Glyphs().front().Rect.Min.x - text.UsedFont()->Glyph(first)->QuadMin.x * Scale(text);
    }
    // The same for the vertical direction. The index counts quads, not characters: in
    // "Top\nBottom" the B is glyph 3, because the line break has no quad.
    static float Baseline(Text& text, std::size_t glyph, char32_t c) {
        return text.Glyphs()[glyph].Rect.Min.y - text.UsedFont()->Glyph(c)->QuadMin.y * Scale(text);
    }
};

TEST_F(TextTest, SpacesHaveNoQuadsAndGlyphsUseTheAtlas) {
    Text& text = MakeText("Hi there");
    EXPECT_EQ(text.Glyphs().size(), 7u);
    const FontGlyph& h = *text.UsedFont()->Glyph(U'H');
    EXPECT_EQ(text.Glyphs()[0].Uv.Min, h.UvMin);
    EXPECT_EQ(text.Glyphs()[0].Uv.Max, h.UvMax);
    EXPECT_NEAR(text.Glyphs()[0].Rect.Width(), (h.QuadMax.x - h.QuadMin.x) * Scale(text), 1e-4f);
    EXPECT_EQ(text.LineCount(), 1);
}

TEST_F(TextTest, LinesAlignAcrossTheRectangle) {
    struct Case {
        HorizontalAlignment Alignment;
        float ExpectedStart; // in the element's space, whose rectangle runs -100..100
    };
    Text& text = MakeText("Wheel");
    // The rectangle's middle is the origin, so a centred line starts at half its width to the
    // left, and a right aligned one starts its full width before 100.
    const float width = text.UsedFont()->MeasureWidth("Wheel", text.FontSize);
    const Case cases[] = {
        {HorizontalAlignment::Left, -100.f},
        {HorizontalAlignment::Center, -width / 2},
        {HorizontalAlignment::Right, 100.f - width},
    };
    for (const Case& c : cases) {
        text.Horizontal = c.Alignment;
        EXPECT_NEAR(LineStart(text, U'W'), c.ExpectedStart, 1e-3f) << static_cast<int>(c.Alignment);
    }
}

TEST_F(TextTest, TheBlockOfLinesAlignsUpAndDown) {
    Text& text = MakeText("Top\nBottom");
    const Font& font = *text.UsedFont();
    const float scale = Scale(text);
    const float lineHeight = font.LineHeight() * scale;
    // The first line contributes a full line height and the last one just the font size, so two
    // lines are not simply twice the line height.
    const float block = lineHeight + text.FontSize;
    EXPECT_NEAR(text.PreferredHeight(), block, 1e-3f);
    struct Case {
        VerticalAlignment Alignment;
        float ExpectedTop; // the block's top in the element's space (rectangle -30..30)
    };
    const Case cases[] = {
        {VerticalAlignment::Top, 30.f},
        {VerticalAlignment::Middle, block / 2},
        {VerticalAlignment::Bottom, -30.f + block},
    };
    for (const Case& c : cases) {
        text.Vertical = c.Alignment;
        // The baseline lies the font's ascent below the top of the block. Y points up, which is
        // why the second line is found by subtracting a line height.
        const float firstBaseline = c.ExpectedTop - font.Ascent() * scale;
        EXPECT_NEAR(Baseline(text, 0, U'T'), firstBaseline, 1e-3f) << static_cast<int>(c.Alignment);
        EXPECT_NEAR(Baseline(text, 3, U'B'), firstBaseline - lineHeight, 1e-3f) << static_cast<int>(c.Alignment);
    }
    text.LineSpacing = 2;
    // The distance between two baselines does not depend on where the block sits, so the alignment
    // left over from the loop has no effect here.
    EXPECT_NEAR(Baseline(text, 0, U'T') - Baseline(text, 3, U'B'), 2 * lineHeight, 1e-3f);
}

TEST_F(TextTest, WrapsBeforeTheWordThatCrossesTheEdge) {
    struct Case {
        const char* Text;
        float Width; // of the rectangle, as a multiple of the first line's measured width
        bool Wrap;
        int Lines;
    };
    // The space before a wrapped word must not count towards the width, or "gear shift" would not
    // fit at exactly 1.0. An empty line between two breaks counts as a line, which gives three for
    // the last case.
    const Case cases[] = {
        {"gear shift", 1.5f, true, 1},       {"gear shift knob", 1.0f, true, 2}, // exactly "gear shift" fits
        {"gear shift knob", 1.0f, false, 1}, {"gear shift\nknob", 10.f, true, 2}, {"gear\n\nknob", 10.f, true, 3},
    };
    for (const Case& c : cases) {
        Text& text = MakeText(c.Text);
        // Measured from the same words in each case, even where the text differs, so the multiples
        // in the table share one unit.
        const float firstLine = text.UsedFont()->MeasureWidth("gear shift", text.FontSize);
        text.GetRectTransform()->SetSizeDelta({firstLine * c.Width, 60});
        text.WrapLines = c.Wrap;
        EXPECT_EQ(text.LineCount(), c.Lines) << c.Text << " at " << c.Width;
    }
}

TEST_F(TextTest, AWordWiderThanTheBoxBreaksBetweenCharacters) {
    Text& text = MakeText("abcdefghijkl");
    // Half a pixel of slack keeps rounding from pushing the fourth letter out, and is far too
    // little to let a fifth one in.
    const float box = text.UsedFont()->MeasureWidth("abcd", text.FontSize) + 0.5f;
    text.GetRectTransform()->SetSizeDelta({box, 60});
    EXPECT_EQ(text.LineCount(), 3);
    EXPECT_EQ(text.Glyphs().size(), 12u);
    // With the pivot in the middle, the limit is the right edge of the box, box / 2, plus a small
    // tolerance.
    for (const TextGlyph& glyph : text.Glyphs()) EXPECT_LE(glyph.Rect.Max.x, -box / 2 + box + 1e-3f);
}

TEST_F(TextTest, GlyphsAreRebuiltOnlyWhenSomethingTheyDependOnChanges) {
    Text& text = MakeText("Lap 1");
    (void)text.Glyphs();
    const std::uint64_t built = text.GlyphBuilds();
    struct Step {
        const char* Name;
        void (*Apply)(Text&);
        bool Rebuilds;
    };
    // The steps run in order on one text and build on each other, so a step marked as rebuilding
    // must really change the current value. Colour and position are applied at drawing time and
    // leave the cached boxes valid.
    const Step steps[] = {
        {"same text", [](Text& t) { t.SetText("Lap 1"); }, false},
        {"colour", [](Text& t) { t.Color = Color{1, 0, 0, 0.5f}; }, false},
        {"move", [](Text& t) { t.GetRectTransform()->SetAnchoredPosition(Vector2{10, 10}); }, false},
        {"new text", [](Text& t) { t.SetText("Lap 2"); }, true},
        {"font size", [](Text& t) { t.FontSize = 30; }, true},
        {"alignment", [](Text& t) { t.Horizontal = HorizontalAlignment::Right; }, true},
        {"wrapping", [](Text& t) { t.WrapLines = false; }, true},
        {"rectangle size", [](Text& t) { t.GetRectTransform()->SetSizeDelta(Vector2{150, 60}); }, true},
    };
    std::uint64_t expected = built;
    for (const Step& step : steps) {
        // Reading twice after each step shows that one change costs at most one rebuild and that
        // the second read uses the cache. Over the whole table the count grows by five.
        step.Apply(text);
        (void)text.Glyphs();
        (void)text.Glyphs();
        if (step.Rebuilds) ++expected;
        EXPECT_EQ(text.GlyphBuilds(), expected) << step.Name;
    }
}

TEST_F(TextTest, DrawsOneQuadPerGlyphWithTheAtlasAndTheColour) {
    Text& text = MakeText("RPM 7000");
    text.Color = {0.5f, 1, 1, 0.75f};
    const OverlayBatch batch = Build();
    ASSERT_EQ(batch.Commands().size(), 1u);
    EXPECT_EQ(batch.Commands()[0].Image, &text.UsedFont()->Atlas());
    // Four vertices and six indices make one quad, so the seven visible glyphs of "RPM 7000" give
    // 28 and 42.
    EXPECT_EQ(batch.Vertices().size(), text.Glyphs().size() * 4);
    EXPECT_EQ(batch.Indices().size(), text.Glyphs().size() * 6);
    EXPECT_EQ(batch.Vertices()[0].Tint, text.Color);
    EXPECT_TRUE(batch.Commands()[0].DistanceField.Enabled);
    // The element's pivot is at (200, 230) on the screen; each quad reaches the field's
    // margin beyond the glyph's ink box, and so does its atlas box.
    const Font& font = *text.UsedFont();
    // The spread is in atlas texels, so it is scaled for the position on the screen but used
    // unscaled for the UV below, where it is divided by the atlas width. If only one of the two
    // grew, the letters would be stretched.
    const float margin = font.DistanceSpread() * Scale(text);
    ASSERT_GT(margin, 0.f);
    EXPECT_NEAR(batch.Vertices()[0].Position.x, 200 + text.Glyphs()[0].Rect.Min.x - margin, 1e-3f);
    EXPECT_NEAR(batch.Vertices()[0].Position.y, 230 + text.Glyphs()[0].Rect.Min.y - margin, 1e-3f);
    EXPECT_NEAR(batch.Vertices()[0].UV.x, text.Glyphs()[0].Uv.Min.x - font.DistanceSpread() / font.Atlas().Width,
                1e-6f);
}

TEST_F(TextTest, OutlineAndShadowDrawUnderTheGlyphs) {
    struct Case {
        float Outline;
        float ShadowAlpha;
        int Passes;
    };
    // The glyphs are one pass, and an outline and a visible shadow add one each. A shadow with
    // zero alpha is left out altogether.
    const Case cases[] = {{0, 0, 1}, {2, 0, 2}, {0, 0.5f, 2}, {2, 0.5f, 3}};
    Text& text = MakeText("BOOST");
    for (const Case& c : cases) {
        text.Color = {1, 1, 1, 0.5f};
        text.OutlineWidth = c.Outline;
        text.OutlineColor = {0, 0, 0, 1};
        text.ShadowColor = {0, 0, 0, c.ShadowAlpha};
        text.ShadowOffset = {3, -4};
        const OverlayBatch batch = Build();
        const std::size_t glyphs = text.Glyphs().size();
        // This has to stop the test on failure, because the vertex indices below are computed from
        // the number of passes. With five glyphs and three passes there are 60 vertices.
        ASSERT_EQ(batch.Vertices().size(), glyphs * 4 * c.Passes) << c.Outline << " " << c.ShadowAlpha;
        // The glyphs themselves come last, undilated, in the text's colour.
        EXPECT_FLOAT_EQ(batch.Commands().back().DistanceField.Dilate, 0.f);
        EXPECT_EQ(batch.Vertices().back().Tint, text.Color);
        const auto outline = std::find_if(batch.Commands().begin(), batch.Commands().end(),
                                          [](const OverlayCommand& command) { return command.DistanceField.Dilate > 0; });
        // A shadow without an outline must not be dilated either, otherwise the search would find
        // its command in the third case.
        EXPECT_EQ(outline != batch.Commands().end(), c.Outline > 0);
        if (outline != batch.Commands().end()) {
            EXPECT_TRUE(outline->DistanceField.Enabled);
            EXPECT_LT(outline->DistanceField.Dilate, Font::EdgeValue / 255.f) << "stays inside the field";
        }
        if (c.ShadowAlpha > 0) {
            // First, moved by the offset, its alpha faded with the text's.
            const OverlayVertex& shadow = batch.Vertices()[0];
            // Skips the earlier passes to reach the first corner of the first glyph: 2 * 5 * 4 =
            // 40 with three passes. Vertex 0 is the same corner in the shadow, so their difference
            // is the offset alone.
            const OverlayVertex& glyph = batch.Vertices()[(c.Passes - 1) * glyphs * 4];
            EXPECT_NEAR(shadow.Position.x - glyph.Position.x, 3.f, 1e-3f);
            EXPECT_NEAR(shadow.Position.y - glyph.Position.y, -4.f, 1e-3f);
            // The shadow's alpha of 0.5 times the text's 0.5.
            EXPECT_FLOAT_EQ(shadow.Tint.a, 0.25f);
        }
    }
}

TEST_F(TextTest, WithoutALoadedFontNothingIsDrawn) {
    Font missing;
    {
        // Holds the expected error for the length of this block, so it can be counted and the
        // capture ends before the text is made.
        LogCapture quiet;
        EXPECT_FALSE(missing.LoadFromFile("/nonexistent/Missing.ttf", 20));
        EXPECT_EQ(quiet.Errors(), 1);
    }
    Text& text = MakeText("Speed");
    text.Font = &missing;
    EXPECT_TRUE(text.Glyphs().empty());
    // Without a font there is not even one empty line, unlike an empty line inside a laid out
    // text, which counts.
    EXPECT_EQ(text.LineCount(), 0);
    EXPECT_TRUE(Build().Vertices().empty());
    EXPECT_FLOAT_EQ(text.PreferredWidth(), 0.f);
}

TEST_F(TextTest, UnknownCharactersAndCarriageReturns) {
    Text& text = MakeText("\u20ac5\r\n");
    // The two quads are the replacement for the first character and the 5. The carriage return and
    // the line break add none, but the break opens a second, empty line.
    ASSERT_EQ(text.Glyphs().size(), 2u);
    EXPECT_EQ(text.Glyphs()[0].Uv.Min, text.UsedFont()->Glyph(U'?')->UvMin);
    EXPECT_EQ(text.LineCount(), 2);
    // Replacing and skipping characters happens while glyphs are built, so the stored string comes
    // back unchanged.
    EXPECT_EQ(text.GetText(), "\u20ac5\r\n");
}

} // namespace
} // namespace engine
