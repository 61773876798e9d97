/*
 * Translates the joint's per-axis motions and limits into Bullet constraints. The setters store a
 * value and call MotionChanged; ApplyMotion then reads all the fields together and writes them to
 * the constraint. Locked and free axes, and all angular limits, go to the 6-degree constraint,
 * while limited translation axes share one SoftDistanceLimit kept in the same JointRecord.
 */
#include "engine/physics/ConfigurableJoint.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/JointRecordInternal.h"

namespace engine {

namespace {
// The middle angle of Bullet's rotation order cannot pass 90 degrees.
constexpr float MaximumYLimit = 89.9f;

// `low` and `high` bound the own body's angle relative to the connected one; Bullet measures
// the opposite rotation.
void SetAngular(btGeneric6DofSpring2Constraint& constraint, int index, JointMotion motion, float low, float high) {
    // Swapping and negating the bounds turns the range around: low -20 and high 45 become -45 to
    // 20 degrees, passed in radians. Free uses 1 and -1 because Bullet treats a lower limit above
    // the upper one as no limit.
    switch (motion) {
    case JointMotion::Locked: constraint.setLimit(index, 0, 0); break;
    case JointMotion::Limited: constraint.setLimit(index, -high * math::Deg2Rad, -low * math::Deg2Rad); break;
    case JointMotion::Free: constraint.setLimit(index, 1, -1); break;
    }
}
} // namespace

void ConfigurableJoint::SetXMotion(JointMotion motion) {
    _XMotion = motion;
    MotionChanged();
}
void ConfigurableJoint::SetYMotion(JointMotion motion) {
    _YMotion = motion;
    MotionChanged();
}
void ConfigurableJoint::SetZMotion(JointMotion motion) {
    _ZMotion = motion;
    MotionChanged();
}
void ConfigurableJoint::SetAngularXMotion(JointMotion motion) {
    _AngularXMotion = motion;
    MotionChanged();
}
void ConfigurableJoint::SetAngularYMotion(JointMotion motion) {
    _AngularYMotion = motion;
    MotionChanged();
}
void ConfigurableJoint::SetAngularZMotion(JointMotion motion) {
    _AngularZMotion = motion;
    MotionChanged();
}
void ConfigurableJoint::SetLinearLimit(float limit) {
    if (RefuseValue(rules::NonNegative, limit, "ConfigurableJoint on ", GetObject().Name, "linear limit")) return;
    _LinearLimit = limit;
    MotionChanged();
}
void ConfigurableJoint::SetLinearLimitSpring(float spring) {
    if (RefuseValue(rules::NonNegative, spring, "ConfigurableJoint on ", GetObject().Name, "linear limit spring")) return;
    _LinearLimitSpring = spring;
    MotionChanged();
}
void ConfigurableJoint::SetLinearLimitDamper(float damper) {
    if (RefuseValue(rules::NonNegative, damper, "ConfigurableJoint on ", GetObject().Name, "linear limit damper")) return;
    _LinearLimitDamper = damper;
    MotionChanged();
}
void ConfigurableJoint::SetLowAngularXLimit(float degrees) {
    _LowAngularXLimit = degrees;
    MotionChanged();
}
void ConfigurableJoint::SetHighAngularXLimit(float degrees) {
    _HighAngularXLimit = degrees;
    MotionChanged();
}
void ConfigurableJoint::SetAngularYLimit(float degrees) {
    // Kept non-negative because ApplyMotion uses it as -y to y; a negative value would cross the
    // bounds, which Bullet reads as free.
    _AngularYLimit = std::abs(degrees);
    MotionChanged();
}
void ConfigurableJoint::SetAngularZLimit(float degrees) {
    _AngularZLimit = std::abs(degrees);
    MotionChanged();
}

float ConfigurableJoint::AnchorSeparation() const {
    const JointRecord* record = Record();
    if (record == nullptr || !record->Built()) return 0;
    const btGeneric6DofSpring2Constraint& constraint = *record->Constraint;
    // Each frame offset is relative to its body's centre of mass, so that transform takes the
    // anchor to world space. Body A is the connected side and body B the own side.
    const btVector3 connected = constraint.getRigidBodyA().getCenterOfMassTransform() * constraint.getFrameOffsetA().getOrigin();
    const btVector3 own = constraint.getRigidBodyB().getCenterOfMassTransform() * constraint.getFrameOffsetB().getOrigin();
    return (own - connected).length();
}

void ConfigurableJoint::ApplyMotion(JointRecord& record) const {
    btGeneric6DofSpring2Constraint& constraint = *record.Constraint;
    const JointMotion linear[3] = {_XMotion, _YMotion, _ZMotion};
    bool limited[3];
    bool anyLimited = false;
    for (int axis = 0; axis < 3; ++axis) {
        // Limited axes are free for the 6-degree constraint: the distance limit holds them.
        if (linear[axis] == JointMotion::Locked) constraint.setLimit(axis, 0, 0);
        else constraint.setLimit(axis, 1, -1);
        limited[axis] = linear[axis] == JointMotion::Limited;
        anyLimited = anyLimited || limited[axis];
    }
    // The two limits are set one at a time and may cross, so they are sorted here: low 30 with
    // high -10 gives the range -10 to 30.
    SetAngular(constraint, 3, _AngularXMotion, std::min(_LowAngularXLimit, _HighAngularXLimit),
               std::max(_LowAngularXLimit, _HighAngularXLimit));
    const float y = std::min(_AngularYLimit, MaximumYLimit);
    SetAngular(constraint, 4, _AngularYMotion, -y, y);
    SetAngular(constraint, 5, _AngularZMotion, -_AngularZLimit, _AngularZLimit);

    // A limit made earlier must still go through the lines below, so that setEnabled can switch it
    // off when no axis is limited any more.
    if (!anyLimited && !record.Limit) return;
    if (!record.Limit) {
        record.Limit = std::make_unique<SoftDistanceLimit>(constraint.getRigidBodyA(), constraint.getRigidBodyB(),
                                                           constraint.getFrameOffsetA(),
                                                           constraint.getFrameOffsetB().getOrigin());
        // Bullet keeps only this pointer, so LimitFeedback has to live as long as the limit; both
        // sit in the record.
        record.Limit->setJointFeedback(&record.LimitFeedback);
        record.Limit->enableFeedback(true);
    }
    // A reused limit still holds the frames from its last update, so they are copied again from
    // the constraint.
    record.Limit->SetFrames(constraint.getFrameOffsetA(), constraint.getFrameOffsetB().getOrigin());
    record.Limit->SetAxes(limited[0], limited[1], limited[2]);
    record.Limit->SetLimit(_LinearLimit);
    record.Limit->SetSpring(_LinearLimitSpring, _LinearLimitDamper);
    record.Limit->setEnabled(anyLimited);
}

} // namespace engine
