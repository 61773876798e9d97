#pragma once
// Screen-space triangles drawn over the 3D view, in pixels with the origin at the bottom
// left and y up. The UI toolkit (and the simulated ads) fill it every frame in the
// renderer's overlay event; the renderer draws the commands in order, each with its texture
// (null: plain colour) and an optional clip rectangle. Appending does not allocate once the
// buffers have grown to a frame's size.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

struct OverlayVertex {
    Vector2 Position; // pixels
    Vector2 UV;       // 0..1, (0, 0) at the texture's bottom left
    Color Tint;
};

struct OverlayRect {
    Vector2 Min{0.f};
    Vector2 Max{0.f};
    bool IsEmpty() const { return Max.x <= Min.x || Max.y <= Min.y; }
};

// How a command's texture alpha becomes coverage. Off: alpha is coverage. On: alpha is a
// signed distance field (a Font atlas) with its edge at 128 / 255, falling to 0 over Spread
// texels outside, turned into coverage over one screen pixel whatever the scale; Dilate (in
// alpha units) moves the edge outwards (outlines), Soften widens it to at least that many
// alpha units (soft shadows).
struct OverlayDistanceField {
    bool Enabled = false;
    float Spread = 1;
    float Dilate = 0;
    float Soften = 0;
    bool operator==(const OverlayDistanceField&) const = default;
};

struct OverlayCommand {
    const Texture* Image = nullptr;
    std::uint32_t FirstIndex = 0;
    std::uint32_t IndexCount = 0;
    OverlayRect Clip; // empty: no clipping
    OverlayDistanceField DistanceField;
};

class OverlayBatch {
public:
    void Clear();
    // A rectangle with texture coordinates; consecutive quads with the same texture, clip and
    // distance field share one command.
    void AddQuad(const Texture* image, OverlayRect rect, OverlayRect uv, Color tint, OverlayRect clip = {});
    // Any triangles (radial fills, rotated needles): `indices` index into `vertices`.
    void AddTriangles(const Texture* image, const OverlayVertex* vertices, std::uint32_t vertexCount,
                      const std::uint32_t* indices, std::uint32_t indexCount, OverlayRect clip = {},
                      const OverlayDistanceField& distanceField = {});

    const std::vector<OverlayVertex>& Vertices() const { return _Vertices; }
    const std::vector<std::uint32_t>& Indices() const { return _Indices; }
    const std::vector<OverlayCommand>& Commands() const { return _Commands; }

private:
    OverlayCommand& CommandFor(const Texture* image, OverlayRect clip, const OverlayDistanceField& distanceField);
    std::vector<OverlayVertex> _Vertices;
    std::vector<std::uint32_t> _Indices;
    std::vector<OverlayCommand> _Commands;
};

} // namespace engine
