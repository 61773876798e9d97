#pragma once
// The designer's tuning of a bike: how far it leans at speed and how fast it rolls there,
// how the rider shifts the centre of mass and turns the bike in the air, and what counts as
// a crash.
#include "engine/core/AnimationCurve.h"

namespace game {

struct BikeConfig {
    engine::AnimationCurve SpeedRollAngle;   // degrees of lean at full lean command, by speed (m/s)
    engine::AnimationCurve RollAngualrLimit; // roll rate (rad/s) by |lean error| (degrees)
    float WheelOffsetInMaxRoll = 0.1f;       // m both wheels shift sideways at 90 degrees of lean
    float MaxHeightDiffWheelsForChangeCom = 1; // m of wheel height difference that cancels a centre-of-mass shift
    float MaxPitchAngularInAir = 2;          // rad/s of pitch rate gained per second at full pitch input in the air
    float MaxYawAngularInAir = 2;            // rad/s of yaw rate gained per second, full steer, front wheel up
    float MaxReverseSpeedForCrash = 5;       // m/s: rolling backwards faster on the ground is a crash
    float MaxSqrGForceForCrash = 100;        // (m/s)^2: a larger squared change of velocity in one step is a crash
    float TargetReverseSpeed = 3;            // m/s backwards at full reverse input

    template <class B>
    static void Reflect(B& type) {
        type.Field("SpeedRollAngle", &BikeConfig::SpeedRollAngle);
        type.Field("RollAngualrLimit", &BikeConfig::RollAngualrLimit);
        type.Field("WheelOffsetInMaxRoll", &BikeConfig::WheelOffsetInMaxRoll);
        type.Field("MaxHeightDiffWheelsForChangeCom", &BikeConfig::MaxHeightDiffWheelsForChangeCom);
        type.Field("MaxPitchAngularInAir", &BikeConfig::MaxPitchAngularInAir);
        type.Field("MaxYawAngularInAir", &BikeConfig::MaxYawAngularInAir);
        type.Field("MaxReverseSpeedForCrash", &BikeConfig::MaxReverseSpeedForCrash);
        type.Field("MaxSqrGForceForCrash", &BikeConfig::MaxSqrGForceForCrash);
        type.Field("TargetReverseSpeed", &BikeConfig::TargetReverseSpeed);
    }
};

} // namespace game
