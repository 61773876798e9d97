#pragma once
// Marks a whole object as one surface.
#include "game/core/IGroundEntity.h"

namespace game {

class ObjectGroundEntity : public IGroundEntity {
public:
    game::GroundType GroundType = game::GroundType::Default;

    // The scene's record of GroundType; the position does not matter.
    const GroundConfig& GetGroundConfig(const engine::Vector3& position) override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("GroundType", &ObjectGroundEntity::GroundType);
    }
};

} // namespace game
