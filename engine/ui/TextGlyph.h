#pragma once
// One laid-out character of a Text: where it sits and which part of the font atlas it shows.
#include "engine/ui/UiRect.h"

namespace engine {

struct TextGlyph {
    UiRect Rect; // in the element's own space (its pivot at the origin), canvas units
    UiRect Uv;   // in the font's atlas
};

} // namespace engine
