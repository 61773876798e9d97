#pragma once
// Makes a mesh's coarser levels (engine::MeshLod) with meshoptimizer, for the build's and the
// importer's meshes alike. Every level indexes the mesh's own vertices, so a dent, which moves
// vertices, shows in every level at once, and the level costs only its index buffer. Each
// sub-mesh is simplified on its own with its open borders locked, so panels that meet at a
// seam, and sub-meshes that meet inside one mesh, never open a gap between them.
#include "engine/render/Mesh.h"

namespace meshlod {

struct LodConfig {
    // The share of the full mesh's triangles each level aims at, coarser and coarser.
    float Shares[2] = {0.3f, 0.1f};
    // The most a level may stray from the full surface, as a share of the mesh's largest side:
    // a level that cannot reach its share within this keeps what it reached.
    float MaxRelativeError = 0.05f;
    // A level is kept only when it has at most this share of the triangles of the one before.
    float MinSaving = 0.75f;
    // Meshes with fewer triangles than this get no levels: a draw of them costs the same.
    std::size_t MinTriangles = 64;
};

// Replaces the mesh's levels with new ones made from its triangles; gives how many it made.
int AddLevels(engine::Mesh& mesh, const LodConfig& config = {});

} // namespace meshlod
