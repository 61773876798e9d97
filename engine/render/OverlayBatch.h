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

struct OverlayCommand {
    const Texture* Image = nullptr;
    std::uint32_t FirstIndex = 0;
    std::uint32_t IndexCount = 0;
    OverlayRect Clip; // empty: no clipping
};

class OverlayBatch {
public:
    void Clear();
    // A rectangle with texture coordinates; consecutive quads with the same texture and
    // clip share one command.
    void AddQuad(const Texture* image, OverlayRect rect, OverlayRect uv, Color tint, OverlayRect clip = {});
    // Any triangles (radial fills, rotated needles): `indices` index into `vertices`.
    void AddTriangles(const Texture* image, const OverlayVertex* vertices, std::uint32_t vertexCount,
                      const std::uint32_t* indices, std::uint32_t indexCount, OverlayRect clip = {});

    const std::vector<OverlayVertex>& Vertices() const { return _Vertices; }
    const std::vector<std::uint32_t>& Indices() const { return _Indices; }
    const std::vector<OverlayCommand>& Commands() const { return _Commands; }

private:
    OverlayCommand& CommandFor(const Texture* image, OverlayRect clip);
    std::vector<OverlayVertex> _Vertices;
    std::vector<std::uint32_t> _Indices;
    std::vector<OverlayCommand> _Commands;
};

} // namespace engine
