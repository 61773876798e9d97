#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/data/ContentFile.h"
#include "engine/data/Resources.h"
#include "engine/ui/AtlasPacker.h"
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

// Texels of distance field around each glyph: enough for an outline and a soft edge at
// the sizes the UI draws, small enough to keep the atlas compact.
int SpreadFor(float pixelSize) { return std::max(2, static_cast<int>(std::lround(pixelSize / 8.f))); }
} // namespace

Font::Font() {
    // A distance field read at full detail: mipmaps would average thin stems away.
    _Atlas.Smooth = true;
    _Atlas.Mipmaps = false;
}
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
    _Spread = 0;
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

    // Each glyph's distance field, with Spread texels of margin around its ink box.
    struct Field {
        char32_t Codepoint = 0;
        unsigned char* Values = nullptr; // stb's, rows top to bottom; null for glyphs without ink
        int Width = 0, Height = 0, OffsetX = 0, OffsetY = 0;
        AtlasPlace Place;
    };
    const int spread = SpreadFor(pixelSize);
    const float valuePerPixel = EdgeValue / static_cast<float>(spread);
    std::vector<Field> fields;
    fields.reserve((LastAscii - FirstAscii + 1) + (LastLatin1 - FirstLatin1 + 1));
    auto rasterise = [&](char32_t first, char32_t last) {
        for (char32_t c = first; c <= last; ++c) {
            Field field;
            field.Codepoint = c;
            field.Values = stbtt_GetCodepointSDF(&face->Info, face->Scale, static_cast<int>(c), spread, EdgeValue,
                                                 valuePerPixel, &field.Width, &field.Height, &field.OffsetX,
                                                 &field.OffsetY);
            fields.push_back(field);
        }
    };
    rasterise(FirstAscii, LastAscii);
    rasterise(FirstLatin1, LastLatin1);

    // Tallest first packs tightest; grow the square atlas until every field fits.
    std::vector<Field*> order;
    for (Field& field : fields) {
        if (field.Values != nullptr) order.push_back(&field);
    }
    std::stable_sort(order.begin(), order.end(), [](const Field* a, const Field* b) { return a->Height > b->Height; });
    int size = 128;
    bool packed = false;
    for (; size <= 4096 && !packed; size *= 2) {
        AtlasPacker packer(size);
        packed = true;
        for (Field* field : order) {
            const std::optional<AtlasPlace> place = packer.Place(field->Width, field->Height);
            if (!place) {
                packed = false;
                break;
            }
            field->Place = *place;
        }
        if (packed) break;
    }
    if (!packed) {
        for (Field& field : fields) stbtt_FreeSDF(field.Values, nullptr);
        Log::Error(std::string(name) + ": the glyphs do not fit a 4096 x 4096 atlas; text drawn with it draws nothing");
        return false;
    }

    // The texture's rows run bottom to top; stb's run top to bottom.
    _Atlas.Width = size;
    _Atlas.Height = size;
    _Atlas.Pixels.assign(static_cast<std::size_t>(size) * size * 4, 255);
    for (std::size_t i = 3; i < _Atlas.Pixels.size(); i += 4) _Atlas.Pixels[i] = 0;
    const float inverse = 1.f / static_cast<float>(size);
    for (Field& field : fields) {
        FontGlyph& glyph = _Glyphs[field.Codepoint];
        glyph.Codepoint = field.Codepoint;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&face->Info, static_cast<int>(field.Codepoint), &advance, &bearing);
        glyph.Advance = static_cast<float>(advance) * face->Scale;
        _Present[field.Codepoint] = true;
        if (field.Values == nullptr) continue;
        for (int y = 0; y < field.Height; ++y) {
            const unsigned char* source = field.Values + static_cast<std::size_t>(y) * field.Width;
            std::uint8_t* target =
                &_Atlas.Pixels[(static_cast<std::size_t>(size - 1 - (field.Place.Y + y)) * size + field.Place.X) * 4];
            for (int x = 0; x < field.Width; ++x) target[x * 4 + 3] = source[x];
        }
        stbtt_FreeSDF(field.Values, nullptr);
        field.Values = nullptr;
        // The quad and atlas box are the ink box; the margin is added back when drawn.
        const float s = static_cast<float>(spread);
        glyph.QuadMin = {static_cast<float>(field.OffsetX) + s, -static_cast<float>(field.OffsetY + field.Height) + s};
        glyph.QuadMax = {static_cast<float>(field.OffsetX + field.Width) - s, -static_cast<float>(field.OffsetY) - s};
        glyph.UvMin = {(static_cast<float>(field.Place.X) + s) * inverse,
                       1.f - (static_cast<float>(field.Place.Y + field.Height) - s) * inverse};
        glyph.UvMax = {(static_cast<float>(field.Place.X + field.Width) - s) * inverse,
                       1.f - (static_cast<float>(field.Place.Y) + s) * inverse};
    }
    _Atlas.MarkChanged();
    _Spread = static_cast<float>(spread);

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
