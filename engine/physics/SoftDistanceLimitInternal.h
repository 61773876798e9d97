#pragma once
// A one-sided distance limit between two anchor points, measured on a chosen subset of the
// joint frame's axes, softened by a spring and damper (solved implicitly, so stiff springs
// stay stable). It only pulls the anchors together; inside the limit it does nothing.
#include <btBulletDynamicsCommon.h>

namespace engine {

class SoftDistanceLimit : public btTypedConstraint {
public:
    // `frameInConnected`: joint frame (its basis gives the axes) in body A's centre-of-mass
    // frame; `pivotInOwn`: the own anchor in body B's centre-of-mass frame.
    SoftDistanceLimit(btRigidBody& connected, btRigidBody& own, const btTransform& frameInConnected,
                      const btVector3& pivotInOwn);

    void SetFrames(const btTransform& frameInConnected, const btVector3& pivotInOwn);
    void SetAxes(bool x, bool y, bool z);
    void SetLimit(btScalar distance) { _Limit = distance; }
    // Spring 0 (or less) makes the limit hard.
    void SetSpring(btScalar spring, btScalar damper) {
        _Spring = spring;
        _Damper = damper;
    }
    // Current distance of the anchors on the limited axes (m).
    btScalar Separation() const;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    // Offset of the own anchor from the connected one, keeping only the limited axes.
    btVector3 LimitedOffset(btVector3& pivotA, btVector3& pivotB) const;

    btTransform _Frame;
    btVector3 _Pivot;
    bool _Axes[3] = {false, false, false};
    btScalar _Limit = 0;
    btScalar _Spring = 0;
    btScalar _Damper = 0;
};

} // namespace engine
