#pragma once
// Axis-aligned box given by its two corners. An empty box (nothing encapsulated yet) has
// Min above Max; growing it by a point makes it that point.
#include <limits>

#include "engine/core/Math.h"

namespace engine {

struct Bounds {
    Vector3 Min{std::numeric_limits<float>::max()};
    Vector3 Max{std::numeric_limits<float>::lowest()};

    // True until a point has been encapsulated.
    bool IsEmpty() const { return Min.x > Max.x || Min.y > Max.y || Min.z > Max.z; }
    // Centre and full size; both zero for an empty box.
    Vector3 Center() const { return IsEmpty() ? Vector3(0) : (Min + Max) * 0.5f; }
    Vector3 Size() const { return IsEmpty() ? Vector3(0) : Max - Min; }

    // Grows the box so that it holds `point`.
    void Encapsulate(const Vector3& point) {
        Min = glm::min(Min, point);
        Max = glm::max(Max, point);
    }
    // True when `point` lies inside or on the box.
    bool Contains(const Vector3& point) const {
        return glm::all(glm::greaterThanEqual(point, Min)) && glm::all(glm::lessThanEqual(point, Max));
    }
};

} // namespace engine
