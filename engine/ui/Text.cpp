/*
 * Turns a UTF-8 string into positioned glyph quads and submits them to an overlay batch. Draw,
 * Glyphs, LineCount and PreferredHeight go through EnsureGlyphs, which compares a snapshot of the
 * layout inputs with the last one used and calls Rebuild only when they differ or the string
 * changed. Rebuild decodes the string, lets BreakLines fill _Lines with index ranges into
 * _Codepoints, then walks those ranges to fill _Glyphs, so the three vectors are valid only as a
 * set. Colours, outline and shadow are applied in Draw and are not part of the snapshot.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <limits>
#include <span>

#include "engine/render/OverlayBatch.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Utf8.h"

namespace engine {

void Text::SetText(std::string_view text) {
    if (text == _Text) return;
    _Text.assign(text);
    // BuildKey holds no string, so without this flag EnsureGlyphs would keep the old quads.
    _TextChanged = true;
}

const engine::Font* Text::UsedFont() const {
    if (const engine::Font* font = Font.Get()) return font;
    return &engine::Font::Default();
}

Text::BuildKey Text::CurrentKey() const {
    BuildKey key;
    key.UsedFont = UsedFont();
    key.AtlasVersion = key.UsedFont->Atlas().Version();
    key.FontSize = FontSize;
    key.LineSpacing = LineSpacing;
    key.Horizontal = Horizontal;
    key.Vertical = Vertical;
    key.WrapLines = WrapLines;
    // Without a RectTransform the key keeps its default rectangle, with both corners at zero.
    if (const RectTransform* rect = GetRectTransform()) key.Rect = rect->LocalRect();
    return key;
}

void Text::EnsureGlyphs() {
    const BuildKey key = CurrentKey();
    if (_Built && !_TextChanged && key == _Key) return;
    Rebuild(key);
}

const std::vector<TextGlyph>& Text::Glyphs() {
    EnsureGlyphs();
    return _Glyphs;
}

// Empty text or an unloaded font gives 0. A trailing newline counts as one more, empty line: "a\n"
// gives 2.
int Text::LineCount() {
    EnsureGlyphs();
    return static_cast<int>(_Lines.size());
}

float Text::PreferredWidth() const { return UsedFont()->MeasureWidth(_Text, FontSize); }

float Text::PreferredHeight() {
    EnsureGlyphs();
    return _BlockHeight;
}

// Greedy line breaking. With every advance 10, no kerning and maxWidth 45, "aa bb" reaches pen 40
// after the first b; the second would end at 50, so [0, 2) is emitted, lineStart becomes 3, and
// the loop ends by emitting [3, 5).
void Text::BreakLines(const engine::Font& font, float scale, float maxWidth) {
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    // Absorbs rounding in the summed advances, so a line that exactly fills the width is not
    // broken.
    constexpr float tolerance = 1e-3f;
    const std::size_t count = _Codepoints.size();
    std::size_t lineStart = 0;
    std::size_t lastSpace = none;
    float pen = 0;
    // Pen position at the end of [lineStart, end), and the last space in it.
    auto measure = [&](std::size_t end) {
        pen = 0;
        lastSpace = none;
        for (std::size_t j = lineStart; j < end; ++j) {
            if (j > lineStart) pen += font.Kerning(_Codepoints[j - 1], _Codepoints[j]) * scale;
            pen += font.Glyph(_Codepoints[j])->Advance * scale;
            if (_Codepoints[j] == U' ') lastSpace = j;
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t c = _Codepoints[i];
        if (c == U'\n') {
            _Lines.emplace_back(lineStart, i);
            lineStart = i + 1;
            pen = 0;
            lastSpace = none;
            continue;
        }
        float kerning = i > lineStart ? font.Kerning(_Codepoints[i - 1], c) * scale : 0.f;
        const float advance = font.Glyph(c)->Advance * scale;
        // A space never causes a break, so trailing spaces may hang past the edge. Requiring i >
        // lineStart leaves at least one character on each wrapped line, even when maxWidth is 0.
        if (c != U' ' && i > lineStart && pen + kerning + advance > maxWidth + tolerance) {
            if (lastSpace != none) {
                _Lines.emplace_back(lineStart, lastSpace);
                lineStart = lastSpace + 1;
            } else {
                _Lines.emplace_back(lineStart, i);
                lineStart = i;
            }
            // pen and lastSpace still describe the line just closed. Measuring again from the new
            // lineStart accounts for the part of the word already passed.
            measure(i);
            kerning = i > lineStart ? font.Kerning(_Codepoints[i - 1], c) * scale : 0.f;
        }
        if (c == U' ') lastSpace = i;
        pen += kerning + advance;
    }
    // Runs even when the last range is empty, so _Lines has at least one entry and the size() - 1
    // in Rebuild cannot wrap around.
    _Lines.emplace_back(lineStart, count);
}

void Text::Rebuild(const BuildKey& key) {
    ++_Builds;
    // Recorded before the early return below, so an empty result is cached too and not retried
    // until an input changes.
    _Key = key;
    _Built = true;
    _TextChanged = false;
    _Glyphs.clear();
    _Lines.clear();
    _Codepoints.clear();
    _BlockHeight = 0;
    const engine::Font& font = *key.UsedFont;
    if (!font.IsLoaded() || FontSize <= 0 || _Text.empty()) return;

    DecodeUtf8(_Text, _Codepoints);
    // Leaves "\r\n" as a single line break and keeps '\r' from being looked up as a glyph.
    std::erase(_Codepoints, U'\r');
    const float scale = FontSize / font.LoadedPixelSize();
    const UiRect& rect = key.Rect;
    BreakLines(font, scale, WrapLines ? rect.Width() : std::numeric_limits<float>::infinity());

    const float lineHeight = font.LineHeight() * scale * LineSpacing;
    // The last line adds FontSize instead of a full line step: three lines with a lineHeight of 20
    // and FontSize 14 give 2 * 20 + 14 = 54.
    _BlockHeight = static_cast<float>(_Lines.size() - 1) * lineHeight + FontSize;
    float top = rect.Max.y;
    if (Vertical == VerticalAlignment::Middle) top = rect.Center().y + _BlockHeight * 0.5f;
    else if (Vertical == VerticalAlignment::Bottom) top = rect.Min.y + _BlockHeight;
    const float firstBaseline = top - font.Ascent() * scale;

    for (std::size_t line = 0; line < _Lines.size(); ++line) {
        const auto [begin, end] = _Lines[line];
        const std::span<const char32_t> characters(_Codepoints.data() + begin, end - begin);
        const float width = font.MeasureLine(characters, FontSize);
        float pen = rect.Min.x;
        if (Horizontal == HorizontalAlignment::Center) pen = rect.Center().x - width * 0.5f;
        else if (Horizontal == HorizontalAlignment::Right) pen = rect.Max.x - width;
        const float baseline = firstBaseline - static_cast<float>(line) * lineHeight;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            // Must add up kerning and advances as BreakLines does, or lines would not end where
            // they were measured to.
            if (i > 0) pen += font.Kerning(characters[i - 1], characters[i]) * scale;
            const FontGlyph& glyph = *font.Glyph(characters[i]);
            // A glyph without area gets no quad, but its advance below still moves the pen.
            if (glyph.HasArea()) {
                const Vector2 origin{pen, baseline};
                _Glyphs.push_back(
                    {{origin + glyph.QuadMin * scale, origin + glyph.QuadMax * scale}, {glyph.UvMin, glyph.UvMax}});
            }
            pen += glyph.Advance * scale;
        }
    }
}

void Text::DrawGlyphs(OverlayBatch& batch, const engine::Font& font, const glm::mat4& matrix, Vector2 offset,
                      const engine::Color& tint, const OverlayDistanceField& field) const {
    // The spread is in atlas texels. With a spread of 8, FontSize 14 and a loaded size of 56 the
    // quad grows by 2 canvas units per side, while uvMargin grows the sampled area to match.
    const float margin = font.DistanceSpread() * FontSize / font.LoadedPixelSize();
    const float uvMargin = font.DistanceSpread() / static_cast<float>(std::max(font.Atlas().Width, 1));
    static constexpr std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (const TextGlyph& glyph : _Glyphs) {
        const Vector2 min = glyph.Rect.Min - margin + offset, max = glyph.Rect.Max + margin + offset;
        const Vector2 uvMin = glyph.Uv.Min - uvMargin, uvMax = glyph.Uv.Max + uvMargin;
        // Mapped corner by corner: the element may be rotated.
        const OverlayVertex vertices[4] = {
            {RectTransform::MapPoint(matrix, min), uvMin, tint},
            {RectTransform::MapPoint(matrix, {max.x, min.y}), {uvMax.x, uvMin.y}, tint},
            {RectTransform::MapPoint(matrix, max), uvMax, tint},
            {RectTransform::MapPoint(matrix, {min.x, max.y}), {uvMin.x, uvMax.y}, tint},
        };
        batch.AddTriangles(&font.Atlas(), vertices, 4, indices, 6, {}, field);
    }
}

void Text::Draw(OverlayBatch& batch) {
    const engine::Font* font = UsedFont();
    const RectTransform* rect = GetRectTransform();
    if (!font->IsLoaded() || rect == nullptr) return;
    EnsureGlyphs();
    // Also protects the division by FontSize below: Rebuild leaves no glyphs when FontSize is zero
    // or negative.
    if (_Glyphs.empty()) return;
    // EnsureGlyphs read the rectangle, which brought the layout up to date: the matrix is
    // read as it stands rather than through a second layout check.
    const glm::mat4& matrix = rect->GetTransform().LocalToWorldMatrix();
    const engine::Color tint = DrawColor();
    // Canvas units to the atlas's alpha units: texels per unit times alpha per texel.
    const float alphaPerUnit = font->LoadedPixelSize() / FontSize * (engine::Font::EdgeValue / font->DistanceSpread()) / 255.f;
    // The field reaches EdgeValue / 255 outwards; a little short of it keeps the outline's rim smooth.
    const float widest = engine::Font::EdgeValue / 255.f * 0.9f;
    // With a loaded size of 56 and FontSize 14, one canvas unit is 4 texels. Given a spread of 8,
    // a width of 1 uses half of the field's outward reach, while a width of 2 would use all of it
    // and is cut to 0.9.
    const float outline = OutlineWidth > 0.f ? std::min(OutlineWidth * alphaPerUnit, widest) : 0.f;
    const auto faded = [&tint](engine::Color color) {
        color.a *= tint.a;
        return color;
    };
    // Passes are added back to front: shadow, outline, then the glyphs. The shadow takes the
    // outline width as well, so it matches the outlined shape.
    if (ShadowColor.a > 0.f) {
        const float soften = std::min(std::max(ShadowSoftness, 0.f) * alphaPerUnit, widest);
        DrawGlyphs(batch, *font, matrix, ShadowOffset, faded(ShadowColor), {true, font->DistanceSpread(), outline, soften});
    }
    if (outline > 0.f && OutlineColor.a > 0.f) {
        DrawGlyphs(batch, *font, matrix, {0.f, 0.f}, faded(OutlineColor), {true, font->DistanceSpread(), outline, 0.f});
    }
    DrawGlyphs(batch, *font, matrix, {0.f, 0.f}, tint, {true, font->DistanceSpread(), 0.f, 0.f});
}

} // namespace engine
