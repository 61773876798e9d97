#pragma once
// One hinge configuration of a loose body part, set by the designer.
#include "engine/core/Math.h"

namespace game {

struct PartJoint {
    engine::Vector3 hingeAnchor{0.f}; // in the part's local space
    engine::Vector3 hingeAxis{0.f};   // in the part's local space
    bool useLimits = false;
    float minLimit = 0;               // degrees
    float maxLimit = 0;               // degrees
    float bounciness = 0;
    bool useSpring = false;
    float springTargetPosition = 0;   // also the target while the vehicle moves against carDirection
    float springForce = 0;            // also the force at standstill with the detach speed
    float springDamper = 0;
    bool UseDetachSpeed = false;      // speed-driven spring and tearing off
    float springTargetPositionMaxSpeed = 0;
    float springForceMaxSpeed = 0;
    float maxDetachSpeed = 0;         // m/s above which the detach timer runs
    int carDirection = 0;             // travel direction that tears the part off
    float DetachTime = 0;             // s above maxDetachSpeed before the part comes off

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("hingeAnchor", &PartJoint::hingeAnchor);
        type.Field("hingeAxis", &PartJoint::hingeAxis);
        type.Field("useLimits", &PartJoint::useLimits);
        type.Field("minLimit", &PartJoint::minLimit);
        type.Field("maxLimit", &PartJoint::maxLimit);
        type.Field("bounciness", &PartJoint::bounciness);
        type.Field("useSpring", &PartJoint::useSpring);
        type.Field("springTargetPosition", &PartJoint::springTargetPosition);
        type.Field("springForce", &PartJoint::springForce);
        type.Field("springDamper", &PartJoint::springDamper);
        type.Field("UseDetachSpeed", &PartJoint::UseDetachSpeed);
        type.Field("springTargetPositionMaxSpeed", &PartJoint::springTargetPositionMaxSpeed);
        type.Field("springForceMaxSpeed", &PartJoint::springForceMaxSpeed);
        type.Field("maxDetachSpeed", &PartJoint::maxDetachSpeed);
        type.Field("carDirection", &PartJoint::carDirection);
        type.Field("DetachTime", &PartJoint::DetachTime);
    }
};

} // namespace game
