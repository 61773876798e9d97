#include "engine/render/LevelOfDetail.h"

#include <algorithm>
#include <cmath>

namespace engine {

float LevelOfDetail::PixelsPerMetre(const glm::mat4& projection, int viewportHeight, float distance) {
    // Clip-space y per metre, times half the viewport: projection[1][1] is 1 / tan(fov / 2)
    // for a perspective view (then divided by the depth) and 2 / height for an orthographic one.
    const float perMetre = std::abs(projection[1][1]) * 0.5f * static_cast<float>(std::max(viewportHeight, 1));
    const bool perspective = projection[2][3] != 0.f;
    return perspective ? perMetre / std::max(distance, 1e-3f) : perMetre;
}

float LevelOfDetail::MaxScale(const glm::mat4& m) {
    const float x = glm::dot(glm::vec3(m[0]), glm::vec3(m[0]));
    const float y = glm::dot(glm::vec3(m[1]), glm::vec3(m[1]));
    const float z = glm::dot(glm::vec3(m[2]), glm::vec3(m[2]));
    return std::sqrt(std::max({x, y, z}));
}

int LevelOfDetail::Pick(const Mesh& mesh, float pixelsPerMetre, float tolerancePixels) {
    if (tolerancePixels <= 0.f) return 0;
    // Errors grow level by level: the first one too coarse ends the search.
    int level = 0;
    for (const MeshLod& lod : mesh.Lods) {
        if (lod.Error * pixelsPerMetre > tolerancePixels) break;
        ++level;
    }
    return level;
}

} // namespace engine
