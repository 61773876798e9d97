#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <filesystem>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/data/ContentFile.h"
#include "engine/data/Resources.h"
#include "engine/ui/Utf8.h"

namespace engine {

struct Font::Face {
    std::vector<std::uint8_t> Data; // stbtt_fontinfo points into it
    stbtt_fontinfo Info{};
    float Scale = 0; // font units to pixels at the loaded pixel size
};

namespace {
constexpr char32_t FirstAscii = 0x20, LastAscii = 0x7E, FirstLatin1 = 0xA0, LastLatin1 = 0xFF;
constexpr float MinPixelSize = 4, MaxPixelSize = 256;
} // namespace

Font::Font() { _Atlas.Smooth = true; }
Font::~Font() = default;

Font& Font::Default() {
    static Font font;
    static const bool loaded = [] {
        const std::optional<std::filesystem::path> shipped = Resources::FindFile(DefaultContentPath);
        return font.LoadFromFile(shipped ? shipped->string() : std::string(DefaultFile), DefaultPixelSize);
    }();
    (void)loaded;
    return font;
}

void Font::Clear() {
    _Face.reset();
    _Glyphs = {};
    _Present = {};
    _Ascent = _Descent = _LineGap = 0;
    _Atlas.Width = _Atlas.Height = 0;
    _Atlas.Pixels.clear();
    _Atlas.MarkChanged();
}

bool Font::LoadFromFile(const std::string& path, float pixelSize) {
    const std::optional<std::string> bytes = ContentFile::Read(path);
    if (!bytes) {
        Clear();
        Log::Error(path + ": the font file cannot be read; text drawn with it draws nothing");
        return false;
    }
    return LoadFromMemory(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), pixelSize, path);
}

bool Font::LoadFromMemory(std::vector<std::uint8_t> data, float pixelSize, std::string_view name) {
    Clear();
    if (!(pixelSize >= MinPixelSize && pixelSize <= MaxPixelSize)) {
        Log::Error(std::string(name) + ": PixelSize: " + math::FormatGeneral(pixelSize) + " is outside 4..256; using " +
                   math::FormatGeneral(DefaultPixelSize));
        pixelSize = DefaultPixelSize;
    }
    _LoadedPixelSize = pixelSize;
    auto face = std::make_unique<Face>();
    face->Data = std::move(data);
    const int offset = face->Data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->Data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->Info, face->Data.data(), offset)) {
        Log::Error(std::string(name) + ": not a TrueType font; text drawn with it draws nothing");
        return false;
    }
    face->Scale = stbtt_ScaleForPixelHeight(&face->Info, pixelSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&face->Info, &ascent, &descent, &lineGap);

    // Grow a square atlas until both ranges fit.
    stbtt_packedchar ascii[LastAscii - FirstAscii + 1];
    stbtt_packedchar latin1[LastLatin1 - FirstLatin1 + 1];
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = pixelSize;
    ranges[0].first_unicode_codepoint_in_range = static_cast<int>(FirstAscii);
    ranges[0].num_chars = static_cast<int>(std::size(ascii));
    ranges[0].chardata_for_range = ascii;
    ranges[1].font_size = pixelSize;
    ranges[1].first_unicode_codepoint_in_range = static_cast<int>(FirstLatin1);
    ranges[1].num_chars = static_cast<int>(std::size(latin1));
    ranges[1].chardata_for_range = latin1;
    std::vector<unsigned char> coverage;
    int size = 128;
    bool packed = false;
    for (; size <= 4096 && !packed; size *= 2) {
        coverage.assign(static_cast<std::size_t>(size) * size, 0);
        stbtt_pack_context context;
        if (!stbtt_PackBegin(&context, coverage.data(), size, size, 0, 1, nullptr)) break;
        stbtt_PackSetOversampling(&context, 1, 1);
        packed = stbtt_PackFontRanges(&context, face->Data.data(), 0, ranges, 2) != 0;
        stbtt_PackEnd(&context);
        if (packed) break;
    }
    if (!packed) {
        Log::Error(std::string(name) + ": the glyphs do not fit a 4096 x 4096 atlas; text drawn with it draws nothing");
        return false;
    }

    // The texture's rows run bottom to top; stb's run top to bottom.
    _Atlas.Width = size;
    _Atlas.Height = size;
    _Atlas.Pixels.assign(static_cast<std::size_t>(size) * size * 4, 255);
    for (int y = 0; y < size; ++y) {
        const unsigned char* source = &coverage[static_cast<std::size_t>(y) * size];
        std::uint8_t* target = &_Atlas.Pixels[static_cast<std::size_t>(size - 1 - y) * size * 4];
        for (int x = 0; x < size; ++x) target[x * 4 + 3] = source[x];
    }
    _Atlas.MarkChanged();

    const float inverse = 1.f / static_cast<float>(size);
    auto store = [&](const stbtt_packedchar& c, char32_t codepoint) {
        FontGlyph& glyph = _Glyphs[codepoint];
        glyph.Codepoint = codepoint;
        glyph.Advance = c.xadvance;
        glyph.QuadMin = {c.xoff, -c.yoff2};
        glyph.QuadMax = {c.xoff2, -c.yoff};
        glyph.UvMin = {c.x0 * inverse, 1.f - c.y1 * inverse};
        glyph.UvMax = {c.x1 * inverse, 1.f - c.y0 * inverse};
        _Present[codepoint] = true;
    };
    for (char32_t c = FirstAscii; c <= LastAscii; ++c) store(ascii[c - FirstAscii], c);
    for (char32_t c = FirstLatin1; c <= LastLatin1; ++c) store(latin1[c - FirstLatin1], c);

    _Ascent = static_cast<float>(ascent) * face->Scale;
    _Descent = static_cast<float>(descent) * face->Scale;
    _LineGap = static_cast<float>(lineGap) * face->Scale;
    _Face = std::move(face);
    return true;
}

void Font::OnLoaded() {
    const std::string where = Path.empty() ? std::string("Font") : Path;
    if (File.empty()) {
        Log::Error(where + ": File: a font needs a TrueType file; text drawn with it draws nothing");
        return;
    }
    std::filesystem::path file = File;
    if (file.is_relative()) {
        if (!Resources::IsSafeContentPath(File)) {
            Log::Error(where + ": File: '" + File + "' must be absolute or stay inside the content folders");
            return;
        }
        const std::optional<std::filesystem::path> found = Resources::FindFile(File);
        if (!found) {
            Log::Error(where + ": File: '" + File +
                       "' is not in the content folders; text drawn with it draws nothing");
            return;
        }
        file = *found;
    }
    LoadFromFile(file.string(), PixelSize);
}

char32_t Font::Resolve(char32_t codepoint) const {
    if (codepoint == U'\t') return U' ';
    return codepoint < _Present.size() && _Present[codepoint] ? codepoint : U'?';
}

bool Font::HasGlyph(char32_t codepoint) const { return codepoint < _Present.size() && _Present[codepoint]; }

const FontGlyph* Font::Glyph(char32_t codepoint) const {
    if (!IsLoaded()) return nullptr;
    return &_Glyphs[Resolve(codepoint)];
}

float Font::Kerning(char32_t left, char32_t right) const {
    if (!IsLoaded()) return 0;
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&_Face->Info, static_cast<int>(Resolve(left)),
                                                            static_cast<int>(Resolve(right)))) *
           _Face->Scale;
}

float Font::MeasureLine(std::span<const char32_t> line, float fontSize) const {
    if (!IsLoaded()) return 0;
    std::size_t end = line.size();
    while (end > 0 && Resolve(line[end - 1]) == U' ') --end;
    float pen = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (i > 0) pen += Kerning(line[i - 1], line[i]);
        pen += Glyph(line[i])->Advance;
    }
    return pen * fontSize / _LoadedPixelSize;
}

float Font::MeasureWidth(std::string_view text, float fontSize) const {
    if (!IsLoaded()) return 0;
    std::vector<char32_t> codepoints;
    DecodeUtf8(text, codepoints);
    float widest = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= codepoints.size(); ++i) {
        if (i == codepoints.size() || codepoints[i] == U'\n') {
            widest = std::max(widest, MeasureLine(std::span(codepoints).subspan(start, i - start), fontSize));
            start = i + 1;
        }
    }
    return widest;
}

} // namespace engine
