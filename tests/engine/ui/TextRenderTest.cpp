// Text drawn by the GL back end (offscreen Mesa): small labels must keep their letters, and
// edges must stay one pixel wide however large the text is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

class TextRenderTest : public uitest::UiFixture {
protected:
    // Opens an offscreen image of the size, a canvas one unit per pixel and a black backdrop.
    bool Open(int width, int height) {
        TheWindow = std::make_unique<Window>();
        WindowConfig config;
        config.Offscreen = true;
        config.Width = width;
        config.Height = height;
        if (!TheWindow->Open(config)) return false;
        Width = width;
        Height = height;
        UiSystem::SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
        CurrentScene().Service<RenderSystem>().SetBackEnd(&TheWindow->BackEnd());
        TheCanvas = &MakeCanvas("Canvas", 0, {static_cast<float>(width), static_cast<float>(height)});
        MakeImage("Backdrop", *TheCanvas, {0, 0}, {static_cast<float>(width), static_cast<float>(height)},
                  {0, 0, 0, 1});
        return true;
    }
    void TearDown() override {
        CurrentScene().Service<RenderSystem>().SetBackEnd(nullptr);
        TheWindow.reset();
        UiFixture::TearDown();
    }
    // White text, top left aligned in a box whose bottom-left corner is at `corner`.
    Text& Label(const char* string, Vector2 corner, float fontSize, float boxHeight) {
        RectTransform& rect = MakeElement("Label", *TheCanvas, corner, {fontSize * 6, boxHeight});
        auto& text = rect.GetObject().AddComponent<Text>();
        text.FontSize = fontSize;
        text.WrapLines = false;
        text.SetText(string);
        return text;
    }
    // Coverage 0..1 of every pixel (the red channel of white on black), bottom row first.
    std::vector<float> Render() {
        Frames(1);
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(TheWindow->ReadPixels(pixels));
        std::vector<float> coverage(static_cast<std::size_t>(Width) * Height);
        for (std::size_t i = 0; i < coverage.size(); ++i) coverage[i] = pixels[i * 4] / 255.f;
        return coverage;
    }
    float At(const std::vector<float>& image, int x, int y) const {
        return image[static_cast<std::size_t>(y) * Width + x];
    }

    std::unique_ptr<Window> TheWindow;
    Canvas* TheCanvas = nullptr;
    int Width = 0, Height = 0;
};

// A label drawn small against the same label drawn Factor times larger and averaged down
// to the small size: the letters must agree pixel by pixel, which they do not when the
// small label skips texels of a large atlas.
TEST_F(TextRenderTest, SmallLabelsMatchALargeRenderingScaledDown) {
    struct Case {
        int Width, Height;
        float FontSize; // the HUD's small labels at that screen size
    };
    constexpr int Factor = 8;
    for (const Case& c : {Case{854, 480, 11}, Case{2560, 1440, 32}}) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        if (!Open(c.Width, c.Height)) GTEST_SKIP() << "no OpenGL context can be made here";
        const int boxWidth = static_cast<int>(c.FontSize * 4);
        const int boxHeight = static_cast<int>(std::ceil(c.FontSize * 1.4f));
        const Vector2 small{10, 10};
        const Vector2 large{10, static_cast<float>(20 + boxHeight)};
        Label("BOOST", small, c.FontSize, static_cast<float>(boxHeight));
        Label("BOOST", large, c.FontSize * Factor, static_cast<float>(boxHeight * Factor));
        ASSERT_LT(large.y + boxHeight * Factor, c.Height);
        // Both labels hang from the tops of their boxes, so the large box maps onto the small.
        const int smallBottom = static_cast<int>(small.y), largeBottom = static_cast<int>(large.y);
        const std::vector<float> image = Render();

        double difference = 0, ink = 0, worstColumn = 0;
        for (int x = 0; x < boxWidth; ++x) {
            double columnDifference = 0, columnInk = 0;
            for (int y = 0; y < boxHeight; ++y) {
                const float drawn = At(image, static_cast<int>(small.x) + x, smallBottom + y);
                double reference = 0;
                for (int sy = 0; sy < Factor; ++sy) {
                    for (int sx = 0; sx < Factor; ++sx) {
                        reference += At(image, static_cast<int>(large.x) + x * Factor + sx,
                                        largeBottom + y * Factor + sy);
                    }
                }
                reference /= Factor * Factor;
                difference += std::abs(drawn - reference);
                columnDifference += drawn - reference;
                ink += reference;
                columnInk += reference;
            }
            // A column whose ink vanished or doubled: a lost stem ("R" for "B").
            if (columnInk > 0.5) worstColumn = std::max(worstColumn, std::abs(columnDifference) / columnInk);
        }
        ASSERT_GT(ink, c.FontSize * 4) << "the reference label was drawn";
        std::printf("[ text ] %d x %d, BOOST at %g px: mean difference %.3f of the ink, worst column %.3f\n", c.Width,
                    c.Height, c.FontSize, difference / ink, worstColumn);
        EXPECT_LT(difference / ink, 0.12);
        EXPECT_LT(worstColumn, 0.35);
        TearDown();
        SetUp();
    }
}

// Across a stem of a large letter the coverage climbs from none to full within about one
// pixel on each side, at both screen sizes.
TEST_F(TextRenderTest, EdgesAreAboutOnePixelWideAtAnySize) {
    struct Case {
        int Width, Height;
        float FontSize;
    };
    for (const Case& c : {Case{854, 480, 120}, Case{2560, 1440, 400}}) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        if (!Open(c.Width, c.Height)) GTEST_SKIP() << "no OpenGL context can be made here";
        Text& letter = Label("I", {20, 20}, c.FontSize, c.FontSize * 1.4f);
        const std::vector<float> image = Render();
        ASSERT_EQ(letter.Glyphs().size(), 1u);
        const int y = 20 + static_cast<int>(letter.Glyphs()[0].Rect.Center().y);
        int partial = 0, full = 0;
        for (int x = 0; x < static_cast<int>(c.FontSize); ++x) {
            const float value = At(image, 20 + x, y);
            partial += value > 0.05f && value < 0.95f;
            full += value >= 0.95f;
        }
        std::printf("[ text ] %d x %d, I at %g px: %d full and %d partial pixels across the stem\n", c.Width, c.Height,
                    c.FontSize, full, partial);
        EXPECT_GT(full, static_cast<int>(c.FontSize * 0.05f)) << "the stem is drawn";
        EXPECT_LE(partial, 4) << "two edges, each at most two pixels wide";
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace engine
