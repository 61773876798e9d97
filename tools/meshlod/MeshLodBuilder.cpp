#include "tools/meshlod/MeshLodBuilder.h"

#include <algorithm>
#include <vector>

#include <meshoptimizer.h>

namespace meshlod {

int AddLevels(engine::Mesh& mesh, const LodConfig& config) {
    mesh.Lods.clear();
    const std::size_t triangles = mesh.Triangles.size() / 3;
    if (mesh.Vertices.empty() || triangles < config.MinTriangles) return 0;
    const float* positions = &mesh.Vertices[0].x;
    const std::size_t vertexCount = mesh.Vertices.size();
    const std::size_t stride = sizeof(engine::Vector3);
    // meshoptimizer's errors are relative to the mesh's extent; the levels keep metres.
    const float scale = meshopt_simplifyScale(positions, vertexCount, stride);
    const int subMeshes = std::max(mesh.SubMeshCount(), 1);

    std::size_t previous = mesh.Triangles.size();
    for (const float share : config.Shares) {
        engine::MeshLod level;
        float error = 0;
        std::vector<std::uint32_t> out;
        for (int slot = 0; slot < subMeshes; ++slot) {
            const engine::SubMesh range = mesh.GetSubMesh(slot);
            const std::uint32_t* source = mesh.Triangles.data() + range.First;
            const std::size_t target = std::max<std::size_t>(3, static_cast<std::size_t>(range.Count * share) / 3 * 3);
            out.resize(range.Count);
            float reached = 0;
            std::size_t kept = range.Count == 0 ? 0
                                                : meshopt_simplify(out.data(), source, range.Count, positions,
                                                                   vertexCount, stride, target,
                                                                   config.MaxRelativeError,
                                                                   meshopt_SimplifyLockBorder, &reached);
            if (kept < 3) {
                // Nothing left of it would show a hole: the sub-mesh stays whole.
                out.assign(source, source + range.Count);
                kept = range.Count;
                reached = 0;
            }
            out.resize(kept);
            meshopt_optimizeVertexCache(out.data(), out.data(), out.size(), vertexCount);
            error = std::max(error, reached * scale);
            // A mesh without a sub-mesh list is one slot; its levels have no list either.
            if (!mesh.SubMeshes.empty()) {
                level.SubMeshes.push_back({static_cast<std::uint32_t>(level.Triangles.size()),
                                           static_cast<std::uint32_t>(out.size())});
            }
            level.Triangles.insert(level.Triangles.end(), out.begin(), out.end());
        }
        if (static_cast<float>(level.Triangles.size()) > config.MinSaving * static_cast<float>(previous)) break;
        // Errors only grow from level to level, so the renderer may stop at the first too coarse.
        level.Error = std::max(error, mesh.Lods.empty() ? 0.f : mesh.Lods.back().Error);
        previous = level.Triangles.size();
        mesh.Lods.push_back(std::move(level));
    }
    return static_cast<int>(mesh.Lods.size());
}

} // namespace meshlod
