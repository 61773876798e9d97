#pragma once
// Draws the TerrainCollider on its object: when enabled it builds a triangle grid over the
// heightfield, with the collider's own split of each cell (along the diagonal from (x + 1, z)
// to (x, z + 1)), into the object's MeshFilter (added when missing). Each cell's triangles go
// into the sub-mesh of the painted layer that dominates the alphamap cell under the cell's
// centre, so the MeshRenderer's material slot i paints layer i (a terrain without weights
// is all layer 0). Rebuild() after changing the heights or weights.
//
// Limitations: like the collider, it ignores the object's rotation and scale (keep both at
// identity); one grid vertex per height sample, so paint finer than the heightfield shows
// in steps of whole cells.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class TerrainMesh : public Component {
public:
    static constexpr float UvTile = 8; // m of terrain per texture repeat

    // The mesh built at the last Rebuild, owned here; null before.
    const Mesh* Built() const { return _Mesh.get(); }
    void Rebuild();

    void OnEnable() override;

    template <class Builder>
    static void Reflect(Builder&) {}

private:
    std::unique_ptr<Mesh> _Mesh;
};

} // namespace engine
