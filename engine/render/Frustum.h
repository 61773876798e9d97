#pragma once
// The six planes of a camera's view volume, for culling. Planes face inwards: a point p is
// inside when dot(Normal, p) + Distance >= 0 for all six.
#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

class Frustum {
public:
    Frustum() = default;
    // From a view-projection matrix whose clip space has z in -w..w (OpenGL style).
    explicit Frustum(const glm::mat4& viewProjection);

    // Conservative: true when the box may be inside (it is never false for a box that is).
    // An empty box is never inside.
    bool Intersects(const Bounds& box) const;
    // True when the sphere may be inside; a radius below 0 counts as 0.
    bool Intersects(const Vector3& center, float radius) const;
    bool Contains(const Vector3& point) const { return Intersects(point, 0.f); }

    // Left, right, bottom, top, near, far: (normal.xyz, distance), normals unit length.
    const std::array<glm::vec4, 6>& Planes() const { return _Planes; }

private:
    std::array<glm::vec4, 6> _Planes{};
};

} // namespace engine
