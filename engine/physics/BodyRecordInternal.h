#pragma once
// The world's state for one rigid body in it.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"

namespace engine {

class BulletWorld;
class Rigidbody;
struct ColliderRecord;
struct JointRecord;

struct BodyRecord {
    Rigidbody* Owner = nullptr;
    BulletWorld* World = nullptr;
    std::uint32_t Id = 0;
    std::unique_ptr<btCompoundShape> Compound;
    std::unique_ptr<btRigidBody> Body;
    std::vector<ColliderRecord*> Children; // solid colliders, in compound child order
    std::vector<ColliderRecord*> Triggers; // trigger colliders that follow the body
    std::vector<JointRecord*> Joints;      // joints built on this body (either side)
    // The Bullet body's frame (centre of mass, principal axes) in the object's rigid frame.
    btTransform MassFrame = btTransform::getIdentity();
    Vector3 AutomaticCenter{0.f};          // mass centre of the colliders, object-local
    std::uint64_t Generation = 0;          // transform generation last synchronised
    int Depth = 0;                         // hierarchy depth, for writing parents first
    bool HasTargetPosition = false;
    bool HasTargetRotation = false;
    Vector3 TargetPosition{0.f};
    Quaternion TargetRotation{1.f, 0.f, 0.f, 0.f};
    bool MoveQueued = false;               // listed for the next step's kinematic moves
    bool MovedKinematically = false;       // a kinematic move ran in this step
    bool HasDrag = false;
    bool TriggersAwake = true;             // activation last given to the triggers
    // Velocities before the step, for contacts' relative velocity.
    btVector3 PreLinear{0, 0, 0};
    btVector3 PreAngular{0, 0, 0};
    btVector3 PreCenter{0, 0, 0};

    bool IsKinematic() const { return Body->isKinematicObject(); }
};

} // namespace engine
