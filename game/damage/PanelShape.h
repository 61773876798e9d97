#pragma once
// What the damage controller indexes once per shape of dentable mesh: the triangles of each
// vertex, for redoing normals near a dent only, and a grid of the undamaged vertices, for
// finding the vertices a dent reaches. A shape is its undamaged vertices and its
// triangles; the panels of every vehicle built from one model share one, so a crowd of cars
// holds one index per panel model rather than one per car.
#include <cstdint>
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/MeshTopology.h"
#include "game/damage/VertexGrid.h"

namespace game {

class PanelShape {
public:
    explicit PanelShape(const engine::Mesh& mesh);

    // The shape of `mesh` as it is now: an existing one while any panel of the same vertices
    // and triangles still holds it, else a new one.
    static std::shared_ptr<const PanelShape> Of(const engine::Mesh& mesh);

    std::shared_ptr<const engine::MeshTopology> Topology;
    VertexGrid Grid;

private:
    static std::uint64_t Fingerprint(const engine::Mesh& mesh);
};

} // namespace game
