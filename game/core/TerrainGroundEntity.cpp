/*
 * Turns a world position into a surface record through a grid of dominant texture layers.
 * CacheDominantTextures fills the grid and its cell sizes from the painted weights; OnCreate
 * prepares the layer dictionary and the terrain's origin, which GetGroundConfig needs to pick a
 * cell and translate its layer. Baking and reading share the index z + width * x, so a change to
 * one must be made in the other.
 */
#include "game/core/TerrainGroundEntity.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/core/GroundDetection.h"

namespace game {

void TerrainGroundEntity::OnCreate() {
    GroundConfigsDictionary.clear();
    for (const TerrainGroundConfig& config : GroundConfigs) {
        if (!GroundConfigsDictionary.emplace(config.TextureIndex, config.GroundType).second) {
            engine::Log::Error("[TerrainGroundDetection.GroundConfigs] The value [" + std::to_string(config.TextureIndex) +
                               "] is already in the dictionary");
        }
    }
    Terrain = GetComponent<engine::TerrainCollider>();
    // Read once: lookups keep using this origin if the terrain moves later.
    TerrainPos = GetTransform().Position();
}

// The terrain's own resolution comes first; otherwise the side is the root of the cell count, so
// 262144 cells give 512.
int TerrainGroundEntity::BakedWidth() const {
    if (const engine::TerrainCollider* terrain = Terrain.Get(); terrain && terrain->AlphamapResolution() > 0) {
        return terrain->AlphamapResolution();
    }
    // Without the terrain the baked grid is still square.
    return static_cast<int>(std::lround(std::sqrt(static_cast<double>(DominateTextures.size()))));
}

const GroundConfig& TerrainGroundEntity::GetGroundConfig(const engine::Vector3& position) {
    const int width = BakedWidth();
    // Also keeps the divisions below from a zero cell size.
    if (DominateTextures.empty() || width <= 0 || StepX <= 0 || StepZ <= 0) {
        return GroundDetection::GetGroundConfig(DefaultType);
    }
    const int height = static_cast<int>(DominateTextures.size()) / width;
    // Truncation toward zero as baked; points beyond the grid take the nearest cell.
    const int x = std::clamp(static_cast<int>((position.x - TerrainPos.x) / StepX), 0, width - 1);
    const int z = std::clamp(static_cast<int>((position.z - TerrainPos.z) / StepZ), 0, height - 1);
    // With width 4 and steps of 2 m, a point 5 m along x and 3.9 m along z is cell (2, 1), index 1
    // + 4 * 2 = 9.
    const std::size_t index = static_cast<std::size_t>(z) + static_cast<std::size_t>(width) * static_cast<std::size_t>(x);
    // Clamping alone does not bound the index when the array is not width squared: 12 cells at
    // width 4 give height 3, yet x = 3 starts at index 12.
    if (index >= DominateTextures.size()) return GroundDetection::GetGroundConfig(DefaultType);
    const auto found = GroundConfigsDictionary.find(DominateTextures[index]);
    return GroundDetection::GetGroundConfig(found != GroundConfigsDictionary.end() ? found->second : DefaultType);
}

void TerrainGroundEntity::CacheDominantTextures() {
    // Looked up here rather than taken from Terrain, so the bake does not depend on OnCreate
    // having run.
    const engine::TerrainCollider* terrain = GetComponent<engine::TerrainCollider>();
    // A failed bake returns before any baked field is touched, so earlier values remain.
    if (terrain == nullptr || terrain->AlphamapResolution() <= 0 || terrain->LayerCount() <= 0) {
        engine::Log::Error("[" + GetObject().Name + "] TerrainGroundEntity has no painted terrain to bake");
        return;
    }
    const int width = terrain->AlphamapResolution();
    StepX = terrain->Size().x / static_cast<float>(width);
    // The weight grid is square, so width divides both sides; a terrain that is not square gets
    // different steps.
    StepZ = terrain->Size().z / static_cast<float>(width);
    DominateTextures.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(width), 0);
    for (int x = 0; x < width; ++x) {
        for (int z = 0; z < width; ++z) {
            const auto weights = terrain->Weights(x, z);
            float strongest = 0;
            std::uint8_t layer = 0;
            for (std::size_t i = 0; i < weights.size(); ++i) {
                // Strictly greater, so a tie stays with the lower layer: weights 0.4, 0.4, 0.2
                // give layer 0.
                if (weights[i] > strongest) {
                    strongest = weights[i];
                    layer = static_cast<std::uint8_t>(i);
                }
            }
            DominateTextures[static_cast<std::size_t>(z) + static_cast<std::size_t>(width) * static_cast<std::size_t>(x)] = layer;
        }
    }
    engine::Log::Info("Dominant textures cached");
}

} // namespace game
