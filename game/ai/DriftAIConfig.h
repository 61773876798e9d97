#pragma once
// The drift driver's obstacle ray.
#include "engine/data/LoadCheck.h"

namespace game {

struct DriftAIConfig {
    float ObstacleHitDistance = 15; // m, length of the obstacle ray
    float HitPointHeight = 0.5f;    // m above the car's origin
    float HitDellayTime = 0.5f;     // s between obstacle casts

    // Values that cannot drive (a look angle or ray of 0, a negative speed or time) give one
    // error line and a safe value.
    void CheckLoaded(engine::LoadCheck& check);

    template <class B>
    static void Reflect(B& type) {
        type.Field("ObstacleHitDistance", &DriftAIConfig::ObstacleHitDistance);
        type.Field("HitPointHeight", &DriftAIConfig::HitPointHeight);
        type.Field("HitDellayTime", &DriftAIConfig::HitDellayTime);
    }
};

} // namespace game
