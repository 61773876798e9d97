#pragma once
// An axis-aligned rectangle in UI units or screen pixels (y up): Min is the bottom-left
// corner, Max the top-right.
#include "engine/core/Math.h"

namespace engine {

struct UiRect {
    Vector2 Min{0.f};
    Vector2 Max{0.f};

    float Width() const { return Max.x - Min.x; }
    float Height() const { return Max.y - Min.y; }
    Vector2 Size() const { return Max - Min; }
    Vector2 Center() const { return (Min + Max) * 0.5f; }
    // Edges count as inside, so neighbouring rectangles leave no gap between them.
    bool Contains(Vector2 point) const {
        return point.x >= Min.x && point.x <= Max.x && point.y >= Min.y && point.y <= Max.y;
    }

    bool operator==(const UiRect&) const = default;
};

} // namespace engine
