/*
 * Stores a height grid and a grid of layer weights over one rectangle and answers point and cell
 * queries on both. The setters refuse arrays whose length does not match the given counts, and
 * OnEnable runs Validate before the base class, so values written straight into the fields end up
 * with matching lengths too. The lookups index without bounds checks on the arrays and rely on
 * that match. New heights call ShapeChanged(); new weights do not, since they leave the surface as
 * it is.
 */
#include "engine/physics/TerrainCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
constexpr int MinimumResolution = 2;
}

void TerrainCollider::SetHeights(int resolution, const Vector3& size, std::vector<float> heights) {
    // Raised before the length check, so a resolution of 1 with a single height is refused: the
    // grid has become 2 x 2 and needs 4.
    resolution = std::max(resolution, MinimumResolution);
    if (heights.size() != static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution)) {
        Log::Error("TerrainCollider '" + GetObject().Name + "': " + std::to_string(heights.size()) +
                   " heights do not fill a " + std::to_string(resolution) + " x " + std::to_string(resolution) +
                   " grid; the heights are unchanged");
        return;
    }
    _Resolution = resolution;
    // The queries treat an extent that is not above 0 as having no width, so a negative sign is
    // dropped here.
    _Size = glm::abs(size);
    _Heights = std::move(heights);
    ShapeChanged();
}

float TerrainCollider::SampleHeight(const Vector3& worldPoint) const {
    const Vector3 corner = GetTransform().Position();
    const float cellsX = static_cast<float>(_Resolution - 1);
    const float cellsZ = static_cast<float>(_Resolution - 1);
    // An extent of 0 yields 0 instead of a division by zero. With Resolution 5, Size.x 10 and a
    // point 4 m from the corner, u is 0.4 * 4 = 1.6, which is cell 1 with fx 0.6.
    const float u = _Size.x > 0 ? std::clamp((worldPoint.x - corner.x) / _Size.x, 0.f, 1.f) * cellsX : 0.f;
    const float v = _Size.z > 0 ? std::clamp((worldPoint.z - corner.z) / _Size.z, 0.f, 1.f) * cellsZ : 0.f;
    // On the far edge u equals Resolution - 1, where no cell starts. The last cell is used with fx
    // = 1 instead, which keeps x0 + 1 inside the grid.
    const int x0 = std::min(static_cast<int>(u), _Resolution - 2);
    const int z0 = std::min(static_cast<int>(v), _Resolution - 2);
    const float fx = u - static_cast<float>(x0);
    const float fz = v - static_cast<float>(z0);
    auto at = [&](int x, int z) { return _Heights[static_cast<std::size_t>(z * _Resolution + x)]; };
    // The collider splits each cell along the diagonal from (x + 1, z) to (x, z + 1).
    if (fx + fz <= 1.f) {
        const float base = at(x0, z0);
        return corner.y + base + (at(x0 + 1, z0) - base) * fx + (at(x0, z0 + 1) - base) * fz;
    }
    // The far triangle is measured back from its own corner. On the diagonal both formulas agree,
    // so the surface has no step there: fx 0.25 and fz 0.75 give 0.25 of the (x0 + 1, z0) height
    // plus 0.75 of the (x0, z0 + 1) height either way.
    const float base = at(x0 + 1, z0 + 1);
    return corner.y + base + (at(x0, z0 + 1) - base) * (1.f - fx) + (at(x0 + 1, z0) - base) * (1.f - fz);
}

void TerrainCollider::SetWeights(int alphamapResolution, int layerCount, std::vector<float> weights) {
    alphamapResolution = std::max(alphamapResolution, 0);
    layerCount = std::max(layerCount, 0);
    const std::size_t expected = static_cast<std::size_t>(alphamapResolution) *
                                 static_cast<std::size_t>(alphamapResolution) * static_cast<std::size_t>(layerCount);
    // With either count at 0 the expected length is 0, so passing an empty list is how the weights
    // are cleared.
    if (weights.size() != expected) {
        Log::Error("TerrainCollider '" + GetObject().Name + "': " + std::to_string(weights.size()) +
                   " weights do not fill " + std::to_string(alphamapResolution) + " x " +
                   std::to_string(alphamapResolution) + " cells of " + std::to_string(layerCount) +
                   " layers; the weights are unchanged");
        return;
    }
    _AlphamapResolution = alphamapResolution;
    _LayerCount = layerCount;
    _Weights = std::move(weights);
}

// The span points straight into _Weights, so it must not be kept across a SetWeights call, which
// replaces that storage.
std::span<const float> TerrainCollider::Weights(int x, int z) const {
    if (_AlphamapResolution <= 0 || _LayerCount <= 0) return {};
    x = std::clamp(x, 0, _AlphamapResolution - 1);
    z = std::clamp(z, 0, _AlphamapResolution - 1);
    // With 4 x 4 cells and 3 layers, cell (1, 2) starts at (2 * 4 + 1) * 3 = 27.
    const std::size_t start = static_cast<std::size_t>(z * _AlphamapResolution + x) * static_cast<std::size_t>(_LayerCount);
    return std::span<const float>(_Weights).subspan(start, static_cast<std::size_t>(_LayerCount));
}

int TerrainCollider::DominantLayer(int x, int z) const {
    const std::span<const float> weights = Weights(x, z);
    if (weights.empty()) return 0;
    return static_cast<int>(std::max_element(weights.begin(), weights.end()) - weights.begin());
}

Vector2 TerrainCollider::CellSize() const {
    if (_AlphamapResolution <= 0) return Vector2(0.f);
    return Vector2(_Size.x, _Size.z) / static_cast<float>(_AlphamapResolution);
}

TerrainCollider::Cell TerrainCollider::WorldToCell(const Vector3& worldPoint) const {
    Cell cell;
    if (_AlphamapResolution <= 0 || _Size.x <= 0 || _Size.z <= 0) return cell;
    const Vector3 corner = GetTransform().Position();
    const float u = (worldPoint.x - corner.x) / _Size.x;
    const float v = (worldPoint.z - corner.z) / _Size.z;
    // Decided before the clamping below, which would hide that the point was outside. Points
    // exactly on an edge count as inside.
    cell.Inside = u >= 0 && u <= 1 && v >= 0 && v <= 1;
    const int last = _AlphamapResolution - 1;
    // With 8 cells, u = 1 floors to 8, one past the end, and the clamp brings it back to 7.
    cell.X = std::clamp(static_cast<int>(std::floor(u * static_cast<float>(_AlphamapResolution))), 0, last);
    cell.Z = std::clamp(static_cast<int>(std::floor(v * static_cast<float>(_AlphamapResolution))), 0, last);
    return cell;
}

// The resolution is repaired first because the expected height count derives from it: Resolution 0
// with no heights becomes 2 with four zero samples.
void TerrainCollider::Validate() {
    const std::string where = "TerrainCollider '" + GetObject().Name + "': ";
    if (_Resolution < MinimumResolution) {
        Log::Error(where + "Resolution " + std::to_string(_Resolution) + " is below 2; using 2");
        _Resolution = MinimumResolution;
    }
    const std::size_t cells = static_cast<std::size_t>(_Resolution) * static_cast<std::size_t>(_Resolution);
    if (_Heights.size() != cells) {
        Log::Error(where + "Heights: " + std::to_string(_Heights.size()) + " values for " + std::to_string(cells) +
                   " samples; missing ones are 0, extra ones dropped");
        _Heights.resize(cells, 0.f);
    }
    _Size = glm::abs(_Size);
    _AlphamapResolution = std::max(_AlphamapResolution, 0);
    _LayerCount = std::max(_LayerCount, 0);
    const std::size_t weights = static_cast<std::size_t>(_AlphamapResolution) *
                                static_cast<std::size_t>(_AlphamapResolution) * static_cast<std::size_t>(_LayerCount);
    if (_Weights.size() != weights) {
        Log::Error(where + "Weights: " + std::to_string(_Weights.size()) + " values for " + std::to_string(weights) +
                   "; missing ones are 0, extra ones dropped");
        _Weights.resize(weights, 0.f);
    }
}

void TerrainCollider::OnEnable() {
    Validate();
    Collider::OnEnable();
}

} // namespace engine
