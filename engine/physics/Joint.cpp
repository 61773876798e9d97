/*
 * Keeps a joint's settings and tells its world record when they change. Enabling captures the rest
 * rotation and adds the joint to the scene's world; disabling or destroying removes it through the
 * record. In between, setters raise one of two flags: NeedsBuild for bodies and frames,
 * NeedsMotion for limits and springs.
 */
#include "engine/physics/Joint.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletMathInternal.h"
#include "engine/physics/BulletWorldInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Joint::~Joint() = default;

void Joint::OnEnable() {
    // The flag is kept once true, so a joint whose connected body has gone still waits for one.
    // Loaded fields bypass SetConnectedBody, hence the check here.
    _WantsConnectedBody = _WantsConnectedBody || ConnectedBody() != nullptr;
    CaptureRest();
    PhysicsWorld::Of(GetObject().GetScene()).Internal().AddJoint(*this);
}

void Joint::OnDisable() {
    if (_Record != nullptr) _Record->World->RemoveJoint(*this);
}

void Joint::OnMarkedDestroyed() {
    if (_Record != nullptr) _Record->World->RemoveJoint(*this);
}

void Joint::CaptureRest() {
    const Quaternion own = GetTransform().Rotation();
    const Rigidbody* connected = ConnectedBody();
    // With the connected body turned 30 degrees and the own one 50 about the same axis, the rest
    // rotation is 20 degrees.
    _RestRotation = connected != nullptr ? glm::normalize(glm::inverse(connected->GetTransform().Rotation()) * own) : own;
}

void Joint::SetConnectedBody(Rigidbody* body) {
    _ConnectedBody = body;
    // Passing null clears the wait, so the joint ties to the world instead.
    _WantsConnectedBody = body != nullptr;
    CaptureRest();
    FramesChanged();
}

void Joint::SetAnchor(const Vector3& localPoint) {
    _Anchor = localPoint;
    FramesChanged();
}

void Joint::SetConnectedAnchor(const Vector3& point) {
    _ConnectedAnchor = point;
    FramesChanged();
}

void Joint::SetAxis(const Vector3& localAxis) {
    if (RefuseValue(AxisRule, localAxis, "Joint on ", GetObject().Name, "axis")) return;
    _Axis = localAxis;
    FramesChanged();
}

Vector3 Joint::SecondaryAxis() const {
    const Vector3 axis = glm::normalize(_Axis);
    const Vector3 forward(0.f, 0.f, 1.f);
    // Within about 2.6 degrees of forward, either way, the projection below would be too short to
    // normalize reliably.
    const Vector3 reference = std::abs(glm::dot(axis, forward)) > 0.999f ? Vector3(1.f, 0.f, 0.f) : forward;
    // Removes the part along the axis: (0, 0.6, 0.8) gives (0, -0.48, 0.36), normalized to (0,
    // -0.8, 0.6).
    return glm::normalize(reference - axis * glm::dot(axis, reference));
}

void Joint::SetBreakForce(float force) { _BreakForce = force; }
void Joint::SetBreakTorque(float torque) { _BreakTorque = torque; }

void Joint::SetEnableCollision(bool enable) {
    if (_EnableCollision == enable) return;
    _EnableCollision = enable;
    FramesChanged();
}

bool Joint::IsActive() const { return _Record != nullptr && _Record->Built(); }

Vector3 Joint::CurrentForce() const {
    if (!IsActive()) return Vector3(0.f);
    btVector3 force, torque;
    JointLoad(*_Record, force, torque);
    return FromBullet(force);
}

Vector3 Joint::CurrentTorque() const {
    if (!IsActive()) return Vector3(0.f);
    btVector3 force, torque;
    JointLoad(*_Record, force, torque);
    return FromBullet(torque);
}

void Joint::MotionChanged() {
    if (_Record != nullptr) _Record->NeedsMotion = true;
}

void Joint::FramesChanged() {
    // Without a record nothing is lost: a new one starts with NeedsBuild set.
    if (_Record != nullptr) _Record->NeedsBuild = true;
}

} // namespace engine
