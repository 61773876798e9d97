#pragma once
// The designer's steering and driver aids of a car: steering limit and rates, counter-steer
// into slides, yaw help for hand-brake turns and drifts, ABS and traction control.
#include "engine/core/AnimationCurve.h"

namespace game {

struct SteerConfig {
    float MaxSteerAngle = 25;                           // degrees
    bool EnableSteerLimit = true;                       // scale steering by SteerLimitCurve
    engine::AnimationCurve SteerLimitCurve;             // steering factor against speed (m/s)
    engine::AnimationCurve SteerChangeSpeedToVelocity;  // deg/s against |drift angle - steer angle|
    engine::AnimationCurve SteerChangeSpeedFromVelocity; // the same while steering away from the drift
    float MaxVelocityAngleForHelp = 120;                // counter-steer only below this drift angle
    float MinSpeedForHelp = 1.5f;                       // m/s: counter-steer above, spin help below
    float HelpDriftIntensity = 0.8f;                    // counter-steer degrees per degree of drift
    engine::AnimationCurve HandBrakeAngularHelpCurve;   // extra yaw rate for hand-brake turns and spins
    engine::AnimationCurve DriftResistanceCurve;        // yaw correction while steering into the drift
    float MaxSpeedForMaxAngularHelp = 20;               // m/s where the yaw help is full
    float DriftLimitAngle = 0;                          // degrees; above 0 damps yaw near this drift angle
    float ABS = 0;                                      // 0..1, 0 disables
    float TCS = 0;                                      // 0 disables traction control

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("MaxSteerAngle", &SteerConfig::MaxSteerAngle);
        type.Field("EnableSteerLimit", &SteerConfig::EnableSteerLimit);
        type.Field("SteerLimitCurve", &SteerConfig::SteerLimitCurve);
        type.Field("SteerChangeSpeedToVelocity", &SteerConfig::SteerChangeSpeedToVelocity);
        type.Field("SteerChangeSpeedFromVelocity", &SteerConfig::SteerChangeSpeedFromVelocity);
        type.Field("MaxVelocityAngleForHelp", &SteerConfig::MaxVelocityAngleForHelp);
        type.Field("MinSpeedForHelp", &SteerConfig::MinSpeedForHelp);
        type.Field("HelpDriftIntensity", &SteerConfig::HelpDriftIntensity);
        type.Field("HandBrakeAngularHelpCurve", &SteerConfig::HandBrakeAngularHelpCurve);
        type.Field("DriftResistanceCurve", &SteerConfig::DriftResistanceCurve);
        type.Field("MaxSpeedForMaxAngularHelp", &SteerConfig::MaxSpeedForMaxAngularHelp);
        type.Field("DriftLimitAngle", &SteerConfig::DriftLimitAngle);
        type.Field("ABS", &SteerConfig::ABS);
        type.Field("TCS", &SteerConfig::TCS);
    }
};

} // namespace game
