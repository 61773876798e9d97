#pragma once
// The world's state for one joint: a 6-degree-of-freedom constraint between the connected
// body (Bullet's body A; the fixed world body without one) and the own body (Bullet's B),
// plus a soft distance limit for limited linear axes and the free axis of hinges (spring, limits).
#include <cstdint>
#include <memory>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"
#include "engine/physics/HingeAxisInternal.h"
#include "engine/physics/SoftDistanceLimitInternal.h"

namespace engine {

class BulletWorld;
class Joint;
struct BodyRecord;

struct JointRecord {
    Joint* Owner = nullptr;
    BulletWorld* World = nullptr;
    std::uint32_t Id = 0;
    BodyRecord* Own = nullptr;       // set while built
    BodyRecord* Connected = nullptr; // null: the world
    std::unique_ptr<btGeneric6DofSpring2Constraint> Constraint;
    std::unique_ptr<SoftDistanceLimit> Limit;
    std::unique_ptr<HingeAxis> Hinge;
    btJointFeedback Feedback;
    btJointFeedback LimitFeedback;
    btJointFeedback HingeFeedback;
    bool NeedsBuild = true;    // bodies or frames changed: rebuild before the next step
    bool NeedsMotion = false;  // limits or springs changed: reapply before the next step
    bool LimitInWorld = false;
    bool HingeInWorld = false;
    bool Broken = false;       // broke: never rebuilt
    // Joint frame (anchor, axes) in the own object's rigid frame and in the connected
    // object's rigid frame (world frame without a connected body).
    btTransform OwnFrame = btTransform::getIdentity();
    btTransform ConnectedFrame = btTransform::getIdentity();

    bool Built() const { return Constraint != nullptr; }
};

// Force and torque a built joint applied to its own body in the last step (impulse / dt), the
// torque taken about the anchor rather than the body's centre.
inline void JointLoad(const JointRecord& record, btVector3& force, btVector3& torque) {
    const btRigidBody& own = record.Constraint->getRigidBodyB();
    const btVector3 anchor = own.getCenterOfMassTransform() * record.Constraint->getFrameOffsetB().getOrigin();
    const btVector3 arm = anchor - own.getCenterOfMassPosition();
    force.setZero();
    torque.setZero();
    auto add = [&](const btJointFeedback& feedback) {
        force += feedback.m_appliedForceBodyB;
        torque += feedback.m_appliedTorqueBodyB - arm.cross(feedback.m_appliedForceBodyB);
    };
    add(record.Feedback);
    if (record.LimitInWorld && record.Limit->isEnabled()) add(record.LimitFeedback);
    if (record.HingeInWorld && record.Hinge->isEnabled()) add(record.HingeFeedback);
}

} // namespace engine
