#pragma once
// A hinge: the two bodies share the anchor point and may only turn about Axis. The angle is
// the own body's rotation relative to the connected one about Axis, counted from the rest
// orientation, positive as for Quaternion AngleAxis (degrees).
#include "engine/physics/Joint.h"

namespace engine {

struct JointLimitsConfig {
    float Min = 0;        // degrees, lowest angle
    float Max = 0;        // degrees, highest angle
    float Bounciness = 0; // 0..1, share of the speed kept when a limit is hit

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Min", &JointLimitsConfig::Min);
        type.Field("Max", &JointLimitsConfig::Max);
        type.Field("Bounciness", &JointLimitsConfig::Bounciness);
    }
};

struct JointSpringConfig {
    float Spring = 0;         // N m per radian towards TargetPosition
    float Damper = 0;         // N m s per radian of angular speed
    float TargetPosition = 0; // degrees

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Spring", &JointSpringConfig::Spring);
        type.Field("Damper", &JointSpringConfig::Damper);
        type.Field("TargetPosition", &JointSpringConfig::TargetPosition);
    }
};

class HingeJoint : public Joint {
public:
    bool UseLimits() const { return _UseLimits; }
    void SetUseLimits(bool use);
    const JointLimitsConfig& Limits() const { return _Limits; }
    // What SetLimits and the loader accept: finite Min and Max, Min not above Max.
    static constexpr ValueRule<JointLimitsConfig> LimitsRule{
        [](const JointLimitsConfig& limits) {
            return std::isfinite(limits.Min) && std::isfinite(limits.Max) && limits.Min <= limits.Max;
        },
        "must have finite Min and Max, Min not above Max"};
    // Limits LimitsRule refuses are ignored (the limits stay) with an error line.
    void SetLimits(const JointLimitsConfig& limits);

    bool UseSpring() const { return _UseSpring; }
    void SetUseSpring(bool use);
    const JointSpringConfig& Spring() const { return _Spring; }
    // May be written every frame; applied before the next step.
    void SetSpring(const JointSpringConfig& spring);

    // Current angle (degrees, see above) and angular speed (degrees/s); 0 while inactive.
    float Angle() const;
    float AngularSpeed() const;

    template <class Builder>
    static void Reflect(Builder& type) {
        Joint::Reflect(type);
        type.Field("UseLimits", &HingeJoint::_UseLimits);
        type.Field("Limits", &HingeJoint::_Limits, LimitsRule);
        type.Field("UseSpring", &HingeJoint::_UseSpring);
        type.Field("Spring", &HingeJoint::_Spring);
    }

protected:
    void ApplyMotion(JointRecord& record) const override;

private:
    bool _UseLimits = false;
    JointLimitsConfig _Limits;
    bool _UseSpring = false;
    JointSpringConfig _Spring;
};

} // namespace engine
