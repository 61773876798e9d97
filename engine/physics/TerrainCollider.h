#pragma once
// A heightfield over a rectangle whose corner is the object's world position: Resolution x
// Resolution height samples spread evenly over Size.x (along +X) by Size.z (along +Z),
// each a height in metres above the corner. Also holds the painted texture layers: a square
// grid of AlphamapResolution x AlphamapResolution cells over the same rectangle, each with
// LayerCount weights, which the ground-detection code reads by cell.
//
// Heights[z * Resolution + x]; Weights[(z * AlphamapResolution + x) * LayerCount + layer].
// Limitations: always static (even under a rigid body); the object's rotation and scale are
// ignored.
#include <span>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class TerrainCollider : public Collider {
public:
    ShapeKind Kind() const override { return ShapeKind::Terrain; }

    int Resolution() const { return _Resolution; }
    const Vector3& Size() const { return _Size; } // m; y is informational
    const std::vector<float>& Heights() const { return _Heights; }
    // Replaces the heightfield and rebuilds the shape. A height list of the wrong length is
    // refused with an error line; resolutions below 2 are raised to 2.
    void SetHeights(int resolution, const Vector3& size, std::vector<float> heights);
    // Height of the collider's surface above `worldPoint` (each cell is two triangles split
    // along the diagonal from (x + 1, z) to (x, z + 1); clamped to the rectangle), world metres.
    float SampleHeight(const Vector3& worldPoint) const;

    int AlphamapResolution() const { return _AlphamapResolution; }
    int LayerCount() const { return _LayerCount; }
    // Replaces the painted weights; a list of the wrong length is refused with an error line.
    void SetWeights(int alphamapResolution, int layerCount, std::vector<float> weights);
    // The LayerCount weights of cell (x, z), clamped into the grid; empty without weights.
    std::span<const float> Weights(int x, int z) const;
    // The layer with the largest weight in cell (x, z) (the first on ties); 0 without weights.
    int DominantLayer(int x, int z) const;
    // Size of one alphamap cell along X and Z (m).
    Vector2 CellSize() const;
    struct Cell {
        int X = 0;
        int Z = 0;
        bool Inside = false; // false when the point lies outside the rectangle (the cell is clamped)
    };
    // The alphamap cell under `worldPoint`.
    Cell WorldToCell(const Vector3& worldPoint) const;

    void OnEnable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        Collider::Reflect(type);
        type.Field("Resolution", &TerrainCollider::_Resolution);
        type.Field("Size", &TerrainCollider::_Size);
        type.Field("Heights", &TerrainCollider::_Heights);
        type.Field("AlphamapResolution", &TerrainCollider::_AlphamapResolution);
        type.Field("LayerCount", &TerrainCollider::_LayerCount);
        type.Field("Weights", &TerrainCollider::_Weights);
    }

private:
    // Makes loaded data consistent (counts, sizes), logging what had to be fixed.
    void Validate();

    int _Resolution = 2;
    Vector3 _Size{10.f, 1.f, 10.f};
    std::vector<float> _Heights = std::vector<float>(4, 0.f);
    int _AlphamapResolution = 0;
    int _LayerCount = 0;
    std::vector<float> _Weights;
};

} // namespace engine
