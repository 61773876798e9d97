/*
 * Pulls six planes out of a view-projection matrix and rejects boxes or spheres that lie wholly
 * behind one of them. Both tests stop at the first such plane. A shape outside but near a corner
 * of the volume may still pass, as no single plane rules it out.
 */
#include "engine/render/Frustum.h"

#include <algorithm>

namespace engine {

Frustum::Frustum(const glm::mat4& m) {
    // Rows of the matrix (glm is column-major, so row i is (m[0][i], m[1][i], m[2][i], m[3][i])).
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // Clip space requires -w <= x, which is dot(row3 + row0, p) >= 0; the other five follow in the
    // same way.
    _Planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (glm::vec4& plane : _Planes) {
        const float length = glm::length(glm::vec3(plane));
        // Unit normals turn the plane sum into a distance in world units, which the sphere test
        // compares with a radius.
        if (length > 0) plane /= length;
    }
}

bool Frustum::Intersects(const Bounds& box) const {
    if (box.IsEmpty()) return false;
    for (const glm::vec4& plane : _Planes) {
        // The corner furthest along the plane's normal decides.
        const Vector3 corner(plane.x >= 0 ? box.Max.x : box.Min.x, plane.y >= 0 ? box.Max.y : box.Min.y,
                             plane.z >= 0 ? box.Max.z : box.Min.z);
        if (plane.x * corner.x + plane.y * corner.y + plane.z * corner.z + plane.w < 0) return false;
    }
    return true;
}

bool Frustum::Intersects(const Vector3& center, float radius) const {
    const float r = std::max(radius, 0.f);
    for (const glm::vec4& plane : _Planes) {
        if (glm::dot(glm::vec3(plane), center) + plane.w < -r) return false;
    }
    return true;
}

} // namespace engine
