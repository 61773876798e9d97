#pragma once
// Private to the render module: where a point or spot light can add light. The OpenGL back
// end draws each local light as additive passes over the opaque surfaces it reaches, each
// scissored to the screen rectangle of (a piece of the light's reach ∩ the surface's box), so
// a lamp costs about the pixels it can light rather than every pixel of every surface its
// range touches: on software GL a light shaded over the whole image costs as much as a
// third of the image's base pass.
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Bounds.h"
#include "engine/render/RenderView.h"

namespace engine {

// World boxes that together hold everything a light can reach: its range sphere for a point
// light (one box), slices of the cone out to its range (each within the sphere) for a spot;
// piece k of n holds the lit points from k / n to (k + 1) / n of the range along the spot's axis.
struct LightPieces {
    // Pieces a spot's reach is cut into: the cone near its apex is narrow, so four boxes hug
    // it far better than one.
    static constexpr int Max = 4;
    Bounds Boxes[Max];
    int Count = 0; // 1 to Max
};

struct LightReach {
    static LightPieces Of(const LightData& light);
    // The pixels (x0, y0, x1, y1; x1 and y1 excluded) that `box` covers on screen, clipped to
    // `viewport` (x, y, width, height from the bottom left); all zero when it covers none or
    // is empty. The part of the box behind the camera is cut off at the camera plane.
    static glm::ivec4 ScreenRect(const Bounds& box, const glm::mat4& viewProjection, const glm::ivec4& viewport);
};

} // namespace engine
