#pragma once
// The race driver's own settings: how it treats a vehicle ahead and its obstacle rays.
#include "engine/data/LoadCheck.h"

namespace game {

struct RaceAIConfig {
    float Aggressiveness = 0.5f;             // 0..1: how little the driver slows for a vehicle ahead
    float ObstacleHitDistance = 15;          // m, length of the forward side rays (the centre ray is half)
    float HitPointHeight = 0.5f;             // m above the car's origin, every ray
    float ChangeHorizontalOffsetSpeed = 3;   // m/s, base rate of moving sideways
    float OffsetForMainHitPoints = 0.7f;     // m outside the car's sides where the forward side rays start
    float OffsetForMainHitDirections = 0.8f; // inward slant of the forward side rays
    float OffsetForAdditionalHitPoints = 1.2f; // m outside the car's sides where the rear side rays start
    float MainHitDellayTime = 0.4f;          // s between casts of the forward rays
    float AdditionalHitDellayTime = 0.6f;    // s between casts of the side rays

    // Values that cannot drive (a look angle or ray of 0, a negative speed or time) give one
    // error line and a safe value.
    void CheckLoaded(engine::LoadCheck& check);

    template <class B>
    static void Reflect(B& type) {
        type.Field("Aggressiveness", &RaceAIConfig::Aggressiveness);
        type.Field("ObstacleHitDistance", &RaceAIConfig::ObstacleHitDistance);
        type.Field("HitPointHeight", &RaceAIConfig::HitPointHeight);
        type.Field("ChangeHorizontalOffsetSpeed", &RaceAIConfig::ChangeHorizontalOffsetSpeed);
        type.Field("OffsetForMainHitPoints", &RaceAIConfig::OffsetForMainHitPoints);
        type.Field("OffsetForMainHitDirections", &RaceAIConfig::OffsetForMainHitDirections);
        type.Field("OffsetForAdditionalHitPoints", &RaceAIConfig::OffsetForAdditionalHitPoints);
        type.Field("MainHitDellayTime", &RaceAIConfig::MainHitDellayTime);
        type.Field("AdditionalHitDellayTime", &RaceAIConfig::AdditionalHitDellayTime);
    }
};

} // namespace game
