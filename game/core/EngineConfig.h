#pragma once
// The designer's engine tuning of a car: torque, rpm range and follow rates, rev limiter,
// turbo, boost, backfires and the automatic gearbox's shift points.
#include "engine/core/AnimationCurve.h"
#include "engine/data/LoadCheck.h"

namespace game {

struct EngineConfig {
    float MaxMotorTorque = 150;                    // N m peak, shared by the drive wheels
    engine::AnimationCurve MotorTorqueFromRpmCurve; // torque factor against rpm / 1000
    float MaxRPM = 7000;                           // upper bound of the target rpm
    float MinRPM = 700;                            // idle
    float RPMEngineToRPMWheelsFast = 15;           // 1/s, rpm follow rate while the throttle drives it up
    float RPMEngineToRPMWheelsSlow = 4;            // 1/s, otherwise
    float SpeedLimit = 0;                          // m/s; above 0 torque fades from half this speed to it
    float CutOffRPM = 6800;                        // rev-limiter threshold
    float TargetCutOffRPM = 6400;                  // the limiter pulls the engine down to this
    float CutOffTime = 0.1f;                       // s per cut
    bool EnableTurbo = false;
    float TurboIncreaseSpeed = 3;
    float TurboDecreaseSpeed = 10;
    float TurboAdditionalTorque = 0.2f; // extra torque fraction at full turbo
    bool EnableBoost = false;
    float BoostAmount = 2;              // s of boost available
    float BoostAdditionalPower = 1;     // extra torque fraction while boosting
    float ProbabilityBackfire = 0.2f;   // chance per roll
    float RPMToNextGear = 6500;         // automatic upshift
    float RPMToPrevGearDiff = 500;      // automatic downshift margin
    // Engine braking: N m of drag at the crankshaft, off the throttle in gear, at MaxRPM; it
    // falls linearly to 0 at idle (MinRPM). 0 turns it off. The default brakes a small car by
    // about 1 m/s^2 in first gear at 4,000 rpm.
    float EngineBrakeTorque = 40;

    // Values that cannot drive (no or no positive torque curve, torque or idle of 0 or less,
    // a top rpm not above idle, negative engine braking) are refused with an error line and a
    // working value.
    void CheckLoaded(engine::LoadCheck& check);

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("MaxMotorTorque", &EngineConfig::MaxMotorTorque);
        type.Field("MotorTorqueFromRpmCurve", &EngineConfig::MotorTorqueFromRpmCurve);
        type.Field("MaxRPM", &EngineConfig::MaxRPM);
        type.Field("MinRPM", &EngineConfig::MinRPM);
        type.Field("RPMEngineToRPMWheelsFast", &EngineConfig::RPMEngineToRPMWheelsFast);
        type.Field("RPMEngineToRPMWheelsSlow", &EngineConfig::RPMEngineToRPMWheelsSlow);
        type.Field("SpeedLimit", &EngineConfig::SpeedLimit);
        type.Field("CutOffRPM", &EngineConfig::CutOffRPM);
        type.Field("TargetCutOffRPM", &EngineConfig::TargetCutOffRPM);
        type.Field("CutOffTime", &EngineConfig::CutOffTime);
        type.Field("EnableTurbo", &EngineConfig::EnableTurbo);
        type.Field("TurboIncreaseSpeed", &EngineConfig::TurboIncreaseSpeed);
        type.Field("TurboDecreaseSpeed", &EngineConfig::TurboDecreaseSpeed);
        type.Field("TurboAdditionalTorque", &EngineConfig::TurboAdditionalTorque);
        type.Field("EnableBoost", &EngineConfig::EnableBoost);
        type.Field("BoostAmount", &EngineConfig::BoostAmount);
        type.Field("BoostAdditionalPower", &EngineConfig::BoostAdditionalPower);
        type.Field("ProbabilityBackfire", &EngineConfig::ProbabilityBackfire);
        type.Field("RPMToNextGear", &EngineConfig::RPMToNextGear);
        type.Field("RPMToPrevGearDiff", &EngineConfig::RPMToPrevGearDiff);
        type.Field("EngineBrakeTorque", &EngineConfig::EngineBrakeTorque);
    }
};

} // namespace game
