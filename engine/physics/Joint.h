#pragma once
// Base of the joints. A joint ties the Rigidbody on its own object to ConnectedBody (or to
// the world when there is none). It is built before the next step once both bodies are in the
// world, and removed while either is out of it.
//
// Frames: Anchor and Axis are in the own object's local space; ConnectedAnchor is explicit,
// in the connected body's local space (world space without a connected body). The joint's
// frame has Axis as its X axis and, as Y, the frame's forward (0, 0, 1) made perpendicular to
// it, or its right (1, 0, 0) when Axis is parallel to forward; Z completes it.
// The rest orientation (the relative rotation of the two bodies) is captured when the joint
// enters the world and whenever ConnectedBody is assigned; angles and limits count from it.
//
// Breaking: after each step the joint's force and torque (impulse / dt, the torque taken
// about the anchor) are compared with BreakForce (N) and BreakTorque (N m); infinity means
// unbreakable. A broken joint leaves the world, OnJointBreak(force) runs on the components of
// its object, and the joint component is destroyed (reads null from then on).
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/ValueRule.h"

namespace engine {

class BulletWorld;
class Rigidbody;
struct JointRecord;

class Joint : public Component {
public:
    ~Joint() override;

    Rigidbody* ConnectedBody() const { return _ConnectedBody.Get(); }
    // Captures the rest orientation; null connects to the world.
    void SetConnectedBody(Rigidbody* body);
    const Vector3& Anchor() const { return _Anchor; }
    void SetAnchor(const Vector3& localPoint);
    const Vector3& ConnectedAnchor() const { return _ConnectedAnchor; }
    void SetConnectedAnchor(const Vector3& point);
    const Vector3& Axis() const { return _Axis; }
    // What SetAxis and the loader accept: a finite direction, not zero.
    static constexpr ValueRule<Vector3> AxisRule{
        [](const Vector3& axis) {
            return std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z) && glm::length(axis) > 1e-6f;
        },
        "must be a finite direction, not zero"};
    // An axis AxisRule refuses is ignored (the previous one stays) with an error line.
    void SetAxis(const Vector3& localAxis);
    // The joint frame's Y axis in the own object's local space (see the frame rule above).
    Vector3 SecondaryAxis() const;

    float BreakForce() const { return _BreakForce; }   // N
    void SetBreakForce(float force);
    float BreakTorque() const { return _BreakTorque; } // N m
    void SetBreakTorque(float torque);
    // Whether the two bodies' colliders still collide with each other (default: no).
    bool EnableCollision() const { return _EnableCollision; }
    void SetEnableCollision(bool enable);

    // True while the constraint is in the world.
    bool IsActive() const;
    // Force and torque the joint applied in the last step (N, N m about the anchor).
    Vector3 CurrentForce() const;
    Vector3 CurrentTorque() const;

    void OnEnable() override;
    void OnDisable() override;
    // Leaves the world at once: nothing destroyed takes part in a later step.
    void OnMarkedDestroyed() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("ConnectedBody", &Joint::_ConnectedBody);
        type.Field("Anchor", &Joint::_Anchor);
        type.Field("ConnectedAnchor", &Joint::_ConnectedAnchor);
        type.Field("Axis", &Joint::_Axis, AxisRule);
        type.Field("BreakForce", &Joint::_BreakForce);
        type.Field("BreakTorque", &Joint::_BreakTorque);
        type.Field("EnableCollision", &Joint::_EnableCollision);
    }

protected:
    // Applies the subclass's limits, springs and motions to the built constraint.
    virtual void ApplyMotion(JointRecord& record) const = 0;
    // Subclasses call this after a motion setting changed; applied before the next step.
    void MotionChanged();
    // After a frame or body change; the constraint is rebuilt before the next step.
    void FramesChanged();
    JointRecord* Record() const { return _Record; }

private:
    friend class BulletWorld;

    void CaptureRest();

    JointRecord* _Record = nullptr;
    Ref<Rigidbody> _ConnectedBody;
    Vector3 _Anchor{0.f};
    Vector3 _ConnectedAnchor{0.f};
    Vector3 _Axis{1.f, 0.f, 0.f};
    float _BreakForce = std::numeric_limits<float>::infinity();
    float _BreakTorque = std::numeric_limits<float>::infinity();
    bool _EnableCollision = false;
    // Set once a connected body was given: while it is gone the joint waits instead of
    // holding on to the world.
    bool _WantsConnectedBody = false;
    // Rotation of the own body relative to the connected one (or to the world) at rest.
    Quaternion _RestRotation{1.f, 0.f, 0.f, 0.f};
};

} // namespace engine
