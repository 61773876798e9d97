#pragma once
// A string drawn with a Font inside the element's rectangle.
//
// FontSize is in canvas units: a line's ascent plus descent; LineSpacing scales the distance
// between baselines. Lines break at '\n' and, with WrapLines, before a word that would cross
// the right edge (a word wider than the rectangle breaks between characters). Each line is
// placed by Horizontal (trailing spaces do not count) and the block of lines by Vertical;
// text that does not fit runs over the rectangle.
//
// The glyph quads are built in the element's own space and kept: they are rebuilt only
// when the text, the font (or its atlas), the size, spacing, alignment, wrapping or the
// rectangle changes. Colour changes cost nothing. Without a loaded font nothing is drawn.
//
// The font's atlas is a distance field, so text stays crisp at any size and can carry an
// outline (OutlineWidth canvas units around each glyph, in OutlineColor) and a drop shadow
// (ShadowColor, moved by ShadowOffset and blurred over ShadowSoftness canvas units) that keep
// it legible over the world; both are drawn under the glyphs and fade with the text's alpha.
// An outline or softness wider than the field's margin is cut to it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/OverlayBatch.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalAlignment.h"
#include "engine/ui/TextGlyph.h"
#include "engine/ui/VerticalAlignment.h"

namespace engine {

class Text : public Graphic {
public:
    Ref<engine::Font> Font; // null: Font::Default()
    float FontSize = 14;    // canvas units
    float LineSpacing = 1;  // multiple of the font's line height
    HorizontalAlignment Horizontal = HorizontalAlignment::Left;
    VerticalAlignment Vertical = VerticalAlignment::Top;
    bool WrapLines = true;
    engine::Color OutlineColor{0.f, 0.f, 0.f, 1.f};
    float OutlineWidth = 0; // canvas units; 0: no outline
    engine::Color ShadowColor{0.f, 0.f, 0.f, 0.f}; // alpha 0: no shadow
    Vector2 ShadowOffset{1.f, -1.f};               // canvas units, in the element's own space
    float ShadowSoftness = 0;                      // canvas units

    const std::string& GetText() const { return _Text; }
    // Changes the string (UTF-8); the same string again changes nothing.
    void SetText(std::string_view text);

    // Font, or the default font when Font is null.
    const engine::Font* UsedFont() const;
    // The laid-out glyphs (rebuilt first when stale); spaces have none.
    const std::vector<TextGlyph>& Glyphs();
    int LineCount();
    // Width of the widest line without wrapping, and height of the wrapped block of lines.
    float PreferredWidth() const;
    float PreferredHeight();
    // Times the glyphs were built (for tests and benchmarks).
    std::uint64_t GlyphBuilds() const { return _Builds; }

    void Draw(OverlayBatch& batch) override;

    template <class Builder>
    static void Reflect(Builder& type) {
        Graphic::Reflect(type);
        type.Field("Text", &Text::_Text);
        type.Field("Font", &Text::Font);
        type.Field("FontSize", &Text::FontSize);
        type.Field("LineSpacing", &Text::LineSpacing);
        type.Field("Horizontal", &Text::Horizontal);
        type.Field("Vertical", &Text::Vertical);
        type.Field("WrapLines", &Text::WrapLines);
        type.Field("OutlineColor", &Text::OutlineColor);
        type.Field("OutlineWidth", &Text::OutlineWidth);
        type.Field("ShadowColor", &Text::ShadowColor);
        type.Field("ShadowOffset", &Text::ShadowOffset);
        type.Field("ShadowSoftness", &Text::ShadowSoftness);
    }

private:
    // Everything the glyphs depend on apart from the string.
    struct BuildKey {
        const engine::Font* UsedFont = nullptr;
        std::uint64_t AtlasVersion = 0;
        float FontSize = 0;
        float LineSpacing = 0;
        HorizontalAlignment Horizontal = HorizontalAlignment::Left;
        VerticalAlignment Vertical = VerticalAlignment::Top;
        bool WrapLines = false;
        UiRect Rect;
        bool operator==(const BuildKey&) const = default;
    };
    BuildKey CurrentKey() const;
    void EnsureGlyphs();
    void Rebuild(const BuildKey& key);
    void BreakLines(const engine::Font& font, float scale, float maxWidth);
    // One pass over the glyphs: their quads grown by the field's margin, moved by `offset`.
    void DrawGlyphs(OverlayBatch& batch, const engine::Font& font, const glm::mat4& matrix, Vector2 offset,
                    const engine::Color& tint, const OverlayDistanceField& field) const;

    std::string _Text;
    bool _Built = false;
    bool _TextChanged = true;
    BuildKey _Key;
    std::uint64_t _Builds = 0;
    float _BlockHeight = 0;
    std::vector<char32_t> _Codepoints;
    std::vector<std::pair<std::size_t, std::size_t>> _Lines; // [begin, end) into _Codepoints
    std::vector<TextGlyph> _Glyphs;
};

} // namespace engine
