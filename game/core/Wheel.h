#pragma once
// One wheel of a vehicle, on the object that carries its WheelCollider under the vehicle's
// root. Every physics step it smooths and normalises the slip, finds the surface under it and
// sets the tyre grip from it, ramps the brake towards its target and pushes its side of the
// axle's anti-roll bar. After each frame, for visible vehicles, it moves and turns the visual
// wheel. It is a damageable part: hits make the visual wheel wobble, and at zero health the
// visual wheel comes off and rolls away until a restore puts it back.
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelHit.h"
#include "game/core/GroundConfig.h"
#include "game/core/GroundConfigHandle.h"
#include "game/damage/MoveableDO.h"

namespace game {

class VehicleController;

class Wheel : public MoveableDO {
public:
    // Tyre heat change per second.
    static constexpr float TemperatureChangeSpeed = 0.1f;
    // Sub-stepping of the wheel collider: threshold (m/s), sub-steps below and above it.
    static constexpr float SubstepSpeedThreshold = 40.f;
    static constexpr int SubstepsBelowThreshold = 100;
    static constexpr int SubstepsAboveThreshold = 20;
    // Fraction of the way the visual wheel moves to the simulated position each frame.
    static constexpr float ViewFollowFraction = 0.3f;

    // ---- designer fields
    float SteerPercent = 0;                   // share of the vehicle's steer angle; non-zero steers
    bool DriveWheel = false;                  // receives motor torque
    float MaxBrakeTorque = 0;                 // N m at full brake, and the hand-brake torque
    bool HandBrakeWheel = false;              // held by the hand brake
    engine::Ref<engine::Transform> WheelView; // visual wheel, a child in the collider's frame
    engine::Ref<engine::Transform> WheelHub;  // optional: follows position, steer and camber, no spin
    float MaxVisualDamageAngle = 5;           // degrees of wobble per full health of damage
    float AntiRollBar = 0;                    // anti-roll coefficient of this axle
    engine::Ref<Wheel> AntiRollWheel;         // the other wheel of the axle
    float MaxSuspensionWheelAngle = 0;        // camber swing across the travel, degrees
    bool DependentSuspension = false;         // solid axle shared with AntiRollWheel
    float BrakeSpeed = 2;                     // 1/s, rate the applied brake closes on its target

    // ---- run-time state
    engine::WheelCollider* WheelCollider = nullptr;
    VehicleController* Vehicle = nullptr;
    float CurrentForwardSlip = 0, CurrentSidewaysSlip = 0; // smoothed absolute slips
    float ForwardSlipNormalized = 0, SidewaysSlipNormalized = 0, SlipNormalized = 0;
    float SuspensionPos = 0, PrevSuspensionPos = 0, SuspensionPosDiff = 0; // 0 extended .. 1 compressed
    float WheelTemperature = 0; // 0..1
    engine::Vector3 HitPoint{0.f};
    engine::WheelHit Hit;
    bool StopEmitFX = false; // read by effects: no skid trail while set
    engine::Vector3 LocalPositionOnAwake{0.f};
    engine::Vector3 Position{0.f};
    engine::Quaternion Rotation = engine::math::Identity();
    engine::Vector3 LocalPosition{0.f}; // simulated centre in the wheel object's frame
    std::vector<engine::Ref<engine::Transform>> ViewChilds;
    std::unordered_map<const engine::Transform*, engine::Quaternion> InitialChildRotations;
    engine::Ref<engine::Transform> InitialParent;
    float CurrentRotateAngle = 0; // degrees of visual spin
    float GroundStiffness = 0;
    float CurrentBrakeTorque = 0; // target set by the vehicle

    engine::WheelHit GetHit() const { return Hit; }
    float RPM() const { return WheelCollider ? WheelCollider->Rpm() : 0.f; }
    float Radius() const { return WheelCollider ? WheelCollider->Radius() : 0.f; }
    float CurrentMaxSlip() const { return std::max(CurrentForwardSlip, CurrentSidewaysSlip); }
    bool HasForwardSlip() const;
    bool HasSideSlip() const;
    bool IsGrounded() const;
    bool IsSteeringWheel() const;
    static const GroundConfig& DefaultGroundConfig();

    const GroundConfig* CurrentGroundConfig() const { return _CurrentGroundConfig.Get(); }
    // Stores a different record; a non-null one sets GroundStiffness from its grip.
    void SetCurrentGroundConfig(const GroundConfig* config);

    // ---- driven by the vehicle
    void SetMotorTorque(float motorTorque, bool forceSetTroque = false);
    void SetSteerAngle(float steerAngle);
    void SetBrakeTorque(float brakeTorque); // 0..1 brake input
    void SetHandBrake(bool handBrake);

    // ---- damageable part
    void SetDamage(float damage) override;
    void DoDeath() override;
    void RestoreObject() override;
    void OnResetAction();

    void OnCreate() override;
    void OnFixedUpdate() override;
    void OnLateUpdate() override;

    // Suspension compression of a local wheel centre: 0 fully extended, 1 fully compressed.
    float SuspensionPosOf(const engine::Vector3& localPosition) const;
    // The sideways grip factor for a normalised forward slip: full up to the peak, down to 30 %
    // at twice the peak.
    static float SidewaysStiffnessFactor(float forwardSlipNormalized);

    template <class Builder>
    static void Reflect(Builder& type) {
        MoveableDO::Reflect(type);
        type.Field("SteerPercent", &Wheel::SteerPercent);
        type.Field("DriveWheel", &Wheel::DriveWheel);
        type.Field("MaxBrakeTorque", &Wheel::MaxBrakeTorque);
        type.Field("HandBrakeWheel", &Wheel::HandBrakeWheel);
        type.Field("WheelView", &Wheel::WheelView);
        type.Field("WheelHub", &Wheel::WheelHub);
        type.Field("MaxVisualDamageAngle", &Wheel::MaxVisualDamageAngle);
        type.Field("AntiRollBar", &Wheel::AntiRollBar);
        type.Field("AntiRollWheel", &Wheel::AntiRollWheel);
        type.Field("MaxSuspensionWheelAngle", &Wheel::MaxSuspensionWheelAngle);
        type.Field("DependentSuspension", &Wheel::DependentSuspension);
        type.Field("BrakeSpeed", &Wheel::BrakeSpeed);
    }

protected:
    // Position, Rotation and LocalPosition from the collider's simulated wheel.
    void ReadPose();
    // CurrentRotateAngle advanced by the rpm over this frame.
    void AdvanceSpin();

private:
    void ApplyStiffness();
    void ApplyBrake();
    void ApplyAntiRollForce();
    float CamberAngle() const;

    GroundConfigHandle _CurrentGroundConfig;
};

} // namespace game
