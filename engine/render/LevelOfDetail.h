#pragma once
// How large a thing looks on screen, and what follows from it: which level of a mesh is drawn
// (the coarsest whose error would show as at most the quality level's LodPixelError pixels),
// and whether a small thing is drawn at all. Pure functions of the view, for the render system
// and its tests.
#include <glm/mat4x4.hpp>

#include "engine/render/Mesh.h"

namespace engine {

class LevelOfDetail {
public:
    // Pixels one metre covers on screen at `distance` m from the eye (across the view's height),
    // for a view of `viewportHeight` pixels through `projection` (perspective or orthographic).
    static float PixelsPerMetre(const glm::mat4& projection, int viewportHeight, float distance);
    // The largest factor the matrix scales a length by (its longest axis).
    static float MaxScale(const glm::mat4& localToWorld);
    // 0 (the full mesh) or 1 + the index into mesh.Lods of the coarsest level whose error,
    // times `pixelsPerMetre` (of the mesh's local metres), is at most `tolerancePixels`; a
    // tolerance of 0 or less always gives the full mesh.
    static int Pick(const Mesh& mesh, float pixelsPerMetre, float tolerancePixels);
    // Whether a thing whose bounds' half diagonal is `radius` m covers fewer than `minPixels`
    // across on screen.
    static bool TooSmall(float radius, float pixelsPerMetre, float minPixels) {
        return 2.f * radius * pixelsPerMetre < minPixels;
    }
};

} // namespace engine
