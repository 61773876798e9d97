#pragma once
// A joint with each of its six axes (X, Y, Z of the joint frame, see Joint.h) locked,
// limited or free, for translation and for rotation.
//
// Linear limit: the limited translation axes together allow a distance of LinearLimit from
// the connected anchor (a sphere, disc or segment), enforced softly by a spring and damper
// (LinearLimitSpring, LinearLimitDamper) that only pull back; with no spring it is hard.
// LinearLimit may change every step.
// Angular limits (degrees, from the rest orientation): X within [LowAngularXLimit,
// HighAngularXLimit], Y within +-AngularYLimit, Z within +-AngularZLimit.
// Limitation: angular Y limits beyond 90 degrees behave as 90.
#include "engine/physics/Joint.h"
#include "engine/physics/JointMotion.h"

namespace engine {

class ConfigurableJoint : public Joint {
public:
    JointMotion XMotion() const { return _XMotion; }
    JointMotion YMotion() const { return _YMotion; }
    JointMotion ZMotion() const { return _ZMotion; }
    void SetXMotion(JointMotion motion);
    void SetYMotion(JointMotion motion);
    void SetZMotion(JointMotion motion);
    JointMotion AngularXMotion() const { return _AngularXMotion; }
    JointMotion AngularYMotion() const { return _AngularYMotion; }
    JointMotion AngularZMotion() const { return _AngularZMotion; }
    void SetAngularXMotion(JointMotion motion);
    void SetAngularYMotion(JointMotion motion);
    void SetAngularZMotion(JointMotion motion);

    float LinearLimit() const { return _LinearLimit; } // m
    void SetLinearLimit(float limit);
    float LinearLimitSpring() const { return _LinearLimitSpring; } // N/m; 0 = hard limit
    void SetLinearLimitSpring(float spring);
    float LinearLimitDamper() const { return _LinearLimitDamper; } // N s/m
    void SetLinearLimitDamper(float damper);

    float LowAngularXLimit() const { return _LowAngularXLimit; }   // degrees
    float HighAngularXLimit() const { return _HighAngularXLimit; } // degrees
    float AngularYLimit() const { return _AngularYLimit; }         // degrees, symmetric
    float AngularZLimit() const { return _AngularZLimit; }         // degrees, symmetric
    void SetLowAngularXLimit(float degrees);
    void SetHighAngularXLimit(float degrees);
    void SetAngularYLimit(float degrees);
    void SetAngularZLimit(float degrees);

    // Distance of the own anchor from the connected anchor (m), 0 while inactive.
    float AnchorSeparation() const;

    template <class Builder>
    static void Reflect(Builder& type) {
        Joint::Reflect(type);
        type.Field("XMotion", &ConfigurableJoint::_XMotion);
        type.Field("YMotion", &ConfigurableJoint::_YMotion);
        type.Field("ZMotion", &ConfigurableJoint::_ZMotion);
        type.Field("AngularXMotion", &ConfigurableJoint::_AngularXMotion);
        type.Field("AngularYMotion", &ConfigurableJoint::_AngularYMotion);
        type.Field("AngularZMotion", &ConfigurableJoint::_AngularZMotion);
        type.Field("LinearLimit", &ConfigurableJoint::_LinearLimit, rules::NonNegative);
        type.Field("LinearLimitSpring", &ConfigurableJoint::_LinearLimitSpring, rules::NonNegative);
        type.Field("LinearLimitDamper", &ConfigurableJoint::_LinearLimitDamper, rules::NonNegative);
        type.Field("LowAngularXLimit", &ConfigurableJoint::_LowAngularXLimit);
        type.Field("HighAngularXLimit", &ConfigurableJoint::_HighAngularXLimit);
        type.Field("AngularYLimit", &ConfigurableJoint::_AngularYLimit);
        type.Field("AngularZLimit", &ConfigurableJoint::_AngularZLimit);
    }

protected:
    void ApplyMotion(JointRecord& record) const override;

private:
    JointMotion _XMotion = JointMotion::Free;
    JointMotion _YMotion = JointMotion::Free;
    JointMotion _ZMotion = JointMotion::Free;
    JointMotion _AngularXMotion = JointMotion::Free;
    JointMotion _AngularYMotion = JointMotion::Free;
    JointMotion _AngularZMotion = JointMotion::Free;
    float _LinearLimit = 0;
    float _LinearLimitSpring = 0;
    float _LinearLimitDamper = 0;
    float _LowAngularXLimit = 0;
    float _HighAngularXLimit = 0;
    float _AngularYLimit = 0;
    float _AngularZLimit = 0;
};

} // namespace engine
