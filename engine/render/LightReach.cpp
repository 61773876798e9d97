/*
 * Works out where a local light can add light, first as world boxes and then as pixels. Of turns a
 * light into one box around its range sphere or, for a usable spot cone, into slices along the
 * axis. ScreenRect projects a box through the view, cuts it at the camera plane and returns the
 * pixel rectangle inside the viewport. Both err on the large side, because a box or rectangle that
 * is too small would cut off visible light.
 */
#include "engine/render/LightReachInternal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// Clip-space w below which a point counts as at or behind the camera.
constexpr float MinW = 1e-3f;

// Box of a disc: centre, unit normal `axis`, radius.
void EncapsulateDisc(Bounds& box, const Vector3& center, const Vector3& axis, float radius) {
    // Along a world axis a disc reaches radius * sqrt(1 - n * n), n being the normal's part on
    // that axis: radius 2 facing +Z gives (2, 2, 0). The max keeps rounding in the normal from
    // putting a negative number under the root.
    const Vector3 extent = radius * glm::sqrt(glm::max(Vector3(1.f) - axis * axis, Vector3(0.f)));
    box.Encapsulate(center - extent);
    box.Encapsulate(center + extent);
}
} // namespace

LightPieces LightReach::Of(const LightData& light) {
    LightPieces pieces;
    const float range = std::max(light.Range, 0.f);
    const Bounds sphere{light.Position - Vector3(range), light.Position + Vector3(range)};
    const float cosine = std::min(light.SpotCosOuter, 1.f);
    // A half angle of 90 degrees or more has no usable tangent and a zero direction cannot be
    // normalised, so both take the whole sphere. Writing !(cosine > 0) also catches NaN.
    if (light.Type != LightType::Spot || !(cosine > 0.f) || glm::dot(light.Direction, light.Direction) <= 0.f) {
        pieces.Boxes[0] = sphere;
        pieces.Count = 1;
        return pieces;
    }
    const Vector3 axis = glm::normalize(light.Direction);
    const float tangent = std::sqrt(std::max(1.f - cosine * cosine, 0.f)) / cosine;
    for (int k = 0; k < LightPieces::Max; ++k) {
        // With range 10 and cosine 0.8 the tangent is 0.75. The last slice runs from 7.5 to 10,
        // where the cone is up to 7.5 wide but the sphere only 6.61 at the near end, so 6.61 is
        // the radius used.
        const float from = range * static_cast<float>(k) / LightPieces::Max;
        const float to = range * static_cast<float>(k + 1) / LightPieces::Max;
        // Lit points between these distances along the axis lie within the cone and the sphere;
        // the light pass draws each slice's points only, so overlapping rectangles add nothing twice.
        const float radius = std::min(to * tangent, std::sqrt(std::max(range * range - from * from, 0.f)));
        Bounds slice{light.Position + axis * from, light.Position + axis * from};
        EncapsulateDisc(slice, light.Position + axis * from, axis, radius);
        EncapsulateDisc(slice, light.Position + axis * to, axis, radius);
        pieces.Boxes[k] = Bounds{glm::max(slice.Min, sphere.Min), glm::min(slice.Max, sphere.Max)};
    }
    pieces.Count = LightPieces::Max;
    return pieces;
}

glm::ivec4 LightReach::ScreenRect(const Bounds& box, const glm::mat4& viewProjection, const glm::ivec4& viewport) {
    if (box.IsEmpty()) return glm::ivec4(0);
    glm::vec4 corners[8];
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner((i & 1) ? box.Max.x : box.Min.x, (i & 2) ? box.Max.y : box.Min.y,
                             (i & 4) ? box.Max.z : box.Min.z);
        corners[i] = viewProjection * glm::vec4(corner, 1.f);
    }
    glm::vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    // Callers pass points with w of about MinW or more; dividing by a zero or negative w would
    // blow up or mirror the point.
    auto include = [&](const glm::vec4& clip) {
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        low = glm::min(low, ndc);
        high = glm::max(high, ndc);
    };
    bool any = false;
    for (int i = 0; i < 8; ++i) {
        if (corners[i].w >= MinW) {
            include(corners[i]);
            any = true;
        }
        // Where the box's edges from this corner cross the camera plane.
        for (int axis = 1; axis < 8; axis <<= 1) {
            // Starting just from the corner whose bit is clear visits each of the twelve edges
            // once.
            if ((i & axis) != 0) continue;
            const glm::vec4& a = corners[i];
            const glm::vec4& b = corners[i | axis];
            if ((a.w < MinW) == (b.w < MinW)) continue;
            include(a + (b - a) * ((MinW - a.w) / (b.w - a.w)));
            any = true;
        }
    }
    if (!any) return glm::ivec4(0);
    const auto toPixel = [](float ndc, int origin, int size) {
        return static_cast<float>(origin) + (std::clamp(ndc, -1.f, 1.f) * 0.5f + 0.5f) * static_cast<float>(size);
    };
    // Rounding outwards keeps partly covered pixels: -0.5 to 0.5 across 800 pixels gives 200 to
    // 600. A box wholly off one side clamps to a single edge and ends as an empty rectangle.
    const int x0 = static_cast<int>(std::floor(toPixel(low.x, viewport.x, viewport.z)));
    const int y0 = static_cast<int>(std::floor(toPixel(low.y, viewport.y, viewport.w)));
    const int x1 = static_cast<int>(std::ceil(toPixel(high.x, viewport.x, viewport.z)));
    const int y1 = static_cast<int>(std::ceil(toPixel(high.y, viewport.y, viewport.w)));
    if (x0 >= x1 || y0 >= y1) return glm::ivec4(0);
    return glm::ivec4(x0, y0, x1, y1);
}

} // namespace engine
