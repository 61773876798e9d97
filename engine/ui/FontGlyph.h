#pragma once
// One character of a Font's atlas, measured in pixels at the font's LoadedPixelSize().
#include "engine/core/Math.h"

namespace engine {

struct FontGlyph {
    char32_t Codepoint = 0;
    float Advance = 0;    // how far the pen moves after the glyph
    Vector2 QuadMin{0.f}; // the glyph's box from the pen on the baseline (y up)
    Vector2 QuadMax{0.f};
    Vector2 UvMin{0.f}; // the box in the atlas, 0..1, (0, 0) at its bottom left
    Vector2 UvMax{0.f};

    bool HasArea() const { return QuadMax.x > QuadMin.x && QuadMax.y > QuadMin.y; }
};

} // namespace engine
