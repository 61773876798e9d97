/*
 * Hands out box positions row by row, remembering only the current row, so room left in earlier
 * rows is not used again.
 */
#include "engine/ui/AtlasPacker.h"

#include <algorithm>

namespace engine {

AtlasPacker::AtlasPacker(int size) : _Size(std::max(size, 0)) {}

std::optional<AtlasPlace> AtlasPacker::Place(int width, int height) {
    if (width <= 0 || height <= 0 || width > _Size || height > _Size) return std::nullopt;
    // With size 10, after a 6 x 4 box at (0, 0), a 5 x 3 box fails (7 + 5 > 10) and goes to (0,
    // 5).
    if (_ShelfX + width > _Size) {
        _ShelfTop += _ShelfHeight + Gap;
        _ShelfHeight = 0;
        _ShelfX = 0;
    }
    if (_ShelfTop + height > _Size) return std::nullopt;
    const AtlasPlace place{_ShelfX, _ShelfTop};
    _ShelfX += width + Gap;
    _ShelfHeight = std::max(_ShelfHeight, height);
    return place;
}

} // namespace engine
