#include "engine/physics/HingeAxisInternal.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Share of a limit violation removed per step (Bullet's usual joint ERP).
constexpr btScalar LimitCorrection = 0.2f;
// Approach speeds below this (rad/s) do not bounce, so a body can come to rest on a limit.
constexpr btScalar BounceThreshold = 0.1f;

btScalar Wrap(btScalar angle) {
    if (angle > SIMD_PI) angle -= SIMD_2_PI;
    if (angle < -SIMD_PI) angle += SIMD_2_PI;
    return angle;
}
} // namespace

btScalar TwistAngle(const btTransform& a, const btTransform& b) {
    const btQuaternion relative = a.getRotation().inverse() * b.getRotation();
    return Wrap(2 * std::atan2(relative.x(), relative.w()));
}

HingeAxis::HingeAxis(btRigidBody& connected, btRigidBody& own, const btTransform& frameInConnected,
                     const btTransform& frameInOwn)
    : btTypedConstraint(D6_CONSTRAINT_TYPE, connected, own), _FrameA(frameInConnected), _FrameB(frameInOwn) {}

void HingeAxis::SetFrames(const btTransform& frameInConnected, const btTransform& frameInOwn) {
    _FrameA = frameInConnected;
    _FrameB = frameInOwn;
}

void HingeAxis::SetSpring(bool use, btScalar spring, btScalar damper, btScalar targetAngle) {
    _UseSpring = use && (spring > 0 || damper > 0);
    _Spring = std::max(spring, btScalar(0));
    _Damper = std::max(damper, btScalar(0));
    _Target = targetAngle;
}

void HingeAxis::SetLimits(bool use, btScalar low, btScalar high, btScalar bounciness) {
    _UseLimits = use;
    _Low = low;
    _High = high;
    _Bounciness = std::clamp(bounciness, btScalar(0), btScalar(1));
}

btScalar HingeAxis::Angle() const {
    return TwistAngle(m_rbA.getCenterOfMassTransform() * _FrameA, m_rbB.getCenterOfMassTransform() * _FrameB);
}

void HingeAxis::getInfo1(btConstraintInfo1* info) {
    // Fixed rows: getInfo2 leaves an idle one with zero bounds.
    info->nub = 0;
    info->m_numConstraintRows = (_UseSpring ? 1 : 0) + (_UseLimits ? 1 : 0);
}

void HingeAxis::getInfo2(btConstraintInfo2* info) {
    const btVector3 axis = (m_rbA.getCenterOfMassTransform().getBasis() * _FrameA.getBasis()).getColumn(0);
    const btScalar step = btScalar(1) / info->fps;
    // Speeds as the solver will see them: with this step's torques.
    auto spin = [step](const btRigidBody& body) {
        return body.getAngularVelocity() + body.getInvInertiaTensorWorld() * body.getTotalTorque() * step;
    };
    const btScalar speed = axis.dot(spin(m_rbB) - spin(m_rbA));
    const btScalar angle = Angle();
    int row = 0;
    auto open = [&]() {
        const int start = row * info->rowskip;
        for (int i = 0; i < 3; ++i) {
            info->m_J1angularAxis[start + i] = -axis[i];
            info->m_J2angularAxis[start + i] = axis[i];
        }
        info->m_lowerLimit[start] = 0;
        info->m_upperLimit[start] = 0;
        return start;
    };

    if (_UseSpring) {
        const int at = open();
        ++row;
        const btScalar inverseInertia =
            axis.dot(m_rbA.getInvInertiaTensorWorld() * axis) + axis.dot(m_rbB.getInvInertiaTensorWorld() * axis);
        if (inverseInertia > SIMD_EPSILON) {
            const btScalar inertia = btScalar(1) / inverseInertia;
            const btScalar error = Wrap(angle - _Target);
            // Implicit Euler of I a = -k x - c w: the speed at the end of the step.
            info->m_constraintError[at] = (speed - step * _Spring / inertia * error) /
                                          (btScalar(1) + step * _Damper / inertia + step * step * _Spring / inertia);
            info->m_lowerLimit[at] = -SIMD_INFINITY;
            info->m_upperLimit[at] = SIMD_INFINITY;
        }
    }

    if (_UseLimits) {
        const int at = open();
        ++row;
        const btScalar predicted = angle + speed * step;
        if (predicted < _Low) {
            // Stop at the limit, or bounce off it; push back what is already past it.
            btScalar target = angle >= _Low ? (_Low - angle) * info->fps : (_Low - angle) * LimitCorrection * info->fps;
            if (speed < -BounceThreshold) target = std::max(target, -_Bounciness * speed);
            info->m_constraintError[at] = target;
            info->m_lowerLimit[at] = 0;
            info->m_upperLimit[at] = SIMD_INFINITY;
        } else if (predicted > _High) {
            btScalar target = angle <= _High ? (_High - angle) * info->fps : (_High - angle) * LimitCorrection * info->fps;
            if (speed > BounceThreshold) target = std::min(target, -_Bounciness * speed);
            info->m_constraintError[at] = target;
            info->m_lowerLimit[at] = -SIMD_INFINITY;
            info->m_upperLimit[at] = 0;
        }
    }
}

} // namespace engine
