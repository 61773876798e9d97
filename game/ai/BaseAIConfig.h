#pragma once
// What every AI driver shares: target speeds, steering gain, look-ahead and stuck recovery.
// Speeds in m/s, distances in m, times in s, angles in degrees.
#include "engine/data/LoadCheck.h"

namespace game {

struct BaseAIConfig {
    float MaxSpeed = 80;                     // m/s, highest target speed
    float MinSpeed = 6;                      // m/s, lowest target speed
    float SetSteerAngleMultiplayer = 2;      // steering input per (angle error / the car's MaxSteerAngle)
    float OffsetToTargetPoint = 5;           // m along the path to the steering target (pursuit: s of the target's travel)
    float SpeedFactorToTargetPoint = 0.5f;   // extra look-ahead per m/s of speed
    float OffsetTurnPrediction = 11;         // m along the path to the point that sets the speed for bends
    float SpeedFactorToTurnPrediction = 0.6f; // extra look-ahead per m/s of speed
    float LookAngleSppedFactor = 30;         // degrees off the nose at which the target speed falls to MinSpeed
    float ReverseWaitTime = 2;               // s stuck before the driver reacts
    float ReverseTime = 2;                   // s of reversing
    float BetweenReverseTimeForReset = 6;    // s: stuck again this soon after a reverse resets the car

    // Values that cannot drive (a look angle or ray of 0, a negative speed or time) give one
    // error line and a safe value.
    void CheckLoaded(engine::LoadCheck& check);

    template <class B>
    static void Reflect(B& type) {
        type.Field("MaxSpeed", &BaseAIConfig::MaxSpeed);
        type.Field("MinSpeed", &BaseAIConfig::MinSpeed);
        type.Field("SetSteerAngleMultiplayer", &BaseAIConfig::SetSteerAngleMultiplayer);
        type.Field("OffsetToTargetPoint", &BaseAIConfig::OffsetToTargetPoint);
        type.Field("SpeedFactorToTargetPoint", &BaseAIConfig::SpeedFactorToTargetPoint);
        type.Field("OffsetTurnPrediction", &BaseAIConfig::OffsetTurnPrediction);
        type.Field("SpeedFactorToTurnPrediction", &BaseAIConfig::SpeedFactorToTurnPrediction);
        type.Field("LookAngleSppedFactor", &BaseAIConfig::LookAngleSppedFactor);
        type.Field("ReverseWaitTime", &BaseAIConfig::ReverseWaitTime);
        type.Field("ReverseTime", &BaseAIConfig::ReverseTime);
        type.Field("BetweenReverseTimeForReset", &BaseAIConfig::BetweenReverseTimeForReset);
    }
};

} // namespace game
