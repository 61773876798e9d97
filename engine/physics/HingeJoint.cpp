/*
 * Holds the settings of a one-axis joint and turns them into Bullet constraint state. Setters only
 * store a value and flag the record through MotionChanged; ApplyMotion later reads the stored
 * fields and writes them to the constraints. Angle and AngularSpeed go the other way, reading the
 * built constraint and converting from radians to degrees. The component's own fields stay in
 * degrees throughout.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/JointRecordInternal.h"

namespace engine {

namespace {
// Rotation about the joint frame's X axis; Bullet's index 3 is the first angular axis.
constexpr int HingeAxisIndex = 3;
} // namespace

void HingeJoint::SetUseLimits(bool use) {
    _UseLimits = use;
    MotionChanged();
}

void HingeJoint::SetLimits(const JointLimitsConfig& limits) {
    // Equal bounds pass, so Min 30 and Max 30 is accepted, while Min 31 and Max 30 or a NaN is
    // refused before anything is stored.
    if (!LimitsRule.Accepts(limits)) {
        LogRefusal("HingeJoint on ", GetObject().Name, "limits",
                   "Min " + DescribeValue(limits.Min) + " Max " + DescribeValue(limits.Max), LimitsRule.Requirement);
        return;
    }
    _Limits = limits;
    MotionChanged();
}

void HingeJoint::SetUseSpring(bool use) {
    _UseSpring = use;
    MotionChanged();
}

void HingeJoint::SetSpring(const JointSpringConfig& spring) {
    _Spring = spring;
    MotionChanged();
}

float HingeJoint::Angle() const {
    const JointRecord* record = Record();
    if (record == nullptr || !record->Built()) return 0;
    const btGeneric6DofSpring2Constraint& constraint = *record->Constraint;
    // Both joint frames are taken to world space from the current body poses, connected body first
    // and own body second; that order sets the sign of the angle.
    return TwistAngle(constraint.getRigidBodyA().getCenterOfMassTransform() * constraint.getFrameOffsetA(),
                      constraint.getRigidBodyB().getCenterOfMassTransform() * constraint.getFrameOffsetB()) *
           math::Rad2Deg;
}

float HingeJoint::AngularSpeed() const {
    const JointRecord* record = Record();
    if (record == nullptr || !record->Built()) return 0;
    const btGeneric6DofSpring2Constraint& constraint = *record->Constraint;
    // Column 0 is the joint's X axis in world space, as the constraint last calculated it. The dot
    // product below drops any spin that is not about it.
    const btVector3 axis = constraint.getCalculatedTransformB().getBasis().getColumn(0);
    const btVector3 relative = constraint.getRigidBodyB().getAngularVelocity() - constraint.getRigidBodyA().getAngularVelocity();
    return relative.dot(axis) * math::Rad2Deg;
}

void HingeJoint::ApplyMotion(JointRecord& record) const {
    btGeneric6DofSpring2Constraint& constraint = *record.Constraint;
    // The 6-degree constraint holds everything but the hinge axis; the axis itself (limits,
    // spring) belongs to the hinge-axis constraint.
    constraint.setLinearLowerLimit(btVector3(0, 0, 0));
    constraint.setLinearUpperLimit(btVector3(0, 0, 0));
    constraint.setLimit(HingeAxisIndex, 1, -1); // lower above upper: free
    // Equal lower and upper limits lock an axis, so the two remaining angular axes (4 and 5)
    // cannot turn.
    constraint.setLimit(HingeAxisIndex + 1, 0, 0);
    constraint.setLimit(HingeAxisIndex + 2, 0, 0);
    // An existing hinge constraint must not return here: when both options are switched off, it
    // has to reach setEnabled below to be disabled. It is kept rather than destroyed.
    if (!_UseSpring && !_UseLimits && !record.Hinge) return;
    if (!record.Hinge) {
        record.Hinge = std::make_unique<HingeAxis>(constraint.getRigidBodyA(), constraint.getRigidBodyB(),
                                                   constraint.getFrameOffsetA(), constraint.getFrameOffsetB());
        // Bullet keeps this pointer, so the record must stay at the same address while the
        // constraint uses it.
        record.Hinge->setJointFeedback(&record.HingeFeedback);
        record.Hinge->enableFeedback(true);
    }
    record.Hinge->SetFrames(constraint.getFrameOffsetA(), constraint.getFrameOffsetB());
    // Only the target is converted, 90 degrees becoming about 1.571; Spring and Damper are already
    // per radian.
    record.Hinge->SetSpring(_UseSpring, _Spring.Spring, _Spring.Damper, _Spring.TargetPosition * math::Deg2Rad);
    record.Hinge->SetLimits(_UseLimits, _Limits.Min * math::Deg2Rad, _Limits.Max * math::Deg2Rad, _Limits.Bounciness);
    record.Hinge->setEnabled(_UseSpring || _UseLimits);
}

} // namespace engine
