#pragma once
// Which painted texture layer of a terrain is which surface.
#include <cstdint>
#include <string>

#include "game/core/GroundType.h"

namespace game {

struct TerrainGroundConfig {
    std::string Caption;      // editor label
    std::uint8_t TextureIndex = 0;
    game::GroundType GroundType = game::GroundType::Default;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Caption", &TerrainGroundConfig::Caption);
        type.Field("TextureIndex", &TerrainGroundConfig::TextureIndex);
        type.Field("GroundType", &TerrainGroundConfig::GroundType);
    }
};

} // namespace game
