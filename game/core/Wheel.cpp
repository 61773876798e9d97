/*
 * Runs a wheel in two passes: the physics step turns the collider's ground contact into slip,
 * grip, brake and anti-roll forces, and the late update turns the simulated pose into the visual
 * wheel. OnCreate has to find the parent vehicle and the collider first, since both passes build
 * on them. Steer and motor torque go straight to the collider, while brake input is stored as a
 * target that the physics step works towards. Death detaches the visual wheel, and restore puts it
 * back from the parent and rotations saved at creation.
 */
#include "game/core/Wheel.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GroundDetection.h"
#include "game/core/VehicleController.h"

namespace game {

namespace {
constexpr float FloatTolerance = 1e-6f;
// Degrees of visual spin per rpm per second.
constexpr float SpinDegreesPerRpmSecond = 6.28f;
} // namespace

// Compares the smoothed absolute slip, so braking and wheelspin both count. The threshold is the
// far end of the friction curve, beyond its grip peak.
bool Wheel::HasForwardSlip() const {
    return WheelCollider && CurrentForwardSlip > WheelCollider->ForwardFriction().AsymptoteSlip;
}

bool Wheel::HasSideSlip() const {
    return WheelCollider && CurrentSidewaysSlip > WheelCollider->SidewaysFriction().AsymptoteSlip;
}

// A dead wheel reports no ground whatever its collider says, which also stops its anti-roll force.
bool Wheel::IsGrounded() const { return !IsDead() && WheelCollider && WheelCollider->IsGrounded(); }

bool Wheel::IsSteeringWheel() const { return std::abs(SteerPercent) > FloatTolerance; }

const GroundConfig& Wheel::DefaultGroundConfig() { return GroundDetection::GetDefaultGroundConfig(); }

// An unchanged surface returns early and leaves GroundStiffness alone. Null stores an empty handle
// but keeps the last stiffness.
void Wheel::SetCurrentGroundConfig(const GroundConfig* config) {
    const GroundConfigHandle handle = config != nullptr ? GroundDetection::HandleOf(*config) : GroundConfigHandle{};
    if (handle == _CurrentGroundConfig) return;
    _CurrentGroundConfig = handle;
    if (config != nullptr) GroundStiffness = config->WheelStiffness;
}

void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
    if ((DriveWheel || forceSetTroque) && WheelCollider) WheelCollider->SetMotorTorque(motorTorque);
}

// The share may be negative to turn against the input: -0.5 with an angle of 30 gives -15 degrees.
void Wheel::SetSteerAngle(float steerAngle) {
    if (IsSteeringWheel() && WheelCollider) WheelCollider->SetSteerAngle(SteerPercent * steerAngle);
}

void Wheel::SetBrakeTorque(float brakeTorque) { CurrentBrakeTorque = MaxBrakeTorque * brakeTorque; }

// Writes the same target as SetBrakeTorque, so the later of the two calls wins; releasing, or a
// wheel without a hand brake, sets it to 0.
void Wheel::SetHandBrake(bool handBrake) { CurrentBrakeTorque = handBrake && HandBrakeWheel ? MaxBrakeTorque : 0.f; }

// The collider's centre is the top of the travel. With centre y 0.1 and distance 0.2, a local y of
// 0 gives 0.5. Without travel the result is 0, which avoids dividing by zero.
float Wheel::SuspensionPosOf(const engine::Vector3& localPosition) const {
    if (WheelCollider == nullptr) return 0.f;
    const float distance = WheelCollider->SuspensionDistance();
    if (distance <= 0.f) return 0.f;
    const float top = WheelCollider->Center().y;
    return engine::math::InverseLerp(top - distance, top, localPosition.y);
}

// The clamp holds the factor at 1 up to a slip of 1; a slip of 1.5 gives 0.3 + 0.7 * 0.5 = 0.65.
float Wheel::SidewaysStiffnessFactor(float forwardSlipNormalized) {
    return 0.3f + 0.7f * engine::math::Clamp01(2.f - forwardSlipNormalized);
}

// Needs a non-null WheelCollider; the callers check it.
void Wheel::ReadPose() {
    WheelCollider->GetWorldPose(Position, Rotation);
    LocalPosition = GetTransform().InverseTransformPoint(Position);
}

void Wheel::OnCreate() {
    Vehicle = GetComponentInParent<VehicleController>();
    if (Vehicle == nullptr) {
        engine::Log::Error("[Wheel] Parents without CarController");
        GetObject().GetScene().Destroy(*this);
        return;
    }
    WheelCollider = GetComponent<engine::WheelCollider>();
    if (WheelCollider == nullptr) {
        engine::Log::Error("[Wheel] " + GetObject().Name + ": no WheelCollider on the wheel's object");
        GetObject().GetScene().Destroy(*this);
        return;
    }
    WheelCollider->ConfigureVehicleSubsteps(SubstepSpeedThreshold, SubstepsBelowThreshold, SubstepsAboveThreshold);
    LocalPositionOnAwake = InitialPos = GetTransform().LocalPosition();
    // Records full health before any hit, because SetDamage scales the wobble by InitHealth.
    InitDamageObject();

    if (WheelView) {
        // Damage turns these children cumulatively, so their starting rotations are kept for
        // RestoreObject.
        for (engine::Transform* child : WheelView->Children()) {
            ViewChilds.emplace_back(child);
            InitialChildRotations[child] = child->LocalRotation();
        }
        InitialParent = WheelView->Parent();
    } else {
        engine::Log::Error("[Wheel] " + GetObject().Name + ": WheelView is not set");
    }

    SetCurrentGroundConfig(&DefaultGroundConfig());
    // Owned by this wheel: the handler goes when the wheel does.
    Vehicle->AfterResetVehicleAction.Subscribe([this] { OnResetAction(); }, this);

    ReadPose();
    // Both values start from the real pose, so the first grounded step does not report a false
    // jump in SuspensionPosDiff.
    SuspensionPos = PrevSuspensionPos = SuspensionPosOf(LocalPosition);
}

void Wheel::OnFixedUpdate() {
    if (WheelCollider == nullptr) return;
    const float dt = engine::Time::DeltaTime();
    ReadPose();

    float targetTemperature = 0.f;
    if (WheelCollider->GetGroundHit(Hit)) {
        // Averaging with the previous value halves the remaining error each step: a steady slip of
        // 0.4 reads 0.2, 0.3, 0.35 from rest.
        CurrentForwardSlip = (CurrentForwardSlip + std::abs(Hit.ForwardSlip)) * 0.5f;
        CurrentSidewaysSlip = (CurrentSidewaysSlip + std::abs(Hit.SidewaysSlip)) * 0.5f;
        HitPoint = Hit.Point;
        // Dividing by the slip at peak grip makes 1 the peak, whatever the curve's own scale.
        ForwardSlipNormalized = CurrentForwardSlip / WheelCollider->ForwardFriction().ExtremumSlip;
        SidewaysSlipNormalized = CurrentSidewaysSlip / WheelCollider->SidewaysFriction().ExtremumSlip;
        SlipNormalized = std::max(ForwardSlipNormalized, SidewaysSlipNormalized);

        IGroundEntity* entity = Hit.Collider ? GroundDetection::GetGroundEntity(Hit.Collider->GetObject()) : nullptr;
        // The hit point is passed along so that one ground object can answer with different
        // surfaces.
        SetCurrentGroundConfig(entity ? &entity->GetGroundConfig(Hit.Point) : &DefaultGroundConfig());

        targetTemperature = HasForwardSlip() || HasSideSlip() ? 1.f : 0.f;
        // The old position must be copied before it is overwritten, or the difference would be 0.
        PrevSuspensionPos = SuspensionPos;
        SuspensionPos = SuspensionPosOf(LocalPosition);
        SuspensionPosDiff = SuspensionPos - PrevSuspensionPos;
    } else {
        // In the air nothing is carried over, so the smoothing starts again from 0 on landing and
        // the suspension counts as fully extended.
        CurrentForwardSlip = CurrentSidewaysSlip = 0.f;
        ForwardSlipNormalized = SidewaysSlipNormalized = SlipNormalized = 0.f;
        SetCurrentGroundConfig(&DefaultGroundConfig());
        SuspensionPos = PrevSuspensionPos = SuspensionPosDiff = 0.f;
    }
    WheelTemperature = engine::math::MoveTowards(WheelTemperature, targetTemperature, TemperatureChangeSpeed * dt);

    // These follow the contact update because they read the stiffness, slip and suspension
    // position it has just set.
    ApplyStiffness();
    ApplyBrake();
    ApplyAntiRollForce();
}

void Wheel::ApplyStiffness() {
    // Written only when it changes: the collider validates every curve it is given.
    engine::WheelFrictionCurve forward = WheelCollider->ForwardFriction();
    if (forward.Stiffness != GroundStiffness) {
        forward.Stiffness = GroundStiffness;
        WheelCollider->SetForwardFriction(forward);
    }
    engine::WheelFrictionCurve sideways = WheelCollider->SidewaysFriction();
    // Forward slip costs sideways grip, so a spinning or locked wheel slides out more easily.
    const float sidewaysStiffness = GroundStiffness * SidewaysStiffnessFactor(ForwardSlipNormalized);
    if (sideways.Stiffness != sidewaysStiffness) {
        sideways.Stiffness = sidewaysStiffness;
        WheelCollider->SetSidewaysFriction(sideways);
    }
}

// Braking builds up gradually but releases at once. With a target of 1000, BrakeSpeed 2 and a step
// of 0.02 s, the torque goes 0, 40, 78.4.
void Wheel::ApplyBrake() {
    const float applied = WheelCollider->BrakeTorque();
    if (CurrentBrakeTorque > applied) {
        WheelCollider->SetBrakeTorque(engine::math::Lerp(applied, CurrentBrakeTorque, BrakeSpeed * engine::Time::DeltaTime()));
    } else {
        WheelCollider->SetBrakeTorque(CurrentBrakeTorque);
    }
}

void Wheel::ApplyAntiRollForce() {
    if (!AntiRollWheel || !IsGrounded()) return;
    engine::Rigidbody* body = WheelCollider->AttachedRigidbody();
    if (body == nullptr) return;
    // The more compressed side is pushed up and the other down, as each wheel computes its own
    // sign. Positions 0.7 and 0.5 with a coefficient of 1 give 0.6, which is then scaled by body
    // mass.
    const float force = (SuspensionPos - AntiRollWheel->SuspensionPos) * AntiRollBar * 3.f;
    const engine::Transform& transform = GetTransform();
    body->AddForceAtPosition(transform.Up() * body->Mass() * force, transform.Position());
}

float Wheel::CamberAngle() const {
    const float localX = GetTransform().LocalPosition().x;
    if (!DependentSuspension || !AntiRollWheel) {
        const float angle = (SuspensionPos - 0.5f) * MaxSuspensionWheelAngle;
        return localX < 0.f ? -angle : angle;
    }
    const Wheel& partner = *AntiRollWheel;
    const bool thisIsRight = localX >= partner.GetTransform().LocalPosition().x;
    const float right = thisIsRight ? SuspensionPos : partner.SuspensionPos;
    const float left = thisIsRight ? partner.SuspensionPos : SuspensionPos;
    return (right - left) * 0.5f * MaxSuspensionWheelAngle;
}

void Wheel::OnLateUpdate() {
    if (WheelCollider == nullptr || Vehicle == nullptr || !WheelView || !Vehicle->VehicleIsVisible()) return;
    ReadPose();
    engine::Transform& view = *WheelView;
    // Closes 30 % of the gap per frame, so an offset of 10 shrinks to 7, then 4.9.
    view.SetLocalPosition(engine::math::Lerp(view.LocalPosition(), LocalPosition, ViewFollowFraction));
    AdvanceSpin();

    const engine::Quaternion camberAndSteer = engine::math::AngleAxis(CamberAngle(), engine::Vector3(0, 0, 1)) *
                                              engine::math::AngleAxis(WheelCollider->SteerAngle(), engine::Vector3(0, 1, 0));
    // Spin is the rightmost factor and so applies first, about the wheel's own axle, before steer
    // and camber tilt it.
    view.SetLocalRotation(camberAndSteer * engine::math::AngleAxis(CurrentRotateAngle, engine::Vector3(1, 0, 0)));
    if (WheelHub) WheelHub->SetLocalPositionAndRotation(view.LocalPosition(), camberAndSteer);
}

// The remainder keeps the angle within one turn, so it does not lose float precision as it grows.
void Wheel::AdvanceSpin() {
    CurrentRotateAngle =
        std::fmod(CurrentRotateAngle + RPM() * engine::Time::DeltaTime() * SpinDegreesPerRpmSecond, 360.f);
}

void Wheel::SetDamage(float damage) {
    // Clamped here as well so that the wobble matches the health dealt: 50 of 100 with a maximum
    // of 5 turns the children by 2.5 degrees.
    const float dealt = GetClampedDamage(damage);
    MoveableDO::SetDamage(dealt);
    if (InitHealth <= 0.f) return;
    const engine::Quaternion wobble =
        engine::math::AngleAxis(MaxVisualDamageAngle * dealt / InitHealth, engine::Vector3(0, 1, 0));
    for (const auto& child : ViewChilds) {
        if (child) child->SetLocalRotation(child->LocalRotation() * wobble);
    }
}

void Wheel::DoDeath() {
    CurrentForwardSlip = CurrentSidewaysSlip = SlipNormalized = 0.f;
    Hit = engine::WheelHit{};
    SetEnabled(false);
    if (WheelCollider) WheelCollider->SetEnabled(false);
    if (!WheelView) return;
    WheelView->SetParent(nullptr, true);
    // The loose wheel needs its own collision shape and body, since the WheelCollider stays
    // behind, disabled.
    if (auto* collider = WheelView->GetObject().GetComponentInChildren<engine::MeshCollider>(true)) {
        collider->SetEnabled(true);
    }
    auto& body = WheelView->GetObject().AddComponent<engine::Rigidbody>();
    if (WheelCollider) body.SetMass(WheelCollider->Mass());
}

void Wheel::RestoreObject() {
    MoveableDO::RestoreObject();
    for (const auto& child : ViewChilds) {
        if (!child) continue;
        const auto initial = InitialChildRotations.find(child.Get());
        if (initial != InitialChildRotations.end()) child->SetLocalRotation(initial->second);
    }
    SetEnabled(true);
    if (WheelCollider) {
        WheelCollider->SetEnabled(true);
        WheelCollider->ConfigureVehicleSubsteps(SubstepSpeedThreshold, SubstepsBelowThreshold, SubstepsAboveThreshold);
    }
    if (!WheelView) return;
    // Only the parent is set back here; OnLateUpdate then eases the position and sets the
    // rotation.
    WheelView->SetParent(InitialParent.Get(), true);
    if (auto* collider = WheelView->GetObject().GetComponentInChildren<engine::MeshCollider>(true)) {
        collider->SetEnabled(false);
    }
    // Removes the body that DoDeath added, so physics no longer moves the visual wheel.
    if (auto* body = WheelView->GetObject().GetComponent<engine::Rigidbody>()) {
        WheelView->GetObject().GetScene().Destroy(*body);
    }
}

// Clears slip and surface left from before the reset; health and the visual wheel are not touched.
void Wheel::OnResetAction() {
    CurrentForwardSlip = CurrentSidewaysSlip = SlipNormalized = 0.f;
    SetCurrentGroundConfig(&DefaultGroundConfig());
}

} // namespace game
