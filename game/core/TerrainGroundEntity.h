#pragma once
// Marks a terrain whose surface follows its painted texture layers. The strongest layer of
// every cell is baked once, by the content step CacheDominantTextures, so that a wheel's
// question costs one byte read at run time.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/TerrainCollider.h"
#include "game/core/IGroundEntity.h"
#include "game/core/TerrainGroundConfig.h"

namespace game {

class TerrainGroundEntity : public IGroundEntity {
public:
    game::GroundType DefaultType = game::GroundType::Asphalt; // for layers without an entry
    std::vector<TerrainGroundConfig> GroundConfigs;
    std::vector<std::uint8_t> DominateTextures; // baked: layer of cell (x, z) at z + width * x
    float StepX = 0;                            // baked: cell size along x (m)
    float StepZ = 0;                            // baked: cell size along z (m)

    std::map<std::uint8_t, game::GroundType> GroundConfigsDictionary; // built at creation
    engine::Ref<engine::TerrainCollider> Terrain;                     // found at creation
    engine::Vector3 TerrainPos{0.f};                                  // the terrain's corner

    // Builds the layer dictionary (the first entry of a layer wins; a repeat is logged) and
    // finds the terrain on this object.
    void OnCreate() override;
    // The record of the dominant layer's surface in the cell under `position`. A point
    // outside the baked grid takes the nearest cell; with nothing baked, DefaultType's record.
    const GroundConfig& GetGroundConfig(const engine::Vector3& position) override;
    // Content step: bakes DominateTextures, StepX and StepZ from the terrain's painted
    // weights (the first layer with the largest weight; layer 0 for a cell of zeros).
    void CacheDominantTextures();

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("DefaultType", &TerrainGroundEntity::DefaultType);
        type.Field("GroundConfigs", &TerrainGroundEntity::GroundConfigs);
        type.Field("DominateTextures", &TerrainGroundEntity::DominateTextures);
        type.Field("StepX", &TerrainGroundEntity::StepX);
        type.Field("StepZ", &TerrainGroundEntity::StepZ);
    }

private:
    int BakedWidth() const;
};

} // namespace game
