#pragma once
// The designer's settings of a trailer's hitch joint: which of the joint's six axes are
// locked, limited or free (the primary axis is Axis, the secondary the joint frame's forward
// made perpendicular to it), the angular limits and the load at which it breaks.
#include "engine/core/Math.h"
#include "engine/physics/JointMotion.h"

namespace game {

struct ConfigurableJointConfig {
    engine::Vector3 Axis{0, 1, 0}; // primary axis, in the trailer's frame
    engine::JointMotion XMotion = engine::JointMotion::Locked;  // along the primary axis
    engine::JointMotion YMotion = engine::JointMotion::Limited; // along the secondary axis (reeled in)
    engine::JointMotion ZMotion = engine::JointMotion::Locked;  // along the third axis
    engine::JointMotion AngularXMotion = engine::JointMotion::Limited; // about the primary axis
    engine::JointMotion AngularYMotion = engine::JointMotion::Limited;
    engine::JointMotion AngularZMotion = engine::JointMotion::Limited;
    float HighAngularXLimit = 100; // degrees
    float LowAngularXLimit = -100; // degrees
    float AngularYLimit = 20;      // degrees, either way
    float AngularZLimit = 13;      // degrees, either way
    float BrakeForce = 5000000;    // N at which the joint breaks
    float BreakTorque = 5000000;   // N m at which the joint breaks

    template <class B>
    static void Reflect(B& type) {
        type.Field("Axis", &ConfigurableJointConfig::Axis);
        type.Field("XMotion", &ConfigurableJointConfig::XMotion);
        type.Field("YMotion", &ConfigurableJointConfig::YMotion);
        type.Field("ZMotion", &ConfigurableJointConfig::ZMotion);
        type.Field("AngularXMotion", &ConfigurableJointConfig::AngularXMotion);
        type.Field("AngularYMotion", &ConfigurableJointConfig::AngularYMotion);
        type.Field("AngularZMotion", &ConfigurableJointConfig::AngularZMotion);
        type.Field("HighAngularXLimit", &ConfigurableJointConfig::HighAngularXLimit);
        type.Field("LowAngularXLimit", &ConfigurableJointConfig::LowAngularXLimit);
        type.Field("AngularYLimit", &ConfigurableJointConfig::AngularYLimit);
        type.Field("AngularZLimit", &ConfigurableJointConfig::AngularZLimit);
        type.Field("BrakeForce", &ConfigurableJointConfig::BrakeForce);
        type.Field("BreakTorque", &ConfigurableJointConfig::BreakTorque);
    }
};

} // namespace game
