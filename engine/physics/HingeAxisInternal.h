#pragma once
// The free axis of a hinge: the joint frame's X axis, about which the own body (Bullet's B)
// turns relative to the connected one (A). Adds what the 6-degree constraint does not do to
// the hinge's liking: a spring and damper towards a target angle, solved implicitly so that
// any stiffness stays stable and keeps its units (N m per radian, N m s per radian), and angle
// limits that stop the body exactly at the limit and may bounce it back.
#include <btBulletDynamicsCommon.h>

namespace engine {

// The twist of frame `b` relative to frame `a` about a's X axis (rad, -pi..pi), positive as
// for a rotation by that angle about the axis.
btScalar TwistAngle(const btTransform& a, const btTransform& b);

class HingeAxis : public btTypedConstraint {
public:
    // Frames: the joint frame in each body's centre-of-mass frame.
    HingeAxis(btRigidBody& connected, btRigidBody& own, const btTransform& frameInConnected,
              const btTransform& frameInOwn);

    void SetFrames(const btTransform& frameInConnected, const btTransform& frameInOwn);
    // Angles in radians; a spring of 0 with a damper of 0 is off.
    void SetSpring(bool use, btScalar spring, btScalar damper, btScalar targetAngle);
    // Bounciness 0..1: the share of the approach speed kept when a limit is hit.
    void SetLimits(bool use, btScalar low, btScalar high, btScalar bounciness);
    // The own body's rotation about the axis relative to the connected body (rad, -pi..pi).
    btScalar Angle() const;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    btTransform _FrameA;
    btTransform _FrameB;
    bool _UseSpring = false;
    btScalar _Spring = 0;
    btScalar _Damper = 0;
    btScalar _Target = 0;
    bool _UseLimits = false;
    btScalar _Low = 0;
    btScalar _High = 0;
    btScalar _Bounciness = 0;
};

} // namespace engine
