#pragma once
// The pursuit driver's sight: what blocks it, how far it reaches, how often it looks.
#include "engine/core/LayerMask.h"

namespace game {

struct PursuitAIConfig {
    // Layers 0, 8, 10, 11, 12, 13, 15 and 17 block the line of sight.
    engine::LayerMask ObstacleHitMask{179457u};
    float HitPointHeight = 0.5f;              // m added to the sight ray's origin
    float VisibilityArea = 150;               // m, length of the sight ray
    float VisibilityAreaIgnoreObstacle = 30;  // m: nearer than this the target counts as seen through anything
    float HitDellayTime = 5;                  // s between sight casts

    template <class B>
    static void Reflect(B& type) {
        type.Field("ObstacleHitMask", &PursuitAIConfig::ObstacleHitMask);
        type.Field("HitPointHeight", &PursuitAIConfig::HitPointHeight);
        type.Field("VisibilityArea", &PursuitAIConfig::VisibilityArea);
        type.Field("VisibilityAreaIgnoreObstacle", &PursuitAIConfig::VisibilityAreaIgnoreObstacle);
        type.Field("HitDellayTime", &PursuitAIConfig::HitDellayTime);
    }
};

} // namespace game
