#pragma once
// A wheel on a rigid body: a ray along the suspension finds the ground, a spring and damper
// hold the body up, and a tyre model turns the wheel's spin and the ground speed into
// forward and sideways forces. Put it on a child object of the body (the attached body is
// the nearest enabled Rigidbody on its object or above); the wheel object's axes are the
// wheel's: +Z rolls forward, +X is the axle pointing right, +Y is the suspension's up.
//
// Once per physics step, after the fixed hooks (so a torque, brake, steer or stiffness
// written there acts in the same step) and before the bodies move, the scene's WheelSystem
// runs every enabled wheel:
// - a ray from Center (the top of the travel, fully compressed) down the wheel object's -Y,
//   SuspensionDistance + Radius long (plus what the wheel falls in the step), that ignores
//   the attached body's colliders, every trigger and layer 2; the wheel is grounded when the
//   ground lies within SuspensionDistance + Radius;
// - the suspension force N = max(0, Spring * (compression - TargetPosition * distance) +
//   Damper * compression speed), pushing along the ground normal; it is the tyre's load; a
//   bump stop at full compression stops whatever would pass it within the step (a landing
//   is caught on the wheels even before they are grounded);
// - tyre forces from the friction curves (force = curve(slip) * load * stiffness in steady
//   rolling or sliding), limited together to the friction ellipse of the curves' peaks; the
//   tyre keeps a small deflection at low speed, so a braked car holds still on a slope and
//   slow cars do not creep or jitter;
// - the spin, integrated in sub-steps with motor torque, brake torque (it stops the wheel and
//   holds it, never turns it backwards) and the ground's reaction; the tyre forces are
//   averaged over the sub-steps and applied with the suspension force at the force
//   application point, once per step (the opposite force goes to a dynamic ground body).
// A disabled wheel, or one without a body, applies nothing and is not grounded.
//
// Limitations: the wheel object's scale is ignored for Radius and SuspensionDistance (Center
// is scaled like any local point); only the point under the centre touches (a ray, not the
// wheel's shape); the drive and brake torques do not react on the body; a spring or damper
// too stiff for the fixed step is softened to the stiffest one the step can integrate;
// Bullet's vertical rays can miss very large box colliders (500 m and more), so long roads
// are triangle meshes or tiles.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/LoadCheck.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "engine/physics/WheelHit.h"
#include "engine/physics/WheelSpringConfig.h"

namespace engine {

class Rigidbody;
class WheelSystem;
struct WheelSpinBatch;

class WheelCollider : public Component {
public:
    // Slips are measured against at least this ground speed (m/s), so a standing wheel's
    // slip stays finite.
    static constexpr float SlipFloorSpeed = 0.5f;
    // Rim speed (m/s) the spin is limited to, so any torque keeps the spin finite.
    static constexpr float MaxRimSpeed = 300.f;
    // Most sub-steps a step is split into.
    static constexpr int MaxSubsteps = 1000;

    WheelCollider();
    ~WheelCollider() override;

    // ---- shape and suspension (bad values log one error line and take the default)
    float Radius() const { return _Radius; } // m, > 0 (default 0.35)
    void SetRadius(float radius);
    float Mass() const { return _Mass; } // kg, > 0 (default 20); spin inertia is Mass * Radius^2 / 2
    void SetMass(float mass);
    float SuspensionDistance() const { return _SuspensionDistance; } // m, >= 0 (default 0.3), length of the travel
    void SetSuspensionDistance(float distance);
    // Top of the travel (fully compressed) in the wheel object's local space; the travel runs
    // from Center - (0, SuspensionDistance, 0), fully extended, up to Center.
    const Vector3& Center() const { return _Center; }
    void SetCenter(const Vector3& center);
    // Negative spring or damper take the defaults; TargetPosition is clamped to 0..1.
    const WheelSpringConfig& SuspensionSpring() const { return _Spring; }
    void SetSuspensionSpring(const WheelSpringConfig& spring);
    // m above the wheel's lowest point, along the suspension, where the forces act (0 at the
    // ground, Radius at the hub; higher means less body roll).
    float ForceAppPointDistance() const { return _ForceAppPointDistance; }
    void SetForceAppPointDistance(float distance);
    float WheelDampingRate() const { return _WheelDampingRate; } // N m s/rad, >= 0 (default 0.25), resists spin
    void SetWheelDampingRate(float rate);
    // Rolling resistance coefficient, >= 0 (default 0; a road tyre on asphalt is about 0.01): a torque of
    // coefficient * load * Radius that resists the spin like a brake (it stops a free-rolling
    // wheel and holds it, never turns it backwards), so a coasting car slows and a parked one
    // settles instead of rolling on at creeping speed.
    float RollingResistance() const { return _RollingResistance; }
    void SetRollingResistance(float coefficient);

    // ---- tyre (see WheelFrictionCurve; bad fields log one error line each and take the default)
    const WheelFrictionCurve& ForwardFriction() const { return _ForwardFriction; } // slip ratio
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& SidewaysFriction() const { return _SidewaysFriction; } // slip angle (rad)
    void SetSidewaysFriction(const WheelFrictionCurve& curve);

    // ---- inputs, read at the next step (non-finite values log an error line and read as 0)
    float MotorTorque() const { return _MotorTorque; } // N m, positive drives forward
    void SetMotorTorque(float torque);
    float BrakeTorque() const { return _BrakeTorque; } // N m, >= 0 (negative: error line, 0)
    void SetBrakeTorque(float torque);
    float SteerAngle() const { return _SteerAngle; } // degrees about the wheel object's up, positive turns right
    void SetSteerAngle(float degrees);
    // Sub-steps per step: `stepsBelowThreshold` while the body is slower than
    // `speedThreshold` (m/s), `stepsAboveThreshold` otherwise; counts are clamped to
    // 1..MaxSubsteps (with an error line), a negative or non-finite threshold is refused.
    // Default (5, 10, 5).
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);
    float SubstepSpeedThreshold() const { return _SubstepThreshold; }
    int SubstepsBelowThreshold() const { return _StepsBelow; }
    int SubstepsAboveThreshold() const { return _StepsAbove; }

    // ---- state after the last step
    // Spin in revolutions per minute, positive rolling forward.
    float Rpm() const;
    // Whether the ray found ground in the last step (false while disabled).
    bool IsGrounded() const { return _Grounded && IsActiveAndEnabled(); }
    // Copies the last ground hit and returns true when grounded; otherwise clears `hit`.
    bool GetGroundHit(WheelHit& hit) const;
    // Centre and rotation of the visual wheel: the wheel centre at its current travel
    // (fully extended when not grounded), turned by SteerAngle and by its spin.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    // The body the wheel pushes: the nearest enabled Rigidbody on this object or above, or
    // null.
    Rigidbody* AttachedRigidbody() const;
    // kg of the body's mass this wheel carries at rest: the body's mass shared among its
    // wheels so that the shares balance about the centre of mass (0 before the first step).
    float SprungMass() const { return _SprungMass; }

    void OnEnable() override;
    void OnDisable() override;
    // Leaves the world at once: nothing destroyed takes part in a later step.
    void OnMarkedDestroyed() override;
    // A loaded radius, mass or spring of 0 or less cannot hold a car up: each gives an error
    // line naming the file and field, and the default.
    void CheckLoaded(LoadCheck& check);

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Radius", &WheelCollider::_Radius);
        type.Field("Mass", &WheelCollider::_Mass);
        type.Field("SuspensionDistance", &WheelCollider::_SuspensionDistance);
        type.Field("Center", &WheelCollider::_Center);
        type.Field("SuspensionSpring", &WheelCollider::_Spring);
        type.Field("ForceAppPointDistance", &WheelCollider::_ForceAppPointDistance);
        type.Field("WheelDampingRate", &WheelCollider::_WheelDampingRate);
        type.Field("RollingResistance", &WheelCollider::_RollingResistance);
        type.Field("ForwardFriction", &WheelCollider::_ForwardFriction);
        type.Field("SidewaysFriction", &WheelCollider::_SidewaysFriction);
    }

private:
    friend class WheelSystem;

    // One bit per setting that logged an error and has not been set right since, so a bad
    // value written every frame logs once.
    enum Setting : std::uint32_t {
        RadiusSetting = 1u << 0,
        MassSetting = 1u << 1,
        DistanceSetting = 1u << 2,
        CenterSetting = 1u << 3,
        SpringSetting = 1u << 4,
        AppPointSetting = 1u << 5,
        DampingSetting = 1u << 6,
        ForwardSetting = 1u << 7,
        SidewaysSetting = 1u << 8,
        MotorSetting = 1u << 9,
        BrakeSetting = 1u << 10,
        SteerSetting = 1u << 11,
        SubstepSetting = 1u << 12,
        RollingSetting = 1u << 13,
    };

    // Defaults, also the safe values that replace unusable settings.
    static constexpr float DefaultRadius = 0.35f;
    static constexpr float DefaultMass = 20.f;
    static constexpr float DefaultSuspensionDistance = 0.3f;
    static constexpr float DefaultWheelDampingRate = 0.25f;
    static constexpr float DefaultRollingResistance = 0.f;
    static constexpr WheelSpringConfig DefaultSpring{};
    static constexpr WheelFrictionCurve DefaultForwardFriction{0.4f, 1.f, 0.8f, 0.5f, 1.f};
    static constexpr WheelFrictionCurve DefaultSidewaysFriction{0.2f, 1.f, 0.5f, 0.75f, 1.f};

    std::string _Owner() const;
    // True when `bad`; then logs "<owner>: <message()>" unless `setting` logged since it
    // was last set right. Builds no text otherwise.
    template <class Message>
    bool _Refuse(Setting setting, bool bad, Message&& message);
    WheelFrictionCurve _CheckedCurve(const WheelFrictionCurve& curve, const WheelFrictionCurve& fallback,
                                     Setting setting, const char* name);
    // Validates every designer field (after loading, before the first step).
    void _ValidateAll();
    Rigidbody* _FindBody() const;
    void _ClearContact();
    // The pass's phases for a step of `deltaTime` s: find the ground and the suspension's
    // state; then, with the bump stop's impulse solved for the body, work out the loads and
    // the sideways force and hand the spin to a lane of `batch` (returned, or -1 when the
    // wheel needs none); after the batch ran, apply the forces and record the hit.
    void _Sense(float deltaTime);
    int _Begin(float deltaTime, WheelSpinBatch& batch);
    void _End(float deltaTime, const WheelSpinBatch& batch, int lane);
    void _SpinInAir(float deltaTime);
    // Mass the body offers a force along `direction` at the force application point, shared
    // by all the body's wheels (kg).
    float _ResponseMass(const Vector3& direction) const;

    struct Probe {
        RaycastHit Ground;          // valid when HasGround
        bool HasGround = false;     // the ray (with its look-ahead) hit something
        bool Grounded = false;      // within SuspensionDistance + Radius
        Vector3 Up{0.f};            // suspension axis, world
        Vector3 Top{0.f};           // top of the travel, world
        Vector3 Application{0.f};   // force application point, world
        Vector3 Arm{0.f};           // from the body's centre of mass to Application
        Vector3 Velocity{0.f};      // body relative to the ground at the contact (m/s)
        float Travel = 0;           // m from the top down to the wheel centre
        float CompressionSpeed = 0; // m/s, positive compressing
        float UpAlongNormal = 1;    // cosine between the travel and the ground normal
        float Excess = 0;           // m/s along the normal the step would carry past the bump stop
        float BumpImpulse = 0;      // N s the bump stop gives this step (solved per body)
        // Filled by _Begin for _End.
        float Load = 0;             // N
        Vector3 Forward{0.f}, Sideways{0.f}; // contact frame
        float GroundSpeed = 0;      // m/s along Forward
        float SideSpeed = 0;        // m/s along Sideways
        float ForwardForce = 0;     // N, averaged over the sub-steps
        float SideForce = 0;        // N, averaged over the sub-steps
        int Steps = 1;
    };

    // Designer fields.
    float _Radius = DefaultRadius;
    float _Mass = DefaultMass;
    float _SuspensionDistance = DefaultSuspensionDistance;
    Vector3 _Center{0.f};
    WheelSpringConfig _Spring = DefaultSpring;
    float _ForceAppPointDistance = 0.f;
    float _WheelDampingRate = DefaultWheelDampingRate;
    float _RollingResistance = DefaultRollingResistance;
    WheelFrictionCurve _ForwardFriction = DefaultForwardFriction;
    WheelFrictionCurve _SidewaysFriction = DefaultSidewaysFriction;

    // Inputs.
    float _MotorTorque = 0;
    float _BrakeTorque = 0;
    float _SteerAngle = 0;
    float _SubstepThreshold = 5.f;
    int _StepsBelow = 10;
    int _StepsAbove = 5;

    // State.
    WheelSystem* _System = nullptr;
    Rigidbody* _Body = nullptr;   // as found by the last pass
    std::uint32_t _Reported = 0;
    float _Omega = 0;             // rad/s, positive forward
    float _SpinAngle = 0;         // degrees, 0..360
    float _Travel = 0;            // m from the top of the travel down to the wheel centre
    float _DeflectionX = 0;       // m, tyre deflection along the hit's forward direction
    float _DeflectionY = 0;       // m, along the hit's sideways direction
    float _SprungMass = 0;        // kg
    // The body's response, set by the pass: inverse mass (1/kg), world inverse inertia
    // (1/(kg m^2)) and how many wheels share the body.
    float _InverseMass = 0;
    glm::mat3 _InverseInertia{0.f};
    int _WheelsOnBody = 1;
    bool _Grounded = false;
    WheelHit _Hit;
    Probe _Probe;
};

} // namespace engine
