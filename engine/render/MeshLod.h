#pragma once
// One coarser level of detail of a mesh: another set of triangles over the mesh's own
// vertices, drawn instead of the full triangles where the difference is too small to see
// (LevelOfDetail.h). Sharing the vertices keeps a level's cost to its index list and keeps it
// in step with the full mesh's outline; once the game writes the vertices (a dent) the mesh is
// drawn whole (Mesh::LevelsApply). Whoever replaces a mesh's Triangles wholesale clears its
// levels.
#include <cstdint>
#include <vector>

#include "engine/render/SubMesh.h"

namespace engine {

struct MeshLod {
    float Error = 0;                      // m: the farthest the level's surface strays from the full one
    std::vector<std::uint32_t> Triangles; // three indices into the mesh's Vertices per triangle
    std::vector<SubMesh> SubMeshes;       // one per material slot, as the mesh's (into this level's Triangles)

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Error", &MeshLod::Error);
        type.Field("Triangles", &MeshLod::Triangles);
        type.Field("SubMeshes", &MeshLod::SubMeshes);
    }
};

} // namespace engine
