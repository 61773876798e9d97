#pragma once
// A rigid body: its object (and the colliders on it and below it, down to the next body)
// moves under the physics world. While the component is enabled on an active object the
// body is in the world; otherwise its colliders belong to the next body up, or are static.
//
// Units: kg, m, s; velocities in world space, angular ones in rad/s (like every physics
// API; everything else in the engine is in degrees). Writes to the object's transform are
// teleports, applied before the next step (velocities kept). Physics writes the transform
// of every awake dynamic body after each step, also when the body sits under another moving
// object (a dynamic child keeps its own world pose).
//
// Mass properties: the mass is shared among the non-trigger colliders by volume; the centre
// of mass is their mass centre unless set explicitly (an explicit centre survives changes of
// mass and colliders); the inertia tensor comes from the colliders, about their own mass
// centre. A body without colliders has the inertia of a 1 m cube.
// Drag: each step, before the step's forces act, the velocity is multiplied by
// 1 / (1 + Drag * dt) (angular velocity alike, with AngularDrag).
// Sleeping: a body slower than 0.05 m/s and 0.05 rad/s for 2 s falls asleep.
#include "engine/core/Component.h"
#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/ValueRule.h"
#include "engine/physics/ForceMode.h"

namespace engine {

class BulletWorld;
struct BodyRecord;

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    // What the setters and the loader accept (a loaded value they refuse keeps the default).
    static constexpr ValueRule<float> MassRule{[](const float& mass) { return std::isfinite(mass) && mass >= 1e-7f; },
                                               "must be finite and at least 1e-07"};
    static constexpr ValueRule<float> DragRule = rules::NonNegative;

    float Mass() const { return _Mass; } // kg
    // A mass MassRule refuses becomes 1e-7 kg, with an error line.
    void SetMass(float mass);
    float Drag() const { return _Drag; } // 1/s
    // A drag DragRule refuses is ignored, with an error line (also for AngularDrag).
    void SetDrag(float drag);
    float AngularDrag() const { return _AngularDrag; } // 1/s
    void SetAngularDrag(float drag);
    bool UseGravity() const { return _UseGravity; }
    void SetUseGravity(bool useGravity);
    // A kinematic body is moved only by its transform and MovePosition/MoveRotation; it
    // pushes dynamic bodies and ignores forces.
    bool IsKinematic() const { return _IsKinematic; }
    void SetIsKinematic(bool kinematic);

    // Centre of mass along the object's local axes, in metres from its origin (its scale does
    // not apply); automatic until set.
    Vector3 CenterOfMass() const;
    void SetCenterOfMass(const Vector3& localPoint);
    // Back to the automatic centre computed from the colliders.
    void ResetCenterOfMass();
    bool HasExplicitCenterOfMass() const { return _ExplicitCenter; }
    Vector3 WorldCenterOfMass() const;
    // Principal moments of inertia (kg m^2) and the rotation of their axes in local space.
    Vector3 InertiaTensor() const;
    Quaternion InertiaTensorRotation() const;

    Vector3 Velocity() const;            // m/s, world
    void SetVelocity(const Vector3& velocity);
    Vector3 AngularVelocity() const;     // rad/s, world
    void SetAngularVelocity(const Vector3& velocity);
    // Velocity of the body at a world point (m/s).
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // World pose of the object; setting it is a teleport (same as writing the transform).
    Vector3 Position() const;
    void SetPosition(const Vector3& position);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& rotation);
    // Kinematic moves: the body travels to the target during the next step (with the matching
    // velocity, so it pushes what is in the way). On a dynamic body they act as teleports.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    // Forces wake the body; zero vectors and kinematic bodies are ignored. Force and
    // Acceleration act over the next step; Impulse and VelocityChange change the velocity now.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
    // The force at a world point: the same force at the centre of mass plus its moment.
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);

    // Sleeping bodies are not simulated until touched, pushed or written to.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // True while the body is in the world.
    bool IsInWorld() const { return _Record != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    // Leaves the world at once: nothing destroyed takes part in a later step.
    void OnMarkedDestroyed() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Mass", &Rigidbody::_Mass, MassRule);
        type.Field("Drag", &Rigidbody::_Drag, DragRule);
        type.Field("AngularDrag", &Rigidbody::_AngularDrag, DragRule);
        type.Field("UseGravity", &Rigidbody::_UseGravity);
        type.Field("IsKinematic", &Rigidbody::_IsKinematic);
    }

private:
    friend class BulletWorld;

    BodyRecord* _Record = nullptr;
    float _Mass = 1;
    float _Drag = 0;
    float _AngularDrag = 0.05f;
    bool _UseGravity = true;
    bool _IsKinematic = false;
    bool _ExplicitCenter = false;
    Vector3 _CenterOfMass{0.f};
    // Kept while out of the world, handed to the body when it enters.
    Vector3 _Velocity{0.f};
    Vector3 _AngularVelocity{0.f};
};

} // namespace engine
