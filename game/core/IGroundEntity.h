#pragma once
// A surface marker on a ground object: answers which surface record applies at a point.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/core/GroundConfig.h"

namespace game {

class IGroundEntity : public engine::Component {
public:
    // The record for a world-space point on this object's surface.
    virtual const GroundConfig& GetGroundConfig(const engine::Vector3& position) = 0;
};

} // namespace game
