#include "game/ai/DriftAIConfig.h"

namespace game {

void DriftAIConfig::CheckLoaded(engine::LoadCheck& check) {
    // The distance to a vehicle ahead is divided by it.
    check.Positive("ObstacleHitDistance", ObstacleHitDistance, 15.f);
    check.NonNegative("HitDellayTime", HitDellayTime, 0.5f);
}

} // namespace game
