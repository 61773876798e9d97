/*
 * Collects triangles into shared vertex and index lists, split into commands that each cover one
 * contiguous run of indices. AddQuad() goes through AddTriangles(), which picks the command before
 * appending.
 */
#include "engine/render/OverlayBatch.h"

namespace engine {

void OverlayBatch::Clear() {
    _Vertices.clear();
    _Indices.clear();
    _Commands.clear();
}

OverlayCommand& OverlayBatch::CommandFor(const Texture* image, OverlayRect clip,
                                         const OverlayDistanceField& distanceField) {
    if (!_Commands.empty()) {
        OverlayCommand& last = _Commands.back();
        // Only the last command may be extended: joining an earlier one would break its index run
        // and the drawing order.
        if (last.Image == image && last.Clip.Min == clip.Min && last.Clip.Max == clip.Max &&
            last.DistanceField == distanceField)
            return last;
    }
    _Commands.push_back({image, static_cast<std::uint32_t>(_Indices.size()), 0, clip, distanceField});
    return _Commands.back();
}

void OverlayBatch::AddQuad(const Texture* image, OverlayRect rect, OverlayRect uv, Color tint, OverlayRect clip) {
    const OverlayVertex corners[4] = {
        {rect.Min, uv.Min, tint},
        {{rect.Max.x, rect.Min.y}, {uv.Max.x, uv.Min.y}, tint},
        {rect.Max, uv.Max, tint},
        {{rect.Min.x, rect.Max.y}, {uv.Min.x, uv.Max.y}, tint},
    };
    const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    AddTriangles(image, corners, 4, indices, 6, clip);
}

void OverlayBatch::AddTriangles(const Texture* image, const OverlayVertex* vertices, std::uint32_t vertexCount,
                                const std::uint32_t* indices, std::uint32_t indexCount, OverlayRect clip,
                                const OverlayDistanceField& distanceField) {
    // Must precede the index appends, since a new command starts at the current end of _Indices.
    // The reference stays valid because _Commands does not grow below.
    OverlayCommand& command = CommandFor(image, clip, distanceField);
    const auto base = static_cast<std::uint32_t>(_Vertices.size());
    _Vertices.insert(_Vertices.end(), vertices, vertices + vertexCount);
    // Indices are shifted to the batch's numbering: a second quad has base 4 and adds 4, 5, 6, 4,
    // 6, 7.
    for (std::uint32_t i = 0; i < indexCount; ++i) _Indices.push_back(base + indices[i]);
    command.IndexCount += indexCount;
}

} // namespace engine
