#pragma once
// A TrueType font turned by stb_truetype into a signed-distance-field atlas at one pixel
// size: white, with alpha the distance to the glyph's outline, EdgeValue on it, more
// inside, falling by EdgeValue / DistanceSpread() per texel outside (0 at DistanceSpread()
// texels out). Text shaders turn that distance into coverage at whatever size the text is
// drawn, so edges stay one screen pixel wide from small labels to large digits. The atlas
// holds printable ASCII and Latin-1 (U+0020..U+007E, U+00A0..U+00FF); every other code
// point draws as '?', a tab as a space.
//
// Metrics are pixels at LoadedPixelSize(), where ascent minus descent equals that size;
// text drawn at another size scales them by size / LoadedPixelSize(). A glyph's quad and
// atlas box are its ink box; the atlas keeps DistanceSpread() texels of field around each
// box (and a texel of gap between boxes), which outlines and soft shadows draw into.
//
// Rasterising the fields costs about 0.1 s (DejaVu Sans at 48 pixels), too long for the first
// frame that shows text. The build therefore bakes the atlas and glyph table (`tools/fontgen`,
// SaveBaked) into a file beside the font, BakedPath(): LoadFromFile reads that instead when it
// was made from the same font file at the same size, and rasterises only without one (with a
// warning line when one is there but does not match).
//
// As a content asset: {"type": "Font", "File": "fonts/DejaVuSans.ttf", "PixelSize": 32};
// File is a path inside a content folder (or an absolute path). A font that cannot be loaded
// logs one error line and stays unloaded: text drawn with it draws nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Asset.h"
#include "engine/render/Texture.h"
#include "engine/ui/FontGlyph.h"

namespace engine {

class Font : public Asset {
public:
    // The UI's font ships with the content: the build copies DejaVu Sans (and its licence)
    // into its content folder; DefaultFile is that copy, for processes without content folders.
    static constexpr const char* DefaultContentPath = "fonts/DejaVuSans.ttf";
    static constexpr const char* DefaultFile = WHEELHOUSE_GENERATED_CONTENT_DIR "/fonts/DejaVuSans.ttf";
    static constexpr float DefaultPixelSize = 48;
    // The atlas value on a glyph's outline (alpha 128 / 255).
    static constexpr unsigned char EdgeValue = 128;

    // Designer fields, read by OnLoaded.
    std::string File;
    float PixelSize = DefaultPixelSize; // 4..256 pixels

    Font();
    ~Font() override;

    // DejaVu Sans at DefaultPixelSize, loaded on first use from the content folders
    // (DefaultContentPath), else from the build's copy (DefaultFile); when neither can be
    // read it logs one error line once and stays unloaded.
    static Font& Default();

    // Replaces the font with the file's. False, with one error line, when it cannot be read
    // or is not a TrueType font; a pixel size outside 4..256 logs an error and uses DefaultPixelSize.
    bool LoadFromFile(const std::string& path, float pixelSize);
    // The same from bytes in memory, always rasterised; `name` is used in error lines.
    bool LoadFromMemory(std::vector<std::uint8_t> data, float pixelSize, std::string_view name);
    // Where the baked atlas of the font file `path` at `pixelSize` lives: beside it, named
    // <stem>.<size>.sdf ("fonts/DejaVuSans.48.sdf").
    static std::string BakedPath(const std::string& path, float pixelSize);
    // Writes the loaded atlas and glyph table in the baked form; false when unloaded or the
    // file cannot be written.
    bool SaveBaked(const std::string& path) const;
    // Whether the last load read a baked atlas rather than rasterising.
    bool LoadedBaked() const { return _LoadedBaked; }
    bool IsLoaded() const { return _Face != nullptr; }
    // The pixel size the atlas was rasterised at (PixelSize as it was at the last load).
    float LoadedPixelSize() const { return _LoadedPixelSize; }

    // Vertical metrics in pixels at LoadedPixelSize() (descent is negative); 0 while unloaded.
    float Ascent() const { return _Ascent; }
    float Descent() const { return _Descent; }
    float LineGap() const { return _LineGap; }
    // Baseline to baseline.
    float LineHeight() const { return _Ascent - _Descent + _LineGap; }

    // The glyph drawn for a code point ('?' when the atlas lacks it); null while unloaded.
    const FontGlyph* Glyph(char32_t codepoint) const;
    bool HasGlyph(char32_t codepoint) const;
    // Pixels at LoadedPixelSize() to add to the advance between two neighbours (negative for "AV").
    float Kerning(char32_t left, char32_t right) const;
    // Width of one line at `fontSize`: advances and kerning, trailing spaces not counted.
    float MeasureLine(std::span<const char32_t> line, float fontSize) const;
    // Width of the widest '\n'-separated line of UTF-8 text at `fontSize`.
    float MeasureWidth(std::string_view text, float fontSize) const;

    // Texels of distance field around each glyph's box in the atlas; 0 while unloaded.
    float DistanceSpread() const { return _Spread; }

    // The atlas; its Version() changes whenever the font is (re)loaded.
    const Texture& Atlas() const { return _Atlas; }

    void OnLoaded() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("File", &Font::File);
        type.Field("PixelSize", &Font::PixelSize);
    }

private:
    struct Face;
    char32_t Resolve(char32_t codepoint) const;
    void Clear();
    // Loads the font from its bytes: from `baked` (a baked file's bytes, named `bakedName`)
    // when it matches them, else by rasterising.
    bool Load(std::vector<std::uint8_t> data, float pixelSize, std::string_view name, const std::string* baked,
              std::string_view bakedName);
    // The atlas and glyphs from a baked file; false (nothing changed) when it is not the
    // baked form of `face`'s bytes at the loaded size.
    bool ReadBaked(const std::string& baked, const Face& face, int spread);

    std::unique_ptr<Face> _Face;
    std::array<FontGlyph, 256> _Glyphs{};
    std::array<bool, 256> _Present{};
    float _LoadedPixelSize = DefaultPixelSize;
    float _Ascent = 0;
    float _Descent = 0;
    float _LineGap = 0;
    float _Spread = 0;
    bool _LoadedBaked = false;
    Texture _Atlas;
};

} // namespace engine
