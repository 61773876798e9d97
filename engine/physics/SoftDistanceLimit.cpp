#include "engine/physics/SoftDistanceLimitInternal.h"

#include <algorithm>

namespace engine {

namespace {
// Share of the limit violation a hard limit removes per step (Bullet's usual joint ERP).
constexpr btScalar HardCorrection = 0.2f;
} // namespace

SoftDistanceLimit::SoftDistanceLimit(btRigidBody& connected, btRigidBody& own, const btTransform& frameInConnected,
                                     const btVector3& pivotInOwn)
    : btTypedConstraint(D6_CONSTRAINT_TYPE, connected, own), _Frame(frameInConnected), _Pivot(pivotInOwn) {}

void SoftDistanceLimit::SetFrames(const btTransform& frameInConnected, const btVector3& pivotInOwn) {
    _Frame = frameInConnected;
    _Pivot = pivotInOwn;
}

void SoftDistanceLimit::SetAxes(bool x, bool y, bool z) {
    _Axes[0] = x;
    _Axes[1] = y;
    _Axes[2] = z;
}

btVector3 SoftDistanceLimit::LimitedOffset(btVector3& pivotA, btVector3& pivotB) const {
    const btTransform frame = m_rbA.getCenterOfMassTransform() * _Frame;
    pivotA = frame.getOrigin();
    pivotB = m_rbB.getCenterOfMassTransform() * _Pivot;
    const btVector3 offset = pivotB - pivotA;
    btVector3 limited(0, 0, 0);
    for (int axis = 0; axis < 3; ++axis) {
        if (!_Axes[axis]) continue;
        const btVector3 direction = frame.getBasis().getColumn(axis);
        limited += direction * direction.dot(offset);
    }
    return limited;
}

btScalar SoftDistanceLimit::Separation() const {
    btVector3 a, b;
    return LimitedOffset(a, b).length();
}

void SoftDistanceLimit::getInfo1(btConstraintInfo1* info) {
    // Always one row while the anchors are apart: whether it acts depends on the step's
    // velocities, which getInfo2 sees (an idle row has zero bounds).
    info->nub = 0;
    info->m_numConstraintRows = Separation() > SIMD_EPSILON ? 1 : 0;
}

void SoftDistanceLimit::getInfo2(btConstraintInfo2* info) {
    info->m_lowerLimit[0] = 0;
    info->m_upperLimit[0] = 0;
    btVector3 pivotA, pivotB;
    const btVector3 limited = LimitedOffset(pivotA, pivotB);
    const btScalar distance = limited.length();
    if (distance < SIMD_EPSILON) return;
    const btVector3 normal = limited / distance;
    const btVector3 armA = pivotA - m_rbA.getCenterOfMassPosition();
    const btVector3 armB = pivotB - m_rbB.getCenterOfMassPosition();
    const btVector3 angularA = armA.cross(normal);
    const btVector3 angularB = armB.cross(normal);
    for (int i = 0; i < 3; ++i) {
        info->m_J1linearAxis[i] = -normal[i];
        info->m_J1angularAxis[i] = -angularA[i];
        info->m_J2linearAxis[i] = normal[i];
        info->m_J2angularAxis[i] = angularB[i];
    }
    const btScalar step = btScalar(1) / info->fps;
    // Velocities as the solver will see them: with this step's forces (gravity included).
    auto velocityAt = [step](const btRigidBody& body, const btVector3& arm) {
        const btVector3 linear = body.getLinearVelocity() + body.getTotalForce() * body.getInvMass() * step;
        const btVector3 angular =
            body.getAngularVelocity() + body.getInvInertiaTensorWorld() * body.getTotalTorque() * step;
        return linear + angular.cross(arm);
    };
    const btScalar speed = normal.dot(velocityAt(m_rbB, armB) - velocityAt(m_rbA, armA));
    const btScalar stretch = distance - _Limit;
    btScalar target;
    if (_Spring <= 0) {
        // Hard: stop exactly at the limit when this step would cross it; push back gently
        // what is already beyond (pushing hard would leave the body moving inwards).
        if (stretch + step * speed <= 0) return;
        target = stretch > 0 ? -HardCorrection * stretch * info->fps : -stretch * info->fps;
    } else {
        if (stretch <= 0) return;
        const btScalar inverseMass = m_rbA.getInvMass() + m_rbB.getInvMass() +
                                     angularA.dot(m_rbA.getInvInertiaTensorWorld() * angularA) +
                                     angularB.dot(m_rbB.getInvInertiaTensorWorld() * angularB);
        if (inverseMass < SIMD_EPSILON) return;
        const btScalar mass = btScalar(1) / inverseMass;
        // Implicit Euler of m x'' = -k x - c x' along the normal: the speed at the end of the step.
        target = (speed - step * _Spring / mass * stretch) /
                 (btScalar(1) + step * _Damper / mass + step * step * _Spring / mass);
    }
    info->m_constraintError[0] = target;
    // Only pull the anchors together.
    info->m_lowerLimit[0] = -SIMD_INFINITY;
    info->m_upperLimit[0] = 0;
}

} // namespace engine
