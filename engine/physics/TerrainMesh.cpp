/*
 * Turns the height samples of the TerrainCollider on the same object into a render mesh. Rebuild
 * lays out one vertex per sample, row by row along z, then collects each cell's two triangles in a
 * bucket for its dominant layer, and finally joins the buckets into one index list with a sub-mesh
 * per bucket. The MeshFilter gets a raw pointer to the result, while this component keeps
 * ownership.
 */
#include "engine/physics/TerrainMesh.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/MeshFilter.h"

namespace engine {

void TerrainMesh::OnEnable() { Rebuild(); }

void TerrainMesh::Rebuild() {
    const TerrainCollider* terrain = GetComponent<TerrainCollider>();
    if (terrain == nullptr) return;
    const int resolution = terrain->Resolution();
    const Vector3 size = terrain->Size();
    const std::vector<float>& heights = terrain->Heights();
    // The collider evens out its loaded arrays only when it is enabled, so the count is checked
    // before indexing. On this early return the previously built mesh stays in use.
    if (resolution < 2 || heights.size() != static_cast<std::size_t>(resolution * resolution)) return;

    auto mesh = std::make_unique<Mesh>();
    const float step = 1.f / static_cast<float>(resolution - 1);
    for (int z = 0; z < resolution; ++z) {
        for (int x = 0; x < resolution; ++x) {
            const Vector3 vertex(size.x * x * step, heights[static_cast<std::size_t>(z * resolution + x)], size.z * z * step);
            mesh->Vertices.push_back(vertex);
            // Texture coordinates follow metres rather than grid steps, so the resolution does not
            // change the tiling: with UvTile 8, a vertex at x = 12 gets 1.5.
            mesh->UV.emplace_back(vertex.x / UvTile, vertex.z / UvTile);
        }
    }
    // Cells by painted layer: sub-mesh i holds the cells layer i dominates.
    const int layers = std::max(terrain->LayerCount(), 1);
    std::vector<std::vector<std::uint32_t>> byLayer(static_cast<std::size_t>(layers));
    const int alphamap = terrain->AlphamapResolution();
    const auto index = [resolution](int x, int z) { return static_cast<std::uint32_t>(z * resolution + x); };
    for (int z = 0; z + 1 < resolution; ++z) {
        for (int x = 0; x + 1 < resolution; ++x) {
            int layer = 0;
            if (alphamap > 0) {
                // The cell's centre decides its layer. With resolution 5 and 8 alphamap cells, x =
                // 2 gives 2.5 * 0.25 * 8 = 5.
                const int cellX = std::min(static_cast<int>((x + 0.5f) * step * alphamap), alphamap - 1);
                const int cellZ = std::min(static_cast<int>((z + 0.5f) * step * alphamap), alphamap - 1);
                layer = std::clamp(terrain->DominantLayer(cellX, cellZ), 0, layers - 1);
            }
            std::vector<std::uint32_t>& triangles = byLayer[static_cast<std::size_t>(layer)];
            // Faces up (clockwise seen from above), split like the collider's cell.
            triangles.insert(triangles.end(), {index(x, z), index(x, z + 1), index(x + 1, z)});
            triangles.insert(triangles.end(), {index(x + 1, z), index(x, z + 1), index(x + 1, z + 1)});
        }
    }
    // A layer that dominates no cell still adds a sub-mesh with 0 indices; skipping it would shift
    // the later layers to the wrong material slots.
    for (const std::vector<std::uint32_t>& triangles : byLayer) {
        const auto first = static_cast<std::uint32_t>(mesh->Triangles.size());
        mesh->Triangles.insert(mesh->Triangles.end(), triangles.begin(), triangles.end());
        mesh->SubMeshes.push_back({first, static_cast<std::uint32_t>(triangles.size())});
    }
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    mesh->MarkChanged();

    MeshFilter* filter = GetComponent<MeshFilter>();
    if (filter == nullptr) filter = &GetObject().AddComponent<MeshFilter>();
    filter->SharedMesh = mesh.get();
    _Mesh = std::move(mesh); // the filter now points at the new mesh; the old one may go
}

} // namespace engine
