/*
 * Gives one surface type for any point, resolved through GroundDetection at each call.
 */
#include "game/core/ObjectGroundEntity.h"

#include "game/core/GroundDetection.h"

namespace game {

const GroundConfig& ObjectGroundEntity::GetGroundConfig(const engine::Vector3&) {
    return GroundDetection::GetGroundConfig(GroundType);
}

} // namespace game
