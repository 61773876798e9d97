#pragma once
// Axis-aligned box given by its two corners. An empty box (nothing encapsulated yet) has
// Min above Max; growing it by a point makes it that point.
#include <limits>

#include <glm/mat4x4.hpp>

#include "engine/core/Math.h"

namespace engine {

struct Bounds {
    Vector3 Min{std::numeric_limits<float>::max()};
    Vector3 Max{std::numeric_limits<float>::lowest()};

    // The box with this centre and full size.
    static Bounds FromCenterSize(const Vector3& center, const Vector3& size) {
        return Bounds{center - size * 0.5f, center + size * 0.5f};
    }

    // True until a point has been encapsulated.
    bool IsEmpty() const { return Min.x > Max.x || Min.y > Max.y || Min.z > Max.z; }
    // Centre and full size; both zero for an empty box.
    Vector3 Center() const { return IsEmpty() ? Vector3(0) : (Min + Max) * 0.5f; }
    Vector3 Size() const { return IsEmpty() ? Vector3(0) : Max - Min; }
    Vector3 Extents() const { return Size() * 0.5f; }

    // Grows the box so that it holds `point`.
    void Encapsulate(const Vector3& point) {
        Min = glm::min(Min, point);
        Max = glm::max(Max, point);
    }
    // Grows the box so that it holds `other` (nothing for an empty one).
    void Encapsulate(const Bounds& other) {
        if (other.IsEmpty()) return;
        Encapsulate(other.Min);
        Encapsulate(other.Max);
    }
    // Grows every side by `amount` (m).
    void Expand(float amount) {
        if (IsEmpty()) return;
        Min -= Vector3(amount);
        Max += Vector3(amount);
    }
    // True when `point` lies inside or on the box.
    bool Contains(const Vector3& point) const {
        return glm::all(glm::greaterThanEqual(point, Min)) && glm::all(glm::lessThanEqual(point, Max));
    }
    // True when the boxes overlap or touch; false when either is empty.
    bool Intersects(const Bounds& other) const {
        if (IsEmpty() || other.IsEmpty()) return false;
        return glm::all(glm::lessThanEqual(Min, other.Max)) && glm::all(glm::lessThanEqual(other.Min, Max));
    }
    // The smallest axis-aligned box around this box moved by `matrix` (an affine transform);
    // empty stays empty.
    Bounds Transformed(const glm::mat4& matrix) const {
        if (IsEmpty()) return *this;
        const Vector3 center = Vector3(matrix * glm::vec4(Center(), 1.f));
        const Vector3 half = Extents();
        // Each world half-extent is the sum of the absolute rotated local half-extents.
        const Vector3 extent = glm::abs(Vector3(matrix[0])) * half.x + glm::abs(Vector3(matrix[1])) * half.y +
                               glm::abs(Vector3(matrix[2])) * half.z;
        return Bounds{center - extent, center + extent};
    }
};

} // namespace engine
