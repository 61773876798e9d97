#include "game/ai/RaceAIConfig.h"

namespace game {

void RaceAIConfig::CheckLoaded(engine::LoadCheck& check) {
    // Distances to a vehicle ahead are divided by it.
    check.Positive("ObstacleHitDistance", ObstacleHitDistance, 15.f);
    check.NonNegative("ChangeHorizontalOffsetSpeed", ChangeHorizontalOffsetSpeed, 3.f);
    check.NonNegative("MainHitDellayTime", MainHitDellayTime, 0.4f);
    check.NonNegative("AdditionalHitDellayTime", AdditionalHitDellayTime, 0.6f);
}

} // namespace game
