/*
 * Each setter stores its value in the component, where it lasts while the body is out of the
 * world, and forwards it to the BulletWorld when _Record is set. A null _Record means there is no
 * Bullet body, so getters then fall back on stored fields or neutral values, and forces are
 * dropped. Enabling asks the scene's PhysicsWorld for a body; disabling or destruction gives it
 * back. Poses go through the object's transform, while velocities, forces and sleep act directly
 * on the Bullet body.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletMathInternal.h"
#include "engine/physics/BulletWorldInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Equal to the lower bound in MassRule, so the fallback mass is itself an accepted one.
constexpr float MinimumMass = 1e-7f; // kg

// Exact comparison with no tolerance: even a tiny force or velocity counts as non-zero and wakes
// the body.
bool IsZero(const Vector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
} // namespace

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() { PhysicsWorld::Of(GetObject().GetScene()).Internal().AddBody(*this); }

void Rigidbody::OnDisable() {
    if (_Record != nullptr) _Record->World->RemoveBody(*this);
}

// Overlaps with OnDisable, so the null test must stay: a body that is already out has no record to
// reach its world through.
void Rigidbody::OnMarkedDestroyed() {
    if (_Record != nullptr) _Record->World->RemoveBody(*this);
}

// NaN, infinity, zero and negative masses all end up as the minimum. The previous mass is not
// kept, unlike a refused drag.
void Rigidbody::SetMass(float mass) {
    if (!MassRule.Accepts(mass)) {
        Log::Error("Rigidbody '" + GetObject().Name + "': mass " + math::FormatGeneral(mass) + " " +
                   std::string(MassRule.Requirement) + "; using 1e-07");
        mass = MinimumMass;
    }
    _Mass = mass;
    if (_Record == nullptr) return;
    _Record->World->UpdateMass(*_Record);
    _Record->World->Wake(*_Record);
}

void Rigidbody::SetDrag(float drag) {
    // RefuseValue returns true for a refused value, and the return then leaves both the field and
    // the Bullet body as they were.
    if (RefuseValue(DragRule, drag, "Rigidbody ", GetObject().Name, "drag")) return;
    _Drag = drag;
    if (_Record != nullptr) _Record->World->UpdateDrag(*_Record);
}

void Rigidbody::SetAngularDrag(float drag) {
    if (RefuseValue(DragRule, drag, "Rigidbody ", GetObject().Name, "angular drag")) return;
    _AngularDrag = drag;
    if (_Record != nullptr) _Record->World->UpdateDrag(*_Record);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    // Writing the value it already has must not wake a sleeping body, so repeated calls stop here.
    if (_UseGravity == useGravity) return;
    _UseGravity = useGravity;
    if (_Record == nullptr) return;
    _Record->World->UpdateGravity(*_Record);
    _Record->World->Wake(*_Record);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (_IsKinematic == kinematic) return;
    _IsKinematic = kinematic;
    if (_Record != nullptr) _Record->World->UpdateKinematic(*_Record);
}

// An explicit centre wins in or out of the world. The automatic one lives in the record, so
// without a record the answer is the object's origin.
Vector3 Rigidbody::CenterOfMass() const {
    if (_ExplicitCenter) return _CenterOfMass;
    return _Record != nullptr ? _Record->AutomaticCenter : Vector3(0.f);
}

void Rigidbody::SetCenterOfMass(const Vector3& localPoint) {
    // Both fields are written before UpdateMass, because the call passes only the record and not
    // the new centre.
    _CenterOfMass = localPoint;
    _ExplicitCenter = true;
    if (_Record != nullptr) _Record->World->UpdateMass(*_Record);
}

void Rigidbody::ResetCenterOfMass() {
    _ExplicitCenter = false;
    if (_Record != nullptr) _Record->World->UpdateMass(*_Record);
}

// In the world this is Bullet's own pose, not the transform's. Outside, the local centre is
// rotated and moved but not scaled: centre (0,1,0) on an object at (5,0,0) turned 90 degrees about
// z gives (4,0,0).
Vector3 Rigidbody::WorldCenterOfMass() const {
    if (_Record != nullptr) return FromBullet(_Record->Body->getCenterOfMassPosition());
    const Transform& transform = GetTransform();
    return transform.Position() + transform.Rotation() * CenterOfMass();
}

// Zero stands for "no finite inertia to report", so callers must not divide by it.
Vector3 Rigidbody::InertiaTensor() const {
    if (_Record == nullptr || _Record->IsKinematic()) return Vector3(0.f);
    return FromBullet(_Record->Body->getLocalInertia());
}

Quaternion Rigidbody::InertiaTensorRotation() const {
    if (_Record == nullptr) return Quaternion(1.f, 0.f, 0.f, 0.f);
    return RotationOf(_Record->MassFrame);
}

Vector3 Rigidbody::Velocity() const {
    return _Record != nullptr ? FromBullet(_Record->Body->getLinearVelocity()) : _Velocity;
}

// Out of the world the value waits in the field. Setting zero stops an awake body but does not
// wake a sleeping one.
void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (_Record == nullptr) {
        _Velocity = velocity;
        return;
    }
    if (_Record->IsKinematic()) return;
    _Record->Body->setLinearVelocity(ToBullet(velocity));
    if (!IsZero(velocity)) _Record->World->Wake(*_Record);
}

Vector3 Rigidbody::AngularVelocity() const {
    return _Record != nullptr ? FromBullet(_Record->Body->getAngularVelocity()) : _AngularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    if (_Record == nullptr) {
        _AngularVelocity = velocity;
        return;
    }
    if (_Record->IsKinematic()) return;
    _Record->Body->setAngularVelocity(ToBullet(velocity));
    if (!IsZero(velocity)) _Record->World->Wake(*_Record);
}

// Linear velocity plus spin cross arm: spinning at (0,2,0) rad/s, a point 1 m along x from the
// centre of mass gains (0,0,-2) m/s. Despite its name, Bullet's function takes the arm along world
// axes, measured from the centre of mass.
Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    if (_Record == nullptr) return _Velocity + glm::cross(_AngularVelocity, worldPoint - WorldCenterOfMass());
    const btRigidBody& body = *_Record->Body;
    return FromBullet(body.getVelocityInLocalPoint(ToBullet(worldPoint) - body.getCenterOfMassPosition()));
}

Vector3 Rigidbody::Position() const { return GetTransform().Position(); }
void Rigidbody::SetPosition(const Vector3& position) { GetTransform().SetPosition(position); }
Quaternion Rigidbody::Rotation() const { return GetTransform().Rotation(); }
void Rigidbody::SetRotation(const Quaternion& rotation) { GetTransform().SetRotation(rotation); }

// In the world only a target is stored, so a later call before the step replaces an earlier one.
// Position and rotation have separate flags, so either can be moved without the other.
void Rigidbody::MovePosition(const Vector3& position) {
    if (_Record == nullptr) {
        GetTransform().SetPosition(position);
        return;
    }
    _Record->TargetPosition = position;
    _Record->HasTargetPosition = true;
    _Record->World->QueueMove(*_Record);
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (_Record == nullptr) {
        GetTransform().SetRotation(rotation);
        return;
    }
    _Record->TargetRotation = glm::normalize(rotation);
    _Record->HasTargetRotation = true;
    _Record->World->QueueMove(*_Record);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (_Record == nullptr || _Record->IsKinematic() || IsZero(force)) return;
    btRigidBody& body = *_Record->Body;
    const btVector3 f = ToBullet(force);
    switch (mode) {
    case ForceMode::Force: body.applyCentralForce(f); break;
    // Dividing by the inverse mass multiplies by the mass: 3 m/s^2 on a 2 kg body (inverse 0.5)
    // becomes 6 N.
    case ForceMode::Acceleration: body.applyCentralForce(f / body.getInvMass()); break;
    case ForceMode::Impulse: body.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + f); break;
    }
    // Bullet's apply and set calls do not activate a body, so without this a sleeping one would
    // stay still.
    _Record->World->Wake(*_Record);
}

void Rigidbody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
    AddForce(GetTransform().Rotation() * localForce, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (_Record == nullptr || _Record->IsKinematic() || IsZero(torque)) return;
    btRigidBody& body = *_Record->Body;
    const btVector3 t = ToBullet(torque);
    switch (mode) {
    case ForceMode::Force: body.applyTorque(t); break;
    case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + t); break;
    case ForceMode::Acceleration: {
        // Torque = I alpha, with the inertia taken in the body's principal frame.
        const btMatrix3x3& basis = body.getCenterOfMassTransform().getBasis();
        // The basis is a pure rotation, so its transpose is its inverse. In this frame the inertia
        // is diagonal and a component-wise product suffices: inertia (1,2,3) with (0,4,0) rad/s^2
        // gives a torque of (0,8,0).
        const btVector3 local = basis.transpose() * t;
        body.applyTorque(basis * (local * body.getLocalInertia()));
        break;
    }
    }
    _Record->World->Wake(*_Record);
}

void Rigidbody::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
    AddTorque(GetTransform().Rotation() * localTorque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (_Record == nullptr || _Record->IsKinematic() || IsZero(force)) return;
    btRigidBody& body = *_Record->Body;
    const btVector3 f = ToBullet(force);
    const btVector3 arm = ToBullet(worldPoint) - body.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force: body.applyForce(f, arm); break;
    case ForceMode::Acceleration: body.applyForce(f / body.getInvMass(), arm); break;
    case ForceMode::Impulse: body.applyImpulse(f, arm); break;
    // Scaled by mass so the centre of mass changes speed by exactly `force`; the spin gained still
    // depends on the arm and the inertia.
    case ForceMode::VelocityChange: body.applyImpulse(f / body.getInvMass(), arm); break;
    }
    _Record->World->Wake(*_Record);
}

bool Rigidbody::IsSleeping() const {
    return _Record != nullptr && _Record->Body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (_Record == nullptr) return;
    btRigidBody& body = *_Record->Body;
    // Velocities are cleared first so the body does not resume its old motion on waking. The state
    // is forced because setActivationState is ignored for bodies with deactivation disabled.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (_Record != nullptr) _Record->World->Wake(*_Record);
}

} // namespace engine
