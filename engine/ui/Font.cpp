/*
 * Turns font bytes into a glyph table and a white texture whose alpha holds distance fields, then
 * answers glyph and text-width queries from them. Both public loaders end in Load, which empties
 * the font, parses the bytes and fills table and atlas either through ReadBaked or by rasterising
 * and packing. The parsed face is stored last, and IsLoaded tests exactly that pointer, so a load
 * that fails midway leaves the font unloaded. Queries pass code points through Resolve first, so
 * drawing and measuring agree on the substituted glyph. SaveBaked and ReadBaked must write and
 * read the same fields in the same order.
 */
#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/data/ContentFile.h"
#include "engine/data/Resources.h"
#include "engine/ui/AtlasPacker.h"
#include "engine/ui/Utf8.h"

namespace engine {

// Keeps the font bytes and stb's parsed view of them together, because the view is valid only
// while the bytes stay where they are. Faces are held by unique_ptr, so handing one over moves
// neither.
struct Font::Face {
    std::vector<std::uint8_t> Data; // stbtt_fontinfo points into it
    stbtt_fontinfo Info{};
    float Scale = 0; // font units to pixels at the loaded pixel size
};

namespace {
// Both ranges are inclusive and end below 256, so a code point serves directly as an index into
// the glyph and presence arrays.
constexpr char32_t FirstAscii = 0x20, LastAscii = 0x7E, FirstLatin1 = 0xA0, LastLatin1 = 0xFF;
constexpr float MinPixelSize = 4, MaxPixelSize = 256;

// Texels of distance field around each glyph: enough for an outline and a soft edge at
// the sizes the UI draws, small enough to keep the atlas compact.
int SpreadFor(float pixelSize) { return std::max(2, static_cast<int>(std::lround(pixelSize / 8.f))); }

// The baked form, little-endian and unpadded: the magic; uint32 font file size and FNV-1a
// hash; float32 pixel size and spread; uint32 atlas side; per code point 0..255 a uint8
// present flag and float32 advance, quad min and max, UV min and max; the atlas's alpha,
// side x side bytes, rows bottom to top.
constexpr char BakedMagic[8] = {'W', 'H', 'S', 'D', 'F', '1', 0, 0};
// One flag byte plus nine floats (the advance and four x, y pairs), 37 bytes in all. The header
// takes 28, so texels start at byte 28 + 256 * 37 = 9500.
constexpr std::size_t BakedGlyphBytes = 1 + 9 * sizeof(float);
constexpr std::size_t BakedHeaderBytes = sizeof(BakedMagic) + 2 * 4 + 2 * 4 + 4;

// Lets ReadBaked notice a font file that was replaced by another of the same length. Unsigned
// arithmetic wraps at 32 bits, which the hash relies on.
std::uint32_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t hash = 2166136261u;
    for (std::uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
    return hash;
}

// Appends the value's bytes as they lie in memory. Writing field by field, rather than whole
// structs, keeps compiler padding out of the file.
template <class T>
void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Reads a value at the offset and advances past it, without a bounds check: the caller must have
// checked the size first. memcpy is needed because 37-byte glyph records leave floats at unaligned
// addresses.
template <class T>
T Take(const std::string& in, std::size_t& at) {
    T value;
    std::memcpy(&value, in.data() + at, sizeof(T));
    at += sizeof(T);
    return value;
}
} // namespace

Font::Font() {
    // A distance field read at full detail: mipmaps would average thin stems away.
    _Atlas.Smooth = true;
    _Atlas.Mipmaps = false;
}
Font::~Font() = default;

Font& Font::Default() {
    static Font font;
    // The static's initialiser runs once, so a failed load is neither retried nor logged again on
    // later calls.
    static const bool loaded = [] {
        const std::optional<std::filesystem::path> shipped = Resources::FindFile(DefaultContentPath);
        return font.LoadFromFile(shipped ? shipped->string() : std::string(DefaultFile), DefaultPixelSize);
    }();
    (void)loaded;
    return font;
}

// Brings back the unloaded state, except for the loaded pixel size, which Load sets right
// afterwards. Marking the atlas changed tells its users that the old texels are gone.
void Font::Clear() {
    _Face.reset();
    _Glyphs = {};
    _Present = {};
    _Ascent = _Descent = _LineGap = 0;
    _Spread = 0;
    _LoadedBaked = false;
    _Atlas.Width = _Atlas.Height = 0;
    _Atlas.Pixels.clear();
    _Atlas.MarkChanged();
}

bool Font::LoadFromFile(const std::string& path, float pixelSize) {
    const std::optional<std::string> bytes = ContentFile::Read(path);
    if (!bytes) {
        // A failed read also drops the font loaded before, so old glyphs do not linger under a new
        // path.
        Clear();
        Log::Error(path + ": the font file cannot be read; text drawn with it draws nothing");
        return false;
    }
    const std::string bakedPath = BakedPath(path, pixelSize);
    const std::optional<std::string> baked =
        ContentFile::Exists(bakedPath) ? ContentFile::Read(bakedPath) : std::optional<std::string>();
    return Load(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), pixelSize, path,
                baked ? &*baked : nullptr, bakedPath);
}

bool Font::LoadFromMemory(std::vector<std::uint8_t> data, float pixelSize, std::string_view name) {
    return Load(std::move(data), pixelSize, name, nullptr, {});
}

std::string Font::BakedPath(const std::string& path, float pixelSize) {
    std::filesystem::path baked(path);
    // Only the last extension is replaced, so two font files differing just in extension share one
    // baked name; the size and hash stored inside tell them apart.
    baked.replace_extension("." + math::FormatGeneral(pixelSize) + ".sdf");
    return baked.string();
}

// Every check comes before the first write to a member, which is how a rejected file leaves the
// font untouched for rasterising. Load must have set _LoadedPixelSize before calling this, as the
// stored size is compared with it.
bool Font::ReadBaked(const std::string& baked, const Face& face, int spread) {
    // This minimum size covers the magic and the header, so the comparison and the reads below
    // stay inside the string.
    if (baked.size() < BakedHeaderBytes + 256 * BakedGlyphBytes ||
        std::memcmp(baked.data(), BakedMagic, sizeof(BakedMagic)) != 0) {
        return false;
    }
    std::size_t at = sizeof(BakedMagic);
    const auto fileSize = Take<std::uint32_t>(baked, at);
    const auto hash = Take<std::uint32_t>(baked, at);
    const auto pixelSize = Take<float>(baked, at);
    const auto bakedSpread = Take<float>(baked, at);
    const auto side = Take<std::uint32_t>(baked, at);
    // The side is limited before it is squared, and the total must then match exactly. With a side
    // of 512 that is 9500 + 262144 = 271644 bytes, so a truncated or overlong file is refused and
    // the unchecked reads below cannot run past the end.
    if (fileSize != face.Data.size() || hash != Fnv1a(face.Data) || pixelSize != _LoadedPixelSize ||
        bakedSpread != static_cast<float>(spread) || side == 0 || side > 4096 ||
        baked.size() != BakedHeaderBytes + 256 * BakedGlyphBytes + static_cast<std::size_t>(side) * side) {
        return false;
    }
    for (std::size_t c = 0; c < _Glyphs.size(); ++c) {
        FontGlyph& glyph = _Glyphs[c];
        glyph.Codepoint = static_cast<char32_t>(c);
        _Present[c] = Take<std::uint8_t>(baked, at) != 0;
        glyph.Advance = Take<float>(baked, at);
        for (Vector2* v : {&glyph.QuadMin, &glyph.QuadMax, &glyph.UvMin, &glyph.UvMax}) {
            v->x = Take<float>(baked, at);
            v->y = Take<float>(baked, at);
        }
    }
    _Atlas.Width = _Atlas.Height = static_cast<int>(side);
    // Only alpha is stored in the file, so colour is filled with white here. After the glyph loop
    // the offset stands on the first alpha byte.
    _Atlas.Pixels.assign(static_cast<std::size_t>(side) * side * 4, 255);
    for (std::size_t i = 0; i < static_cast<std::size_t>(side) * side; ++i) {
        _Atlas.Pixels[i * 4 + 3] = static_cast<std::uint8_t>(baked[at + i]);
    }
    _Atlas.MarkChanged();
    _Spread = static_cast<float>(spread);
    _LoadedBaked = true;
    return true;
}

bool Font::SaveBaked(const std::string& path) const {
    if (!IsLoaded()) return false;
    // The length is passed explicitly because the magic contains zero bytes, at which a plain
    // C-string constructor would stop.
    std::string out(BakedMagic, sizeof(BakedMagic));
    Put(out, static_cast<std::uint32_t>(_Face->Data.size()));
    Put(out, Fnv1a(_Face->Data));
    Put(out, _LoadedPixelSize);
    Put(out, _Spread);
    Put(out, static_cast<std::uint32_t>(_Atlas.Width));
    for (std::size_t c = 0; c < _Glyphs.size(); ++c) {
        const FontGlyph& glyph = _Glyphs[c];
        Put(out, static_cast<std::uint8_t>(_Present[c] ? 1 : 0));
        Put(out, glyph.Advance);
        for (const Vector2* v : {&glyph.QuadMin, &glyph.QuadMax, &glyph.UvMin, &glyph.UvMax}) {
            Put(out, v->x);
            Put(out, v->y);
        }
    }
    // Starts at 3 and steps by 4 to pick the alpha of each RGBA texel, in the atlas's own row
    // order, so reading needs no flip.
    for (std::size_t i = 3; i < _Atlas.Pixels.size(); i += 4) out.push_back(static_cast<char>(_Atlas.Pixels[i]));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

bool Font::Load(std::vector<std::uint8_t> data, float pixelSize, std::string_view name, const std::string* baked,
                std::string_view bakedName) {
    Clear();
    // Written as a negated range test so that NaN, which fails both comparisons, is replaced by
    // the default too.
    if (!(pixelSize >= MinPixelSize && pixelSize <= MaxPixelSize)) {
        Log::Error(std::string(name) + ": PixelSize: " + math::FormatGeneral(pixelSize) + " is outside 4..256; using " +
                   math::FormatGeneral(DefaultPixelSize));
        pixelSize = DefaultPixelSize;
    }
    _LoadedPixelSize = pixelSize;
    auto face = std::make_unique<Face>();
    face->Data = std::move(data);
    // Empty data is turned into a failure here, before stb is given a pointer with no bytes behind
    // it.
    const int offset = face->Data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->Data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->Info, face->Data.data(), offset)) {
        Log::Error(std::string(name) + ": not a TrueType font; text drawn with it draws nothing");
        return false;
    }
    face->Scale = stbtt_ScaleForPixelHeight(&face->Info, pixelSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&face->Info, &ascent, &descent, &lineGap);
    // Shared last step of both ways to load. The metrics are computed before the move because the
    // local face is null after it.
    const auto keepFace = [&] {
        _Ascent = static_cast<float>(ascent) * face->Scale;
        _Descent = static_cast<float>(descent) * face->Scale;
        _LineGap = static_cast<float>(lineGap) * face->Scale;
        _Face = std::move(face);
        return true;
    };
    if (baked != nullptr) {
        // A match skips rasterising altogether; a mismatch only warns and falls through, so a
        // stale baked file costs time but not the text.
        if (ReadBaked(*baked, *face, SpreadFor(pixelSize))) return keepFace();
        Log::Warning(std::string(bakedName) + ": not the baked atlas of " + std::string(name) + " at " +
                     math::FormatGeneral(pixelSize) + " pixels; rasterising the font instead");
    }

    // Each glyph's distance field, with Spread texels of margin around its ink box.
    struct Field {
        char32_t Codepoint = 0;
        unsigned char* Values = nullptr; // stb's, rows top to bottom; null for glyphs without ink
        int Width = 0, Height = 0, OffsetX = 0, OffsetY = 0;
        AtlasPlace Place;
    };
    const int spread = SpreadFor(pixelSize);
    // Makes the field fall from EdgeValue on the outline to 0 at the margin's outer border. At 48
    // pixels the spread is 6, giving 128 / 6, about 21.3 per texel.
    const float valuePerPixel = EdgeValue / static_cast<float>(spread);
    std::vector<Field> fields;
    fields.reserve((LastAscii - FirstAscii + 1) + (LastLatin1 - FirstLatin1 + 1));
    auto rasterise = [&](char32_t first, char32_t last) {
        for (char32_t c = first; c <= last; ++c) {
            Field field;
            field.Codepoint = c;
            // stb allocates each field, so every path from here on has to release it with
            // stbtt_FreeSDF. A glyph without ink, such as the space, yields null but is still
            // listed, because its advance is needed later.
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
    // Holds pointers into fields, which therefore must not grow or be reordered from here on.
    // Inkless glyphs are left out, as they need no room.
    for (Field& field : fields) {
        if (field.Values != nullptr) order.push_back(&field);
    }
    // The stable sort keeps glyphs of equal height in code point order, so the same font always
    // packs the same way.
    std::stable_sort(order.begin(), order.end(), [](const Field* a, const Field* b) { return a->Height > b->Height; });
    int size = 128;
    bool packed = false;
    // Tries sides 128, 256 and so on up to 4096, each with a new packer; places from a failed
    // attempt are overwritten by the next. The break on success comes before the doubling, so size
    // keeps the side that worked.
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
    // Alpha 0 means far outside any outline, so the gaps between boxes draw nothing.
    for (std::size_t i = 3; i < _Atlas.Pixels.size(); i += 4) _Atlas.Pixels[i] = 0;
    const float inverse = 1.f / static_cast<float>(size);
    for (Field& field : fields) {
        FontGlyph& glyph = _Glyphs[field.Codepoint];
        glyph.Codepoint = field.Codepoint;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&face->Info, static_cast<int>(field.Codepoint), &advance, &bearing);
        glyph.Advance = static_cast<float>(advance) * face->Scale;
        _Present[field.Codepoint] = true;
        // The advance and presence flag are already set, so a space moves the pen while its empty
        // box draws nothing.
        if (field.Values == nullptr) continue;
        for (int y = 0; y < field.Height; ++y) {
            const unsigned char* source = field.Values + static_cast<std::size_t>(y) * field.Width;
            // Mirrors the row: in a 512 atlas, row 0 of a field placed at Y 0 lands in texture row
            // 511.
            std::uint8_t* target =
                &_Atlas.Pixels[(static_cast<std::size_t>(size - 1 - (field.Place.Y + y)) * size + field.Place.X) * 4];
            for (int x = 0; x < field.Width; ++x) target[x * 4 + 3] = source[x];
        }
        stbtt_FreeSDF(field.Values, nullptr);
        field.Values = nullptr;
        // The quad and atlas box are the ink box; the margin is added back when drawn.
        const float s = static_cast<float>(spread);
        // stb measures offsets downwards from the baseline and includes the margin; this negates y
        // and trims the margin. With spread 6, OffsetY -41 and Height 47, the box runs from -6 + 6
        // = 0 up to 41 - 6 = 35.
        glyph.QuadMin = {static_cast<float>(field.OffsetX) + s, -static_cast<float>(field.OffsetY + field.Height) + s};
        glyph.QuadMax = {static_cast<float>(field.OffsetX + field.Width) - s, -static_cast<float>(field.OffsetY) - s};
        // Trims the same margin in the atlas and flips v, so box and texture area keep equal size.
        // The 47-texel field above, placed at Y 0 in a 512 atlas, spans v from 471 / 512 to 506 /
        // 512, again 35 texels.
        glyph.UvMin = {(static_cast<float>(field.Place.X) + s) * inverse,
                       1.f - (static_cast<float>(field.Place.Y + field.Height) - s) * inverse};
        glyph.UvMax = {(static_cast<float>(field.Place.X + field.Width) - s) * inverse,
                       1.f - (static_cast<float>(field.Place.Y) + s) * inverse};
    }
    _Atlas.MarkChanged();
    _Spread = static_cast<float>(spread);
    return keepFace();
}

void Font::OnLoaded() {
    const std::string where = Path.empty() ? std::string("Font") : Path;
    if (File.empty()) {
        Log::Error(where + ": File: a font needs a TrueType file; text drawn with it draws nothing");
        return;
    }
    std::filesystem::path file = File;
    // A relative path must pass the content path check before it is searched for; an absolute path
    // goes straight to loading.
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

// The size test comes first because it guards the array index. The result is always below 256, so
// callers can index the glyph table with it.
char32_t Font::Resolve(char32_t codepoint) const {
    if (codepoint == U'\t') return U' ';
    return codepoint < _Present.size() && _Present[codepoint] ? codepoint : U'?';
}

// Asks about the code point itself, without substitution: a tab gives false although Glyph returns
// the space for it.
bool Font::HasGlyph(char32_t codepoint) const { return codepoint < _Present.size() && _Present[codepoint]; }

const FontGlyph* Font::Glyph(char32_t codepoint) const {
    if (!IsLoaded()) return nullptr;
    return &_Glyphs[Resolve(codepoint)];
}

float Font::Kerning(char32_t left, char32_t right) const {
    if (!IsLoaded()) return 0;
    // Both sides are resolved so that the kerning belongs to the glyphs really drawn. stb answers
    // in font units, which Scale turns into pixels.
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&_Face->Info, static_cast<int>(Resolve(left)),
                                                            static_cast<int>(Resolve(right)))) *
           _Face->Scale;
}

float Font::MeasureLine(std::span<const char32_t> line, float fontSize) const {
    if (!IsLoaded()) return 0;
    // Trailing tabs are dropped as well, since they resolve to a space, but a no-break space
    // (U+00A0) still counts. A line of spaces alone measures 0.
    std::size_t end = line.size();
    while (end > 0 && Resolve(line[end - 1]) == U' ') --end;
    float pen = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (i > 0) pen += Kerning(line[i - 1], line[i]);
        // Glyph cannot be null here because the font was found loaded above.
        pen += Glyph(line[i])->Advance;
    }
    // The pen ran in pixels at the loaded size: 120 at 48 becomes 60 at font size 24.
    return pen * fontSize / _LoadedPixelSize;
}

float Font::MeasureWidth(std::string_view text, float fontSize) const {
    if (!IsLoaded()) return 0;
    std::vector<char32_t> codepoints;
    DecodeUtf8(text, codepoints);
    float widest = 0;
    std::size_t start = 0;
    // Runs one step past the end so that the last line, which has no newline after it, is measured
    // too. For "ab\ncde" the lines close at 2 and 6, giving spans of 2 and 3 code points.
    for (std::size_t i = 0; i <= codepoints.size(); ++i) {
        if (i == codepoints.size() || codepoints[i] == U'\n') {
            widest = std::max(widest, MeasureLine(std::span(codepoints).subspan(start, i - start), fontSize));
            start = i + 1;
        }
    }
    return widest;
}

} // namespace engine
