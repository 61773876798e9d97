#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelGroundRayInternal.h"
#include "engine/physics/WheelSpinBatchInternal.h"
#include "engine/physics/WheelSystem.h"

namespace engine {

namespace {

// The tyre is a spring-damper deflection between the rim and the ground (a bristle model):
// the deflection z grows with the slip speed and relaxes at the rate that makes the steady
// force exactly curve(slip) * load * stiffness, so rolling and sliding follow the curves
// while a standing tyre keeps its deflection and holds. The deflection stiffness is chosen
// per step from the mass the body offers at the wheel, so the force cannot overshoot within
// one step.
constexpr float StepStiffness = 0.5f; // natural frequency * step of that mass on its tyre
constexpr float TyreDamping = 0.5f;   // damping ratio of that oscillation
// Share of a bottomed-out wheel's overlap with the ground undone per step.
constexpr float BumpRecovery = 0.2f;
constexpr float TinySpeed = 1e-6f;    // m/s below which a slip is taken as standing

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool NonNegative(float v) { return std::isfinite(v) && v >= 0; }
bool Positive(float v) { return std::isfinite(v) && v > 0; }

std::string Refusal(const char* field, float value, const char* rule, float safe) {
    return std::string(field) + " " + math::FormatGeneral(value) + " " + rule + "; using " + math::FormatGeneral(safe);
}

} // namespace

WheelCollider::WheelCollider() = default;
WheelCollider::~WheelCollider() = default;

std::string WheelCollider::_Owner() const { return "WheelCollider '" + GetObject().Name + "'"; }

template <class Message>
bool WheelCollider::_Refuse(Setting setting, bool bad, Message&& message) {
    if (!bad) {
        _Reported &= ~setting;
        return false;
    }
    if ((_Reported & setting) == 0) {
        _Reported |= setting;
        Log::Error(_Owner() + ": " + message());
    }
    return true;
}

void WheelCollider::SetRadius(float radius) {
    if (_Refuse(RadiusSetting, !Positive(radius), [&] { return Refusal("Radius", radius, "must be above 0", DefaultRadius); }))
        radius = DefaultRadius;
    _Radius = radius;
}

void WheelCollider::SetMass(float mass) {
    if (_Refuse(MassSetting, !Positive(mass), [&] { return Refusal("Mass", mass, "must be above 0", DefaultMass); }))
        mass = DefaultMass;
    _Mass = mass;
}

void WheelCollider::SetSuspensionDistance(float distance) {
    if (_Refuse(DistanceSetting, !NonNegative(distance), [&] {
            return Refusal("SuspensionDistance", distance, "must be 0 or more", DefaultSuspensionDistance);
        }))
        distance = DefaultSuspensionDistance;
    _SuspensionDistance = distance;
}

void WheelCollider::SetCenter(const Vector3& center) {
    _Center = _Refuse(CenterSetting, !Finite(center), [] { return std::string("Center is not finite; using (0, 0, 0)"); })
                  ? Vector3(0.f)
                  : center;
}

void WheelCollider::SetSuspensionSpring(const WheelSpringConfig& spring) {
    WheelSpringConfig value = spring;
    const bool bad = !NonNegative(value.Spring) || !NonNegative(value.Damper) ||
                     !(value.TargetPosition >= 0 && value.TargetPosition <= 1);
    const float target = std::isnan(value.TargetPosition) ? DefaultSpring.TargetPosition : math::Clamp01(value.TargetPosition);
    _Refuse(SpringSetting, bad, [&] {
        std::string what;
        auto add = [&](const std::string& line) { what += (what.empty() ? "" : "; ") + line; };
        if (!NonNegative(value.Spring))
            add(Refusal("SuspensionSpring.Spring", value.Spring, "must be 0 or more", DefaultSpring.Spring));
        if (!NonNegative(value.Damper))
            add(Refusal("SuspensionSpring.Damper", value.Damper, "must be 0 or more", DefaultSpring.Damper));
        if (target != value.TargetPosition)
            add(Refusal("SuspensionSpring.TargetPosition", value.TargetPosition, "must be within 0..1", target));
        return what;
    });
    if (!NonNegative(value.Spring)) value.Spring = DefaultSpring.Spring;
    if (!NonNegative(value.Damper)) value.Damper = DefaultSpring.Damper;
    value.TargetPosition = target;
    _Spring = value;
}

void WheelCollider::SetForceAppPointDistance(float distance) {
    if (_Refuse(AppPointSetting, !std::isfinite(distance),
                [&] { return Refusal("ForceAppPointDistance", distance, "is not finite", 0); }))
        distance = 0;
    _ForceAppPointDistance = distance;
}

void WheelCollider::SetWheelDampingRate(float rate) {
    if (_Refuse(DampingSetting, !NonNegative(rate),
                [&] { return Refusal("WheelDampingRate", rate, "must be 0 or more", DefaultWheelDampingRate); }))
        rate = DefaultWheelDampingRate;
    _WheelDampingRate = rate;
}

void WheelCollider::SetRollingResistance(float coefficient) {
    if (_Refuse(RollingSetting, !NonNegative(coefficient), [&] {
            return Refusal("RollingResistance", coefficient, "must be 0 or more", DefaultRollingResistance);
        }))
        coefficient = DefaultRollingResistance;
    _RollingResistance = coefficient;
}

WheelFrictionCurve WheelCollider::_CheckedCurve(const WheelFrictionCurve& curve, const WheelFrictionCurve& fallback,
                                                Setting setting, const char* name) {
    WheelFrictionCurve value = curve;
    const bool bad = !value.Validate(fallback);
    _Refuse(setting, bad, [&] {
        std::vector<std::string> problems;
        WheelFrictionCurve(curve).Validate(fallback, &problems);
        std::string what;
        for (const std::string& problem : problems) what += (what.empty() ? "" : "; ") + (name + ("." + problem));
        return what;
    });
    return value;
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve) {
    _ForwardFriction = _CheckedCurve(curve, DefaultForwardFriction, ForwardSetting, "ForwardFriction");
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve) {
    _SidewaysFriction = _CheckedCurve(curve, DefaultSidewaysFriction, SidewaysSetting, "SidewaysFriction");
}

void WheelCollider::SetMotorTorque(float torque) {
    if (_Refuse(MotorSetting, !std::isfinite(torque), [&] { return Refusal("MotorTorque", torque, "is not finite", 0); }))
        torque = 0;
    _MotorTorque = torque;
}

void WheelCollider::SetBrakeTorque(float torque) {
    if (_Refuse(BrakeSetting, !NonNegative(torque), [&] { return Refusal("BrakeTorque", torque, "must be 0 or more", 0); }))
        torque = 0;
    _BrakeTorque = torque;
}

void WheelCollider::SetSteerAngle(float degrees) {
    if (_Refuse(SteerSetting, !std::isfinite(degrees), [&] { return Refusal("SteerAngle", degrees, "is not finite", 0); }))
        degrees = 0;
    _SteerAngle = degrees;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold) {
    const bool badThreshold = !NonNegative(speedThreshold);
    const int below = std::clamp(stepsBelowThreshold, 1, MaxSubsteps);
    const int above = std::clamp(stepsAboveThreshold, 1, MaxSubsteps);
    _Refuse(SubstepSetting, badThreshold || below != stepsBelowThreshold || above != stepsAboveThreshold, [&] {
        std::string what;
        auto add = [&](const std::string& line) { what += (what.empty() ? "" : "; ") + line; };
        if (badThreshold)
            add(Refusal("sub-step speed threshold", speedThreshold, "must be 0 or more", _SubstepThreshold));
        auto count = [&](const char* name, int steps, int used) {
            if (steps != used)
                add(std::string(name) + " " + std::to_string(steps) + " must be within 1.." +
                    std::to_string(MaxSubsteps) + "; using " + std::to_string(used));
        };
        count("sub-steps below the threshold", stepsBelowThreshold, below);
        count("sub-steps above the threshold", stepsAboveThreshold, above);
        return what;
    });
    if (!badThreshold) _SubstepThreshold = speedThreshold;
    _StepsBelow = below;
    _StepsAbove = above;
}

void WheelCollider::CheckLoaded(LoadCheck& check) {
    check.Positive("Radius", _Radius, DefaultRadius);
    check.Positive("Mass", _Mass, DefaultMass);
    check.Positive("SuspensionSpring/Spring", _Spring.Spring, DefaultSpring.Spring);
}

void WheelCollider::_ValidateAll() {
    // Loaded fields were written without the setters.
    SetRadius(_Radius);
    SetMass(_Mass);
    SetSuspensionDistance(_SuspensionDistance);
    SetCenter(_Center);
    SetSuspensionSpring(_Spring);
    SetForceAppPointDistance(_ForceAppPointDistance);
    SetWheelDampingRate(_WheelDampingRate);
    SetRollingResistance(_RollingResistance);
    SetForwardFriction(_ForwardFriction);
    SetSidewaysFriction(_SidewaysFriction);
}

float WheelCollider::Rpm() const { return _Omega * (60.f / (2.f * math::Pi)); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!IsGrounded()) {
        hit = WheelHit{};
        return false;
    }
    hit = _Hit;
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform& transform = GetTransform();
    const Quaternion frame = transform.Rotation();
    const float travel = IsGrounded() ? _Travel : _SuspensionDistance;
    position = transform.TransformPoint(_Center) - math::Up(frame) * travel;
    rotation = frame * math::AngleAxis(_SteerAngle, Vector3(0, 1, 0)) * math::AngleAxis(_SpinAngle, Vector3(1, 0, 0));
}

Rigidbody* WheelCollider::_FindBody() const {
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        for (const auto& component : t->GetObject().Components()) {
            auto* body = dynamic_cast<Rigidbody*>(component.get());
            if (body != nullptr && body->IsActiveAndEnabled() && body->IsInWorld()) return body;
        }
    }
    return nullptr;
}

Rigidbody* WheelCollider::AttachedRigidbody() const { return _FindBody(); }

void WheelCollider::OnEnable() {
    _ValidateAll();
    _System = &WheelSystem::Of(GetObject().GetScene());
    _System->Add(*this);
}

void WheelCollider::OnDisable() {
    if (_System != nullptr) _System->Remove(*this);
    _System = nullptr;
    _Body = nullptr;
    _ClearContact();
}

void WheelCollider::OnMarkedDestroyed() {
    if (_System != nullptr) _System->Remove(*this);
    _System = nullptr;
    _Body = nullptr;
    _ClearContact();
}

void WheelCollider::_ClearContact() {
    _Grounded = false;
    _Hit = WheelHit{};
    _Travel = _SuspensionDistance;
    _DeflectionX = _DeflectionY = 0;
}

void WheelCollider::_SpinInAir(float dt) {
    // Motor, damping and brake over the whole step: implicit in the damping, and the brake
    // stops the wheel rather than reversing it.
    const float inertia = 0.5f * _Mass * _Radius * _Radius;
    const float a = dt / inertia;
    const float denominator = 1.f + a * _WheelDampingRate;
    const float free = (_Omega + a * _MotorTorque) / denominator;
    const float brake = a * _BrakeTorque / denominator;
    _Omega = free > brake ? free - brake : (free < -brake ? free + brake : 0.f);
}

void WheelCollider::_Sense(float dt) {
    Probe& probe = _Probe;
    probe = Probe{};
    Rigidbody* body = _Body;
    if (body == nullptr) return;
    const Transform& transform = GetTransform();
    probe.Up = math::Up(transform.Rotation());
    probe.Top = transform.TransformPoint(_Center);
    const float radius = _Radius;
    const float distance = _SuspensionDistance;

    // The ground: the nearest hit that is not our own body (triggers are never hit). The ray
    // reaches further by what the wheel falls in this step, so a landing is seen in time.
    const float reach = distance + radius;
    const float lookahead = std::max(0.f, -glm::dot(body->GetPointVelocity(probe.Top), probe.Up)) * dt;
    if (!WheelGroundRay::Cast(_System->_World->Internal(), probe.Top, -probe.Up, reach + lookahead, LayerMask::Default(),
                              body, probe.Ground)) {
        return;
    }
    const RaycastHit* ground = &probe.Ground;
    probe.HasGround = true;
    probe.Grounded = ground->Distance <= reach;
    const Vector3 normal = ground->Normal;
    probe.Travel = std::clamp(ground->Distance - radius, 0.f, distance);
    probe.Application = probe.Top - probe.Up * (probe.Travel + radius - _ForceAppPointDistance);
    probe.Arm = probe.Application - body->WorldCenterOfMass();
    // The travel follows the ray; its speed follows the bodies' motion along the ground
    // normal, so the damper acts from the first step of a contact.
    probe.Velocity = body->GetPointVelocity(ground->Point);
    if (ground->Rigidbody != nullptr) probe.Velocity -= ground->Rigidbody->GetPointVelocity(ground->Point);
    probe.UpAlongNormal = std::max(glm::dot(probe.Up, normal), 0.1f);
    probe.CompressionSpeed = -glm::dot(probe.Velocity, normal) / probe.UpAlongNormal;
    // The bump stop at full compression: what the step would carry past it (and a share of
    // any overlap already there), as speed along the normal; the pass stops it for all the
    // body's wheels together.
    const float gap = ground->Distance - radius;
    const float allowed = (gap > 0 ? gap : BumpRecovery * gap) / dt;
    probe.Excess = (probe.CompressionSpeed - allowed) * probe.UpAlongNormal;
}

float WheelCollider::_ResponseMass(const Vector3& direction) const {
    const Vector3 moment = glm::cross(_Probe.Arm, direction);
    const float inverse = _InverseMass + glm::dot(moment, _InverseInertia * moment);
    return 1.f / (std::max(inverse, 1e-9f) * static_cast<float>(_WheelsOnBody));
}

int WheelCollider::_Begin(float dt, WheelSpinBatch& batch) {
    Probe& probe = _Probe;
    Rigidbody* body = _Body;
    const float radius = _Radius;
    const float distance = _SuspensionDistance;
    const float maxOmega = MaxRimSpeed / radius;
    const float bump = probe.BumpImpulse / dt;

    if (!probe.Grounded) {
        if (bump > 0) {
            const Vector3 push = probe.Ground.Normal * bump;
            body->AddForceAtPosition(push, probe.Application);
            Rigidbody* other = probe.Ground.Rigidbody;
            if (other != nullptr && other != body) other->AddForceAtPosition(-push, probe.Ground.Point);
        }
        _ClearContact();
        _SpinInAir(dt);
        _Omega = std::clamp(_Omega, -maxOmega, maxOmega);
        _SpinAngle = math::Repeat(_SpinAngle + _Omega * dt * math::Rad2Deg, 360.f);
        return -1;
    }

    const Vector3 normal = probe.Ground.Normal;
    const Vector3 velocity = probe.Velocity;
    const float compressionSpeed = probe.CompressionSpeed;
    const Quaternion frame = GetTransform().Rotation();

    // Suspension. Forces tuned to the mass the body offers at the wheel (shared by all its
    // wheels, which may push together) cannot overshoot in one step, whether the body
    // slides, rolls, pitches or yaws.
    const float heave = _ResponseMass(normal);
    const float compression = distance - probe.Travel;
    // Stiffer than the step can integrate would oscillate ever more: soften to the limit.
    const float spring = std::min(_Spring.Spring, heave / (dt * dt));
    const float dampingLimit = heave * std::fabs(compressionSpeed) / dt;
    const float damping = std::clamp(_Spring.Damper * compressionSpeed, -dampingLimit, dampingLimit);
    const float load = std::max({0.f, spring * (compression - _Spring.TargetPosition * distance) + damping, bump});
    probe.Load = load;

    // Contact frame: the steered wheel's forward direction laid into the ground plane.
    const float steer = _SteerAngle * math::Deg2Rad;
    const float cosSteer = std::cos(steer), sinSteer = std::sin(steer);
    const Vector3 forward0 = math::Forward(frame), right0 = math::Right(frame);
    const Vector3 wheelForward = cosSteer * forward0 + sinSteer * right0;
    Vector3 forward = wheelForward - normal * glm::dot(wheelForward, normal);
    float forwardLength = glm::length(forward);
    if (forwardLength < 1e-4f) {
        // Rolling straight into the ground (a wheel against a wall): roll along the axle's normal.
        forward = glm::cross(cosSteer * right0 - sinSteer * forward0, normal);
        forwardLength = glm::length(forward);
    }
    forward = forwardLength > 1e-6f ? forward / forwardLength : forward0;
    const Vector3 sideways = glm::cross(normal, forward);
    const float vx = glm::dot(velocity, forward);
    const float vy = glm::dot(velocity, sideways);
    probe.Forward = forward;
    probe.Sideways = sideways;
    probe.GroundSpeed = vx;
    probe.SideSpeed = vy;

    // Tyre constants of this step: deflection stiffness and damping per direction.
    const float massX = _ResponseMass(forward), massY = _ResponseMass(sideways);
    const float sigma0 = StepStiffness * StepStiffness * massX / (dt * dt);
    const float sigma1 = 2.f * TyreDamping * StepStiffness * massX / dt;
    const float sigma0Y = StepStiffness * StepStiffness * massY / (dt * dt);
    const float sigma1Y = 2.f * TyreDamping * StepStiffness * massY / dt;
    const float gripX = load * _ForwardFriction.Stiffness;
    const float gripY = load * _SidewaysFriction.Stiffness;
    const float maxX = gripX * _ForwardFriction.PeakValue();
    const float maxY = gripY * _SidewaysFriction.PeakValue();
    const float absVx = std::fabs(vx);
    const float referenceSpeed = std::max(absVx, TinySpeed);

    // Sideways: the ground speed is fixed for the step, so one exact update does.
    float forceY = 0;
    if (maxY > 0) {
        const float slipSpeed = -vy;
        const float angle = std::atan2(std::fabs(vy), absVx);
        // |vy| / curve(angle), through SlipPerValue so that vy -> 0 stays finite.
        const float speedPerAngle = angle > 1e-6f ? std::fabs(vy) / angle : referenceSpeed;
        const float rate = sigma0Y * speedPerAngle * _SidewaysFriction.SlipPerValue(angle) / gripY;
        const float x = std::min(rate * dt, 50.f);
        // (1 - e^-x) / rate, which tends to dt as the rate goes to 0.
        const float gain = x > 1e-4f ? -std::expm1(-x) / rate : dt * (1.f - 0.5f * x);
        const float next = _DeflectionY * std::exp(-x) + slipSpeed * gain;
        forceY = sigma0Y * next + sigma1Y * (next - _DeflectionY) / dt;
        _DeflectionY = next;
    } else {
        _DeflectionY = 0;
    }
    probe.SideForce = forceY;

    // Forward and spin, in sub-steps, in the batch; each is implicit in the tyre's stiffness
    // so that any count is stable.
    const bool slow = glm::length(body->Velocity()) < _SubstepThreshold;
    const int steps = slow ? _StepsBelow : _StepsAbove;
    probe.Steps = steps;
    const float h = dt / static_cast<float>(steps);
    if (maxX > 0) {
        const int lane = batch.Add(_ForwardFriction);
        batch.Omega[lane] = _Omega;
        batch.Deflection[lane] = _DeflectionX;
        batch.GroundSpeed[lane] = vx;
        batch.Radius[lane] = radius;
        batch.SpinGain[lane] = h / (0.5f * _Mass * radius * radius);
        batch.Motor[lane] = _MotorTorque;
        batch.Brake[lane] = _BrakeTorque + _RollingResistance * load * radius;
        batch.Damping[lane] = _WheelDampingRate;
        batch.MaxOmega[lane] = maxOmega;
        batch.Sigma0[lane] = sigma0;
        batch.Sigma1[lane] = sigma1;
        batch.InverseMaxForce[lane] = 1.f / maxX;
        const float lateral = maxY > 0 ? forceY / maxY : 0.f;
        batch.LateralShare2[lane] = lateral * lateral;
        batch.RateScale[lane] = sigma0 * referenceSpeed / gripX;
        batch.InverseSpeed[lane] = 1.f / referenceSpeed;
        batch.H[lane] = h;
        batch.Steps[lane] = steps;
        return lane;
    }
    // No forward grip: the wheel spins as in the air, and the sideways force stands alone.
    _SpinInAir(dt);
    _Omega = std::clamp(_Omega, -maxOmega, maxOmega);
    _DeflectionX = 0;
    probe.ForwardForce = 0;
    probe.SideForce = maxY > 0 && std::fabs(forceY) > maxY ? std::copysign(maxY, forceY) : forceY;
    return -1;
}

void WheelCollider::_End(float dt, const WheelSpinBatch& batch, int lane) {
    Probe& probe = _Probe;
    if (!probe.Grounded) return;
    if (lane >= 0) {
        _Omega = batch.Omega[lane];
        _DeflectionX = batch.Deflection[lane];
        const float steps = static_cast<float>(probe.Steps);
        probe.ForwardForce = batch.ForceSum[lane] / steps;
        probe.SideForce *= batch.ScaleSum[lane] / steps;
    }
    Rigidbody* body = _Body;
    const RaycastHit& ground = probe.Ground;

    // One force per step on the body, at the application point on the suspension axis. The
    // ground pushes along its normal (the suspension's linkage carries what is not along the
    // travel), so a body that pitches or rolls is not pushed along the ground by its springs.
    const Vector3 total = ground.Normal * probe.Load + probe.Forward * probe.ForwardForce + probe.Sideways * probe.SideForce;
    body->AddForceAtPosition(total, probe.Application);
    if (ground.Rigidbody != nullptr && ground.Rigidbody != body) ground.Rigidbody->AddForceAtPosition(-total, ground.Point);

    _Grounded = true;
    _Travel = probe.Travel;
    const float slipDenominator = std::max(std::fabs(probe.GroundSpeed), SlipFloorSpeed);
    _Hit.Point = ground.Point;
    _Hit.Normal = ground.Normal;
    _Hit.ForwardDir = probe.Forward;
    _Hit.SidewaysDir = probe.Sideways;
    _Hit.Force = probe.Load;
    _Hit.ForwardSlip = (_Omega * _Radius - probe.GroundSpeed) / slipDenominator;
    _Hit.SidewaysSlip = std::atan(probe.SideSpeed / slipDenominator);
    _Hit.Collider = ground.Collider;
    _SpinAngle = math::Repeat(_SpinAngle + _Omega * dt * math::Rad2Deg, 360.f);
}

} // namespace engine
