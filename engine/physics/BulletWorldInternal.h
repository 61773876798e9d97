#pragma once
// The physics world's implementation over Bullet: owns the Bullet world and the records of
// every body, collider and joint in it, keeps them in step with the scene's transforms, and
// applies the filtering rules (layer matrix, triggers, static pairs).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Event.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/physics/BodyRecordInternal.h"
#include "engine/physics/ColliderRecordInternal.h"
#include "engine/physics/ContactTrackerInternal.h"
#include "engine/physics/ContinuousDynamicsWorldInternal.h"
#include "engine/physics/JointRecordInternal.h"
#include "engine/physics/QueryTriggers.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Bounds.h"

namespace engine {

class CharacterController;
class Joint;
class Rigidbody;
class Scene;
class Transform;

class BulletWorld {
public:
    // A collider counts as touching a surface while within this distance of it after it
    // has touched (the first touch needs an actual contact or an impulse).
    static constexpr float StayDistance = 0.02f;

    explicit BulletWorld(Scene& scene);
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    Scene& GetScene() const { return *_Scene; }
    ContinuousDynamicsWorld& Dynamics() const { return *_Dynamics; }

    // ---- colliders
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    // The collider's shape fields changed: build its shape again (keeping its contacts).
    void RebuildCollider(Collider& collider);
    engine::Bounds BoundsOf(const ColliderRecord& record) const;

    // ---- bodies
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    // Counts bodies entering and leaving the world, so wheels know when to look for theirs again.
    std::uint64_t BodiesGeneration() const { return _BodiesGeneration; }
    // Mass, centre of mass or colliders changed: share the mass, place the body frame.
    void UpdateMass(BodyRecord& body);
    void UpdateKinematic(BodyRecord& body);
    // Sets the motion a step beyond which the body is swept (see ContinuousDynamicsWorld).
    void UpdateContinuousCollision(BodyRecord& body);
    void UpdateGravity(BodyRecord& body);
    void UpdateDrag(BodyRecord& body);
    void ApplyDrag(BodyRecord& body, float step);
    // The body frame's world pose for the object's pose (and back).
    btTransform BodyPose(const BodyRecord& body, const btTransform& objectPose) const;
    btTransform ObjectPose(const BodyRecord& body) const;

    // ---- joints
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);

    // ---- character controllers
    std::uint32_t MoveCharacter(CharacterController& character, const Vector3& displacement, Vector3& travelled);

    // ---- stepping
    void Step(float deltaTime);
    // See PhysicsWorld::BeforeSimulate.
    Event<float> BeforeSimulate;
    void SyncTransforms();

    // ---- queries
    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                      LayerMask mask, QueryTriggers triggers) const;
    int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, std::span<RaycastHit> hits,
                   LayerMask mask, QueryTriggers triggers) const;
    std::optional<RaycastHit> SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                         float maxDistance, LayerMask mask, QueryTriggers triggers) const;

    // ---- filtering
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const { return (_LayerMatrix[a & 31] >> (b & 31)) & 1u; }
    // Object-level rules; layers only for objects that hold a single collider.
    bool ObjectsMayCollide(const btCollisionObject& a, const btCollisionObject& b, bool checkLayers) const;
    // Collider-level rules, layers included.
    bool CollidersMayCollide(const ColliderRecord& a, const ColliderRecord& b) const;
    // The collider behind a collision object (for a body, its compound child `childIndex`).
    ColliderRecord* ColliderOf(const btCollisionObject* object, int childIndex) const;
    static int LayerOf(const ColliderRecord& record);

    // ---- state
    Vector3 Gravity() const { return _Gravity; }
    void SetGravity(const Vector3& gravity);
    void Wake(BodyRecord& body);
    // A kinematic move was asked for: applied at the start of the next step.
    void QueueMove(BodyRecord& body);
    // Velocity of `record`'s body at a world point, before the last step (contacts use it).
    btVector3 PreStepVelocity(const ColliderRecord& record, const btVector3& point) const;
    btVector3 CurrentVelocity(const ColliderRecord& record) const;
    bool IsAwake(const ColliderRecord& record) const;

    int BodyCount() const { return static_cast<int>(_Bodies.size()); }
    int AwakeBodyCount() const;
    int ColliderCount() const { return static_cast<int>(_Colliders.size()); }
    int JointCount() const;
    int TouchingPairCount() const { return _Contacts.TouchingCount(); }
    std::uint64_t StepCount() const { return _Steps; }
    std::uint64_t StateHash() const;
    std::uint64_t ShapeBuildCount() const { return _ShapeBuilds; }

private:
    enum class Mobility { Static, Kinematic, Dynamic };
    struct ObjectInfo {
        const ColliderRecord* Collider = nullptr; // own object of a collider
        const BodyRecord* Body = nullptr;         // the body, or a body trigger's body
        bool Trigger = false;
        Mobility Motion = Mobility::Static;
    };
    ObjectInfo Describe(const btCollisionObject& object) const;
    static Mobility MobilityOf(const ColliderRecord& record);

    BodyRecord* BodyFor(const Collider& collider) const;
    // Places `record` in the world: in `body`'s compound, as a trigger following `body`, or
    // as its own (static or controller) object.
    void Attach(ColliderRecord& record, BodyRecord* body);
    // Takes `record` out of Bullet (the record stays).
    void Detach(ColliderRecord& record);
    // Ends `record`'s contacts (into `reports`), detaches it and places it again.
    void Reattach(ColliderRecord& record, BodyRecord* body, std::vector<PairReport>& reports);
    void DeleteRecord(ColliderRecord& record);
    static void DeliverExits(const std::vector<PairReport>& reports);
    btTransform ShapePose(const ColliderRecord& record) const;
    btTransform ComputeLocalToBody(const ColliderRecord& record, const BodyRecord& body) const;
    void PlaceOwnObject(ColliderRecord& record);
    void UpdateBodyTriggers(BodyRecord& body);
    void SetTriggerActivation(BodyRecord& body, bool awake);
    void WakeTouching(const btCollisionObject& object);
    int DepthOf(const Transform& transform) const;

    // Step phases.
    void SyncBody(BodyRecord& body);
    void SyncLoose(ColliderRecord& record);
    void FollowMeshes();
    void ApplyKinematicMoves();
    void UpdateJoints();
    void BuildJoint(JointRecord& joint);
    void UnbuildJoint(JointRecord& joint);
    void AddHelperConstraints(JointRecord& joint);
    void ComputeJointFrames(JointRecord& joint);
    void WriteBack();
    void CheckJointBreaks();
    void ReportJointBreaks();
    void ProcessSyncQueues();

    Scene* _Scene;
    std::unique_ptr<btDefaultCollisionConfiguration> _Configuration;
    std::unique_ptr<btCollisionDispatcher> _Dispatcher;
    std::unique_ptr<btBroadphaseInterface> _Broadphase;
    std::unique_ptr<btOverlapFilterCallback> _BroadphaseFilter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _Solver;
    std::unique_ptr<ContinuousDynamicsWorld> _Dynamics;

    std::vector<std::unique_ptr<BodyRecord>> _Bodies;       // in creation order
    std::vector<std::unique_ptr<ColliderRecord>> _Colliders; // in creation order
    std::vector<std::unique_ptr<JointRecord>> _Joints;
    std::vector<ColliderRecord*> _Loose;  // colliders with their own object and no body
    std::vector<ColliderRecord*> _Meshes; // mesh colliders, whose meshes may deform
    std::vector<BodyRecord*> _WriteOrder; // bodies, parents before children
    bool _WriteOrderDirty = false;
    struct BrokenJoint {
        Joint* Owner;
        float Force;
    };
    std::vector<BrokenJoint> _Broken;
    std::vector<BodyRecord*> _Movers;        // bodies with a kinematic move to apply
    std::vector<ColliderRecord*> _Reattach;  // found moved to another body while synchronising
    std::vector<ColliderRecord*> _Rebuild;   // found rescaled while synchronising
    std::vector<btScalar> _MassScratch;
    ContactTracker _Contacts;

    std::array<std::uint32_t, 32> _LayerMatrix;
    Vector3 _Gravity{0.f, -9.81f, 0.f};
    std::uint64_t _SeenGeneration = 0;    // transform generation after the last synchronisation
    std::uint32_t _NextId = 1;
    std::uint64_t _BodiesGeneration = 1;
    std::uint64_t _Steps = 0;
    std::uint64_t _ShapeBuilds = 0;
};

} // namespace engine
