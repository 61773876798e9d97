/*
 * Keeps a Bullet world in step with a scene's colliders, rigid bodies and joints. Each component
 * in the world points to a record here, and the record owns the Bullet objects and points back. A
 * step pulls changed transforms in, applies queued moves, builds joints, simulates, writes poses
 * back and only then runs contact and joint handlers. Solid colliders under a body become children
 * of its compound shape; triggers and colliders without a body get collision objects of their own.
 * Poses pass between the object's rigid frame and Bullet's mass frame through MassFrame, so code
 * that changes that frame must also move the body and its children.
 */
#include "engine/physics/BulletWorldInternal.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMathInternal.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

constexpr float Friction = 0.6f;      // every surface; pairs use the average
constexpr float SleepLinear = 0.05f;  // m/s below which a body may fall asleep
constexpr float SleepAngular = 0.05f; // rad/s
constexpr float MinimumMass = 1e-7f;  // kg
constexpr int JointIterations = 20;   // solver iterations for joints (Bullet's default is 10)
constexpr float MinimumCcdMotion = 0.01f; // m a step below which no body is swept

// Pairs are tested again every step, so layer changes and matrix writes apply at once.
class FilteringDispatcher : public btCollisionDispatcher {
public:
    FilteringDispatcher(btCollisionConfiguration* configuration, const BulletWorld& world)
        : btCollisionDispatcher(configuration), _World(world) {}

    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        // Bullet's own test comes first: it drops pairs in which both objects sleep and pairs told
        // to ignore each other, such as bodies linked by a joint that disables their collision.
        return btCollisionDispatcher::needsCollision(a, b) && _World.ObjectsMayCollide(*a, *b, true);
    }

private:
    const BulletWorld& _World;
};

// Keeps pairs that can never touch (static with static, a body with itself) out of the
// broadphase. Layers are left to the dispatcher because they can change without notice.
class BroadphaseFilter : public btOverlapFilterCallback {
public:
    explicit BroadphaseFilter(const BulletWorld& world) : _World(world) {}

    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const auto* objectA = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* objectB = static_cast<const btCollisionObject*>(b->m_clientObject);
        if (objectA == nullptr || objectB == nullptr) return true;
        // Layers are not checked here because the broadphase keeps its pairs: one refused for its
        // layers would not be offered again just because the layer matrix changed.
        return _World.ObjectsMayCollide(*objectA, *objectB, false);
    }

private:
    const BulletWorld& _World;
};

// Compound children are filtered one by one, by the layers of their own objects.
bool ChildShapesCollide(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* recordA = static_cast<const ColliderRecord*>(a->getUserPointer());
    const auto* recordB = static_cast<const ColliderRecord*>(b->getUserPointer());
    // Shapes without a record, such as a body's compound itself, are let through; the filter
    // applies only where both sides are known colliders.
    if (recordA == nullptr || recordB == nullptr || recordA->World == nullptr) return true;
    return recordA->World->LayersCollide(BulletWorld::LayerOf(*recordA), BulletWorld::LayerOf(*recordB));
}

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}

} // namespace

// ---- construction -----------------------------------------------------------------------

BulletWorld::BulletWorld(Scene& scene) : _Scene(&scene), _Contacts(*this) {
    _Configuration = std::make_unique<btDefaultCollisionConfiguration>();
    _Dispatcher = std::make_unique<FilteringDispatcher>(_Configuration.get(), *this);
    _Broadphase = std::make_unique<btDbvtBroadphase>();
    _BroadphaseFilter = std::make_unique<BroadphaseFilter>(*this);
    _Broadphase->getOverlappingPairCache()->setOverlapFilterCallback(_BroadphaseFilter.get());
    _Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _Dynamics = std::make_unique<ContinuousDynamicsWorld>(*this, _Dispatcher.get(), _Broadphase.get(), _Solver.get(),
                                                          _Configuration.get());
    _Dynamics->setGravity(ToBullet(_Gravity));
    // Only moved objects get new bounding boxes; static ones are updated when they move.
    _Dynamics->setForceUpdateAllAabbs(false);
    // All bits set: at the start each of the 32 layers collides with each other one and with
    // itself.
    _LayerMatrix.fill(0xffffffffu);
    // These three hooks are global to the process, not to a world. ChildShapesCollide therefore
    // finds its world through the collider record, and AverageFriction uses nothing but the two
    // objects.
    gCompoundChildShapePairCallback = ChildShapesCollide;
    gCompoundCompoundChildShapePairCallback = ChildShapesCollide;
    gCalculateCombinedFrictionCallback = AverageFriction;
}

BulletWorld::~BulletWorld() {
    // Whatever is left (the scene normally removes everything first) leaves Bullet before the
    // world goes, and its components forget it.
    for (auto& joint : _Joints) {
        // Joints go first because their constraints refer to the bodies, and UnbuildJoint also
        // wakes those bodies, so they must still exist.
        UnbuildJoint(*joint);
        joint->Owner->_Record = nullptr;
    }
    for (auto& collider : _Colliders) {
        if (collider->Object) _Dynamics->removeCollisionObject(collider->Object.get());
        collider->Owner->_Record = nullptr;
    }
    for (auto& body : _Bodies) {
        _Dynamics->removeRigidBody(body->Body.get());
        body->Owner->_Record = nullptr;
    }
    _Joints.clear();
    _Colliders.clear();
    _Bodies.clear();
}

// ---- filtering --------------------------------------------------------------------------

int BulletWorld::LayerOf(const ColliderRecord& record) { return record.Owner->GetObject().Layer(); }

// Writes both halves of the symmetric matrix, so the order of the arguments does not matter: (2,
// 5, false) clears bit 5 of row 2 and bit 2 of row 5. Layer numbers wrap to 0..31, so 33 means 1.
// Existing pairs need no update, since the dispatcher asks again each step.
void BulletWorld::SetLayerCollision(int a, int b, bool collide) {
    a &= 31;
    b &= 31;
    if (collide) {
        _LayerMatrix[a] |= 1u << b;
        _LayerMatrix[b] |= 1u << a;
    } else {
        _LayerMatrix[a] &= ~(1u << b);
        _LayerMatrix[b] &= ~(1u << a);
    }
}

// A character counts as kinematic although it has no body, which lets it meet dynamic bodies and
// static triggers. Other colliders without a body are static.
BulletWorld::Mobility BulletWorld::MobilityOf(const ColliderRecord& record) {
    if (record.Body != nullptr) return record.Body->IsKinematic() ? Mobility::Kinematic : Mobility::Dynamic;
    return record.Kind == Collider::ShapeKind::Character ? Mobility::Kinematic : Mobility::Static;
}

// The user index tells which record type the user pointer holds, so the two must be set together,
// as Attach and AddBody do.
BulletWorld::ObjectInfo BulletWorld::Describe(const btCollisionObject& object) const {
    ObjectInfo info;
    switch (static_cast<ObjectRole>(object.getUserIndex())) {
    case ObjectRole::Body: {
        // A body's object stands for several colliders, so no single collider is given. Its layers
        // are left to the child shape callback.
        const auto* body = static_cast<const BodyRecord*>(object.getUserPointer());
        info.Body = body;
        info.Motion = body->IsKinematic() ? Mobility::Kinematic : Mobility::Dynamic;
        break;
    }
    case ObjectRole::Collider: {
        const auto* record = static_cast<const ColliderRecord*>(object.getUserPointer());
        info.Collider = record;
        info.Body = record->Body;
        info.Trigger = record->Trigger;
        info.Motion = MobilityOf(*record);
        break;
    }
    case ObjectRole::None: break;
    }
    return info;
}

bool BulletWorld::ObjectsMayCollide(const btCollisionObject& a, const btCollisionObject& b, bool checkLayers) const {
    const ObjectInfo infoA = Describe(a);
    const ObjectInfo infoB = Describe(b);
    // Parts of one body do not meet, which also keeps a body's triggers from reporting its own
    // solid colliders.
    if (infoA.Body != nullptr && infoA.Body == infoB.Body) return false;
    // A pair with a trigger only needs one side that can move; a solid pair needs a dynamic side,
    // since nothing else can be pushed. A kinematic trigger thus meets a static wall, but a
    // kinematic solid does not.
    if (infoA.Trigger || infoB.Trigger) {
        if (infoA.Motion == Mobility::Static && infoB.Motion == Mobility::Static) return false;
    } else if (infoA.Motion != Mobility::Dynamic && infoB.Motion != Mobility::Dynamic) {
        return false;
    }
    if (checkLayers && infoA.Collider != nullptr && infoB.Collider != nullptr) {
        return LayersCollide(LayerOf(*infoA.Collider), LayerOf(*infoB.Collider));
    }
    return true;
}

// The rules of ObjectsMayCollide for two single colliders, with layers included. A change to one
// has to be made in the other, or pairs would be judged differently depending on who asks.
bool BulletWorld::CollidersMayCollide(const ColliderRecord& a, const ColliderRecord& b) const {
    if (a.Body != nullptr && a.Body == b.Body) return false;
    const Mobility motionA = MobilityOf(a);
    const Mobility motionB = MobilityOf(b);
    if (a.Trigger || b.Trigger) {
        if (motionA == Mobility::Static && motionB == Mobility::Static) return false;
    } else if (motionA != Mobility::Dynamic && motionB != Mobility::Dynamic) {
        return false;
    }
    return LayersCollide(LayerOf(a), LayerOf(b));
}

// For a body the child index selects the collider, which works because Children mirrors the
// compound's order; an index out of range gives null. An object of a single collider ignores the
// index.
ColliderRecord* BulletWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (object == nullptr) return nullptr;
    switch (static_cast<ObjectRole>(object->getUserIndex())) {
    case ObjectRole::Body: {
        const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
        if (childIndex < 0 || childIndex >= static_cast<int>(body->Children.size())) return nullptr;
        return body->Children[static_cast<std::size_t>(childIndex)];
    }
    case ObjectRole::Collider: return static_cast<ColliderRecord*>(object->getUserPointer());
    case ObjectRole::None: break;
    }
    return nullptr;
}

// ---- colliders --------------------------------------------------------------------------

BodyRecord* BulletWorld::BodyFor(const Collider& collider) const {
    // Terrain and characters stay on their own even below a rigid body.
    if (collider.Kind() == Collider::ShapeKind::Terrain || collider.Kind() == Collider::ShapeKind::Character) {
        return nullptr;
    }
    // The search starts at the collider's own object, so the nearest body upwards wins. Bodies
    // without a record are passed over, which is why RemoveBody clears the record before it looks
    // for a new home for the colliders.
    for (const Transform* t = &collider.GetTransform(); t != nullptr; t = t->Parent()) {
        for (const auto& component : t->GetObject().Components()) {
            auto* body = dynamic_cast<Rigidbody*>(component.get());
            if (body != nullptr && body->IsAlive() && body->_Record != nullptr) return body->_Record;
        }
    }
    return nullptr;
}

btTransform BulletWorld::ShapePose(const ColliderRecord& record) const {
    const Transform& transform = record.Owner->GetTransform();
    // The object's rotation is dropped altogether here, so the offset is added along the world
    // axes and turning the object leaves the pose unchanged.
    if (record.Shape.IgnoreRotation) {
        return btTransform(btQuaternion::getIdentity(),
                           ToBullet(transform.Position()) + record.Shape.Offset.getOrigin());
    }
    return RigidPose(transform) * record.Shape.Offset;
}

// The result is relative to the rigid frame of the body's object, not to Bullet's mass frame.
// UpdateMass can therefore move the mass frame without making the stored value stale.
btTransform BulletWorld::ComputeLocalToBody(const ColliderRecord& record, const BodyRecord& body) const {
    return RigidPose(body.Owner->GetTransform()).inverse() * ShapePose(record);
}

void BulletWorld::AddCollider(Collider& collider) {
    if (collider._Record != nullptr) return;
    auto owned = std::make_unique<ColliderRecord>();
    ColliderRecord& record = *owned;
    record.Owner = &collider;
    record.World = this;
    record.Id = _NextId++;
    record.Kind = collider.Kind();
    record.Trigger = collider.IsTrigger();
    // The records are held by pointer, so references to them survive growth of the list. Bullet's
    // user pointers, the body lists and the component all rely on that.
    _Colliders.push_back(std::move(owned));
    if (record.IsMeshKind()) _Meshes.push_back(&record);
    collider._Record = &record;
    Attach(record, BodyFor(collider));
}

// Builds the shape and puts it into Bullet in one of two ways: as a compound child for a solid
// collider on a body, or as a collision object of its own. The record must be new or detached,
// since what it held before is simply overwritten.
void BulletWorld::Attach(ColliderRecord& record, BodyRecord* body) {
    const Transform& transform = record.Owner->GetTransform();
    record.Scale = transform.LossyScale();
    record.Shape = BuildShape(*record.Owner, body != nullptr, record.Scale);
    ++_ShapeBuilds;
    record.Body = body;
    record.ChildIndex = -1;
    record.Generation = transform.PoseGeneration();
    // Without a shape the record stays, but has neither an object nor a child index. Detach and
    // BoundsOf test for exactly that state.
    if (!record.Shape.Shape) return;
    record.Shape.Shape->setUserPointer(&record);

    if (body != nullptr && !record.Trigger) {
        record.LocalToBody = ComputeLocalToBody(record, *body);
        // Taken before the push, so it equals the index the compound gives the shape it appends on
        // the next lines.
        record.ChildIndex = static_cast<int>(body->Children.size());
        body->Children.push_back(&record);
        // The child is placed with the current mass frame. UpdateMass then moves that frame to
        // include the new collider and places all children again.
        body->Compound->addChildShape(body->MassFrame.inverse() * record.LocalToBody, record.Shape.Shape.get());
        UpdateMass(*body);
        Wake(*body);
        return;
    }

    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(record.Shape.Shape.get());
    object->setUserPointer(&record);
    object->setUserIndex(static_cast<int>(ObjectRole::Collider));
    object->setFriction(Friction);
    // Bullet still finds contacts for a trigger, which the reports need, but applies no forces for
    // them.
    const int response = record.Trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    btTransform pose;
    int activation = ISLAND_SLEEPING;
    if (body != nullptr) {
        record.LocalToBody = ComputeLocalToBody(record, *body);
        body->Triggers.push_back(&record);
        // A trigger on a body is moved by this code, not by the solver, so it is kinematic even
        // when its body is dynamic. Its activation follows the body's, so that a sleeping body's
        // trigger does not keep pairs busy.
        object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | response);
        pose = ObjectPose(*body) * record.LocalToBody;
        activation = body->Body->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING;
    } else if (record.Kind == Collider::ShapeKind::Character) {
        object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CHARACTER_OBJECT |
                                  response);
        pose = ShapePose(record);
        // A character does not fall asleep, so its pairs are tested even against sleeping bodies.
        activation = DISABLE_DEACTIVATION;
    } else {
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | response);
        pose = ShapePose(record);
    }
    object->setWorldTransform(pose);
    object->setInterpolationWorldTransform(pose);
    record.Object = std::move(object);
    _Dynamics->addCollisionObject(record.Object.get(), btBroadphaseProxy::DefaultFilter,
                                  btBroadphaseProxy::AllFilter);
    record.Object->forceActivationState(activation);
    // Only colliders without a body are listed for SyncLoose; triggers on a body are followed
    // through SyncBody.
    if (body == nullptr) _Loose.push_back(&record);
}

// Takes the collider out of Bullet but keeps its record, ready for Attach or DeleteRecord. Contact
// pairs are not ended here: callers that need exit reports call EndPairsOf first.
void BulletWorld::Detach(ColliderRecord& record) {
    if (record.Object) {
        // Must come before the removal, because removing the object drops the manifolds that tell
        // who was touching it.
        WakeTouching(*record.Object);
        _Dynamics->removeCollisionObject(record.Object.get());
        record.Object.reset();
        if (record.Body != nullptr) std::erase(record.Body->Triggers, &record);
    } else if (record.Body != nullptr && record.ChildIndex >= 0) {
        BodyRecord& body = *record.Body;
        const auto index = static_cast<std::size_t>(record.ChildIndex);
        // Bullet moves the last child into the freed slot; mirror that.
        body.Compound->removeChildShapeByIndex(record.ChildIndex);
        // With children A, B, C, removing A moves C to index 0 and leaves C, B. C's stored index
        // has to follow, or later lookups and removals would hit the wrong shape.
        if (index + 1 != body.Children.size()) {
            body.Children[index] = body.Children.back();
            body.Children[index]->ChildIndex = record.ChildIndex;
        }
        body.Children.pop_back();
        record.ChildIndex = -1;
        UpdateMass(body);
        Wake(body);
    }
    std::erase(_Loose, &record);
    record.Body = nullptr;
    // The shape is released last, once neither the compound nor a collision object refers to it.
    record.Shape = ShapeData{};
}

// For a change of body. The pairs are ended while the record still names its old body, and their
// reports are only collected: the caller delivers them when the world is consistent again.
void BulletWorld::Reattach(ColliderRecord& record, BodyRecord* body, std::vector<PairReport>& reports) {
    _Contacts.EndPairsOf(record, reports);
    Detach(record);
    Attach(record, body);
}

// Expects a detached record. The raw pointers in the work lists go first, because the last line
// destroys the record and leaves the reference dangling.
void BulletWorld::DeleteRecord(ColliderRecord& record) {
    record.Owner->_Record = nullptr;
    std::erase(_Meshes, &record);
    std::erase(_Reattach, &record);
    std::erase(_Rebuild, &record);
    std::erase_if(_Colliders, [&](const auto& owned) { return owned.get() == &record; });
}

void BulletWorld::DeliverExits(const std::vector<PairReport>& reports) {
    for (const PairReport& report : reports) ContactTracker::Deliver(ContactTracker::Phase::Exit, report);
}

void BulletWorld::RemoveCollider(Collider& collider) {
    ColliderRecord* record = collider._Record;
    if (record == nullptr) return;
    // Exit reports are gathered before the record is gone and delivered at the very end, so
    // handlers that add or remove components find a finished state.
    std::vector<PairReport> reports;
    _Contacts.EndPairsOf(*record, reports);
    Detach(*record);
    DeleteRecord(*record);
    DeliverExits(reports);
}

void BulletWorld::RebuildCollider(Collider& collider) {
    ColliderRecord* record = collider._Record;
    if (record == nullptr) return;
    BodyRecord* body = BodyFor(collider);
    // A different body means different contact partners, so the old pairs end with exit reports.
    if (body != record->Body) {
        std::vector<PairReport> reports;
        Reattach(*record, body, reports);
        DeliverExits(reports);
        return;
    }
    // Same place in the world: the pairs go on (their ids do not change).
    Detach(*record);
    Attach(*record, body);
}

// For a compound child the world pose is put together from the body and the child's place in it,
// since the child has no object of its own. A collider that is not in Bullet gets default bounds.
engine::Bounds BulletWorld::BoundsOf(const ColliderRecord& record) const {
    engine::Bounds bounds;
    btVector3 min, max;
    if (record.Object) {
        record.Object->getCollisionShape()->getAabb(record.Object->getWorldTransform(), min, max);
    } else if (record.Body != nullptr && record.ChildIndex >= 0) {
        const btTransform pose =
            record.Body->Body->getWorldTransform() * record.Body->Compound->getChildTransform(record.ChildIndex);
        record.Shape.Shape->getAabb(pose, min, max);
    } else {
        return bounds;
    }
    bounds.Encapsulate(FromBullet(min));
    bounds.Encapsulate(FromBullet(max));
    return bounds;
}

// Needs a record with its own object. A trigger is placed from the body's pose in the physics
// rather than from its transform, so it stays exactly fixed to the body.
void BulletWorld::PlaceOwnObject(ColliderRecord& record) {
    const btTransform pose = record.Body != nullptr ? ObjectPose(*record.Body) * record.LocalToBody : ShapePose(record);
    record.Object->setWorldTransform(pose);
    record.Object->setInterpolationWorldTransform(pose);
    _Dynamics->updateSingleAabb(record.Object.get());
}

// Searches the manifolds, which exist for pairs that are close enough to be tested. Contact points
// are not required, so a body that is merely near may wake too, at no cost but a little work.
void BulletWorld::WakeTouching(const btCollisionObject& object) {
    const int count = _Dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = _Dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* other = nullptr;
        if (manifold->getBody0() == &object) other = manifold->getBody1();
        else if (manifold->getBody1() == &object) other = manifold->getBody0();
        if (other != nullptr && static_cast<ObjectRole>(other->getUserIndex()) == ObjectRole::Body) {
            // Forced, because a plain activate() leaves kinematic bodies as they are. The cast is
            // needed since manifolds hand out const objects.
            const_cast<btCollisionObject*>(other)->activate(true);
        }
    }
}

// ---- bodies -----------------------------------------------------------------------------

btTransform BulletWorld::BodyPose(const BodyRecord& body, const btTransform& objectPose) const {
    // The inverse of ObjectPose. With a mass centre 1 m up in an unrotated object at height 2, the
    // Bullet body is at height 3, and ObjectPose brings it back to 2.
    return objectPose * body.MassFrame;
}

btTransform BulletWorld::ObjectPose(const BodyRecord& body) const {
    return body.Body->getWorldTransform() * body.MassFrame.inverse();
}

int BulletWorld::DepthOf(const Transform& transform) const {
    int depth = 0;
    for (const Transform* t = transform.Parent(); t != nullptr; t = t->Parent()) ++depth;
    return depth;
}

void BulletWorld::Wake(BodyRecord& body) { body.Body->activate(true); }

void BulletWorld::QueueMove(BodyRecord& body) {
    // The flag keeps a body in the list once however many targets are set before the next step;
    // the latest targets count.
    if (body.MoveQueued) return;
    body.MoveQueued = true;
    _Movers.push_back(&body);
}

void BulletWorld::AddBody(Rigidbody& rigidbody) {
    if (rigidbody._Record != nullptr) return;
    ++_BodiesGeneration;
    auto owned = std::make_unique<BodyRecord>();
    BodyRecord& record = *owned;
    record.Owner = &rigidbody;
    record.World = this;
    record.Id = _NextId++;
    record.Compound = std::make_unique<btCompoundShape>(true, 0);
    // Starts with no mass, as UpdateMass sets the real values below. There is no motion state
    // either: poses are read from and written to the body directly.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, record.Compound.get());
    info.m_friction = Friction;
    info.m_linearSleepingThreshold = SleepLinear;
    info.m_angularSleepingThreshold = SleepAngular;
    record.Body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *record.Body;
    body.setUserPointer(&record);
    body.setUserIndex(static_cast<int>(ObjectRole::Body));
    // Set before UpdateMass, which asks Bullet's flags whether the body is kinematic.
    if (rigidbody.IsKinematic()) body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    const Transform& transform = rigidbody.GetTransform();
    const btTransform pose = BodyPose(record, RigidPose(transform));
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    record.Generation = transform.PoseGeneration();
    record.Depth = DepthOf(transform);
    _Bodies.push_back(std::move(owned));
    _WriteOrder.push_back(&record);
    _WriteOrderDirty = true;
    rigidbody._Record = &record;

    // The mass comes before addRigidBody because Bullet sorts bodies on entry: one that still has
    // zero mass and the static flag would be left out of the list of moving bodies.
    UpdateMass(record);
    UpdateDrag(record);
    _Dynamics->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Comes after adding, since addRigidBody can give the body the world's gravity.
    UpdateGravity(record);
    // Continues with the velocities kept in the component, which is where RemoveBody saves them,
    // so a body that leaves and returns keeps its motion.
    if (!rigidbody.IsKinematic()) {
        body.setLinearVelocity(ToBullet(rigidbody._Velocity));
        body.setAngularVelocity(ToBullet(rigidbody._AngularVelocity));
    }

    // Colliders already in the world below this object now belong to this body.
    std::vector<Collider*> colliders;
    rigidbody.GetObject().GetComponentsInChildren<Collider>(colliders);
    std::vector<PairReport> reports;
    for (Collider* collider : colliders) {
        ColliderRecord* existing = collider->_Record;
        if (existing == nullptr || existing->Body == &record) continue;
        // A collider below a nested body finds that body first and stays with it. Those that were
        // static, or belonged to a body further up, move here.
        if (BodyFor(*collider) == &record) Reattach(*existing, &record, reports);
    }
    DeliverExits(reports);
}

void BulletWorld::RemoveBody(Rigidbody& rigidbody) {
    BodyRecord* record = rigidbody._Record;
    if (record == nullptr) return;
    ++_BodiesGeneration;
    btRigidBody& body = *record->Body;
    if (!record->IsKinematic()) {
        rigidbody._Velocity = FromBullet(body.getLinearVelocity());
        rigidbody._AngularVelocity = FromBullet(body.getAngularVelocity());
    }
    // A copy, because UnbuildJoint erases each joint from the body's own list. The joints keep
    // their records and are marked for building, so they come back if the body does.
    const std::vector<JointRecord*> joints = record->Joints;
    for (JointRecord* joint : joints) UnbuildJoint(*joint);

    // Copied for the same reason: Detach changes both lists while the loop runs.
    std::vector<ColliderRecord*> moved = record->Children;
    moved.insert(moved.end(), record->Triggers.begin(), record->Triggers.end());
    std::vector<PairReport> reports;
    for (ColliderRecord* collider : moved) {
        _Contacts.EndPairsOf(*collider, reports);
        Detach(*collider);
    }
    // Cleared before the colliders look for a new body, or BodyFor would return the record that is
    // about to be destroyed.
    rigidbody._Record = nullptr;
    WakeTouching(body);
    _Dynamics->removeRigidBody(&body);
    std::erase(_WriteOrder, record);
    std::erase(_Movers, record);
    // Destroys the record and its Bullet body, so the raw pointers in the write order and the move
    // list had to go first. From here on `record` is only a stale address.
    std::erase_if(_Bodies, [&](const auto& owned) { return owned.get() == record; });

    // Colliders that stay in the world go to the next body up, or become static.
    for (ColliderRecord* collider : moved) {
        const Collider& owner = *collider->Owner;
        // Colliders that are themselves being destroyed or switched off lose their record instead
        // of coming back as static shapes for a moment.
        if (owner.IsAlive() && owner.Enabled() && owner.GetObject().ActiveInHierarchy()) {
            Attach(*collider, BodyFor(owner));
        } else {
            DeleteRecord(*collider);
        }
    }
    DeliverExits(reports);
}

// Derives the body's mass frame and inertia from its solid colliders, then moves the Bullet body
// and the compound's children into the new frame. Must run after each change to the children,
// their poses, the mass or the kinematic flag. The children's LocalToBody is the input, so it has
// to be up to date.
void BulletWorld::UpdateMass(BodyRecord& record) {
    const Rigidbody& rigidbody = *record.Owner;
    const float mass = std::max(rigidbody.Mass(), MinimumMass);
    const std::size_t count = record.Children.size();

    float totalVolume = 0;
    for (const ColliderRecord* child : record.Children) totalVolume += std::max(child->Shape.Volume, 0.f);
    std::vector<btScalar>& masses = _MassScratch;
    masses.resize(count);
    btVector3 center(0, 0, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const float volume = std::max(record.Children[i]->Shape.Volume, 0.f);
        // Mass is shared by volume: 10 kg over volumes 1 and 3 gives 2.5 and 7.5 kg. When no child
        // has a volume, each gets an equal share, which also avoids dividing by zero.
        masses[i] = totalVolume > 0 ? mass * volume / totalVolume : mass / static_cast<float>(count);
        center += record.Children[i]->LocalToBody.getOrigin() * masses[i];
    }
    // The shares add up to the whole mass, so this is the weighted mean. With the 2.5 kg child at
    // x = 0 and the 7.5 kg child at x = 4, the centre is at x = 3.
    if (count > 0) center /= mass;

    // Inertia tensor of the colliders about their mass centre, in the object's rigid frame.
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // A body without colliders gets the inertia of a uniform cube with 1 m edges, mass / 6 about
    // each axis, so that it can still turn under torque.
    if (count == 0) {
        const btScalar cube = mass / 6;
        tensor.setValue(cube, 0, 0, 0, cube, 0, 0, 0, cube);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const ColliderRecord& child = *record.Children[i];
        btVector3 local;
        child.Shape.Shape->calculateLocalInertia(masses[i], local);
        const btMatrix3x3& rotation = child.LocalToBody.getBasis();
        // Turns the child's diagonal inertia into the object's frame as R * D * R transposed;
        // scaled() multiplies the columns of R by the diagonal.
        const btMatrix3x3 own = rotation.scaled(local) * rotation.transpose();
        const btVector3 d = child.LocalToBody.getOrigin() - center;
        const btScalar d2 = d.length2();
        // Parallel axis theorem, the term for a child away from the common centre. For an offset
        // of 3 m along x it adds nothing about x and 9 times the child's mass about y and z.
        const btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), d2 - d.y() * d.y(),
                                -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
        for (int r = 0; r < 3; ++r) tensor[r] += own[r] + shift[r] * masses[i];
    }
    btMatrix3x3 axes;
    // Bullet takes only a diagonal inertia, so the body frame is turned to the principal axes.
    // Afterwards `tensor` holds the principal moments on its diagonal and `axes` the rotation to
    // them.
    tensor.diagonalize(axes, btScalar(1e-6), 32);
    // The floor matters because Bullet reads a zero moment as one that cannot be turned, and
    // rounding could even leave a tiny negative value.
    const btVector3 principal(std::max(tensor[0][0], btScalar(1e-9)), std::max(tensor[1][1], btScalar(1e-9)),
                              std::max(tensor[2][2], btScalar(1e-9)));

    record.AutomaticCenter = FromBullet(center);
    // An explicit centre replaces only the origin of the frame. The inertia and AutomaticCenter
    // still come from the colliders.
    const btVector3 origin = rigidbody.HasExplicitCenterOfMass() ? ToBullet(rigidbody._CenterOfMass) : center;
    const btTransform oldFrame = record.MassFrame;
    record.MassFrame = btTransform(axes, origin);
    const btTransform inverse = record.MassFrame.inverse();
    for (std::size_t i = 0; i < count; ++i) {
        // Passing false puts off the bounding box, which is then computed once for all children.
        // The continuous collision threshold reads that box, so it comes after both.
        record.Compound->updateChildTransform(static_cast<int>(i), inverse * record.Children[i]->LocalToBody, false);
    }
    record.Compound->recalculateLocalAabb();
    UpdateContinuousCollision(record);

    btRigidBody& body = *record.Body;
    if (record.IsKinematic()) {
        body.setMassProps(0, btVector3(0, 0, 0));
        // Zero mass marks a body static; a kinematic one must stay in the moving set.
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        body.setMassProps(mass, principal);
    }
    // The object stays where it is; only the body frame inside it moved.
    const btTransform change = oldFrame.inverse() * record.MassFrame;
    // The world pose is object * old frame; multiplied by the inverse of the old frame and by the
    // new one it becomes object * new frame. The interpolation pose gets the same change,
    // otherwise a kinematic body would appear to have moved and gain a velocity.
    body.setWorldTransform(body.getWorldTransform() * change);
    body.setInterpolationWorldTransform(body.getInterpolationWorldTransform() * change);
    // Uses the world rotation, so it has to follow the pose change.
    body.updateInertiaTensor();
    // There is no broadphase handle while AddBody or UpdateKinematic has the body outside the
    // world; adding it computes the box then.
    if (body.getBroadphaseHandle() != nullptr) _Dynamics->updateSingleAabb(&body);
    // The constraints' frames are stored relative to the mass frame and would be off by its shift.
    for (JointRecord* joint : record.Joints) joint->NeedsBuild = true;
}

void BulletWorld::UpdateContinuousCollision(BodyRecord& record) {
    // A body moving more than half its thinnest size in one step can pass through a thin
    // wall or a pole (or get so deep into it that it is pushed out of the far side) without
    // any step ending in a plain overlap: past that motion the world sweeps it.
    btScalar threshold = 0;
    if (!record.Children.empty()) {
        btVector3 min, max;
        record.Compound->getAabb(btTransform::getIdentity(), min, max);
        const btVector3 size = max - min;
        // A thinnest side of 0.2 m gives a threshold of 0.1 m a step. A plate of 0.01 m would give
        // 0.005 and is raised to MinimumCcdMotion. An empty body keeps 0, Bullet's value for no
        // continuous collision.
        threshold = std::max(btScalar(0.5) * std::min({size.x(), size.y(), size.z()}), MinimumCcdMotion);
    }
    record.Body->setCcdMotionThreshold(threshold);
}

// Switches a body between kinematic and dynamic. It leaves the world for the change because Bullet
// chooses a body's lists and mass handling by its flags on entry.
void BulletWorld::UpdateKinematic(BodyRecord& record) {
    btRigidBody& body = *record.Body;
    _Dynamics->removeRigidBody(&body);
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (record.Owner->IsKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    // Reads the flag just set: zero mass for a kinematic body, the real mass and inertia for a
    // dynamic one.
    UpdateMass(record);
    if (record.Owner->IsKinematic()) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    // Starts the body awake with a fresh sleep timer, so the time it rested in its former state
    // does not count.
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
    _Dynamics->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    UpdateGravity(record);
    // Targets set for the former state are dropped. The body may still be in the move list, where
    // ApplyKinematicMoves passes over entries without a target.
    record.HasTargetPosition = record.HasTargetRotation = false;
}

void BulletWorld::UpdateGravity(BodyRecord& record) {
    btRigidBody& body = *record.Body;
    if (record.Owner->UseGravity()) {
        // The flag and the value belong together: the flag decides whether Bullet may hand the
        // world's gravity to this body later, the value is what acts now.
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBullet(_Gravity));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

void BulletWorld::UpdateDrag(BodyRecord& record) {
    record.HasDrag = record.Owner->Drag() > 0 || record.Owner->AngularDrag() > 0;
}

void BulletWorld::ApplyDrag(BodyRecord& record, float step) {
    // Bullet's own damping, (1 - d)^dt, cannot hold strong drags in single precision.
    btRigidBody& body = *record.Body;
    // Dividing is the implicit form of drag and stays stable for large values. Drag 5 at a step of
    // 0.02 s divides by 1.1, so 11 m/s becomes 10; a positive drag slows the body but cannot
    // reverse it.
    body.setLinearVelocity(body.getLinearVelocity() / (1.f + record.Owner->Drag() * step));
    body.setAngularVelocity(body.getAngularVelocity() / (1.f + record.Owner->AngularDrag() * step));
}

void BulletWorld::SetGravity(const Vector3& gravity) {
    _Gravity = gravity;
    _Dynamics->setGravity(ToBullet(gravity));
    // Bullet's setGravity skips sleeping bodies, so each one is set here and woken; a body at rest
    // would otherwise hang on with the old gravity.
    for (auto& body : _Bodies) {
        UpdateGravity(*body);
        Wake(*body);
    }
}

btVector3 BulletWorld::PreStepVelocity(const ColliderRecord& record, const btVector3& point) const {
    if (record.Body == nullptr) return btVector3(0, 0, 0);
    const BodyRecord& body = *record.Body;
    // A kinematic body's velocity is worked out by Bullet during the step from its move, so the
    // value recorded before the step would miss it.
    if (body.IsKinematic()) return body.Body->getVelocityInLocalPoint(point - body.Body->getCenterOfMassPosition());
    // Velocity of a point on a turning body: spinning at 2 rad/s about z, a point 3 m along x from
    // the centre moves at 6 m/s along y, plus the linear part. PreCenter is used since the body
    // has moved on by now.
    return body.PreLinear + body.PreAngular.cross(point - body.PreCenter);
}

btVector3 BulletWorld::CurrentVelocity(const ColliderRecord& record) const {
    return record.Body != nullptr ? record.Body->Body->getLinearVelocity() : btVector3(0, 0, 0);
}

// A collider without a body is awake only when it is a character; static ones count as asleep.
bool BulletWorld::IsAwake(const ColliderRecord& record) const {
    if (record.Body != nullptr) return record.Body->Body->isActive();
    return record.Kind == Collider::ShapeKind::Character;
}

namespace {

// FNV-1a over raw bytes: floats enter bit for bit, so -0 and +0 or two NaNs differ too.
struct StateHasher {
    std::uint64_t Value = 14695981039346656037ull;
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) Value = (Value ^ bytes[i]) * 1099511628211ull;
    }
    void Add(const btVector3& vector) {
        // Copied to three scalars because btVector3 carries a fourth one, which is not part of the
        // state.
        const btScalar xyz[3] = {vector.x(), vector.y(), vector.z()};
        Add(xyz, sizeof xyz);
    }
};

} // namespace

// Compares two runs for exact equality. Ids and the order of the bodies enter the hash, so both
// runs must have added their bodies and colliders in the same order.
std::uint64_t BulletWorld::StateHash() const {
    StateHasher hasher;
    for (const auto& record : _Bodies) {
        const btRigidBody& body = *record->Body;
        hasher.Add(&record->Id, sizeof record->Id);
        const btTransform& pose = body.getWorldTransform();
        hasher.Add(pose.getOrigin());
        // The rotation as the world keeps it (the basis), not a quaternion derived from it.
        for (int row = 0; row < 3; ++row) hasher.Add(pose.getBasis()[row]);
        hasher.Add(body.getLinearVelocity());
        hasher.Add(body.getAngularVelocity());
    }
    return hasher.Value;
}

int BulletWorld::AwakeBodyCount() const {
    return static_cast<int>(std::count_if(_Bodies.begin(), _Bodies.end(), [](const auto& body) {
        // A body that merely wants to sleep still counts as awake here.
        return body->Body->getActivationState() != ISLAND_SLEEPING;
    }));
}

// ---- joints -----------------------------------------------------------------------------

void BulletWorld::AddJoint(Joint& joint) {
    // Only the record is made here. The constraint follows in UpdateJoints, when both bodies have
    // had the chance to enter the world.
    if (joint._Record != nullptr) return;
    auto owned = std::make_unique<JointRecord>();
    owned->Owner = &joint;
    owned->World = this;
    owned->Id = _NextId++;
    joint._Record = owned.get();
    _Joints.push_back(std::move(owned));
}

void BulletWorld::RemoveJoint(Joint& joint) {
    JointRecord* record = joint._Record;
    if (record == nullptr) return;
    UnbuildJoint(*record);
    joint._Record = nullptr;
    std::erase_if(_Joints, [&](const auto& owned) { return owned.get() == record; });
}

int BulletWorld::JointCount() const {
    return static_cast<int>(
        std::count_if(_Joints.begin(), _Joints.end(), [](const auto& joint) { return joint->Built(); }));
}

// Computes the joint's frame on each side, relative to the rigid frames of the two objects.
// BuildJoint converts them to mass frames.
void BulletWorld::ComputeJointFrames(JointRecord& record) {
    const Joint& joint = *record.Owner;
    const Vector3 x = glm::normalize(joint.Axis());
    // Used as it comes, so it has to be a unit vector at right angles to Axis(); otherwise the
    // matrix below is not a rotation.
    const Vector3 y = joint.SecondaryAxis();
    const Vector3 z = glm::cross(x, y);
    // The constructor takes rows, so x, y and z end up as the columns, that is, the joint's axes
    // in the object's frame.
    const btMatrix3x3 axes(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const Transform& own = joint.GetTransform();
    // Rigid frames carry no scale, so the anchor is scaled here. An anchor 1 m along x on an
    // object scaled by 2 lies 2 m from its origin.
    record.OwnFrame = btTransform(axes, ToBullet(own.LossyScale() * joint.Anchor()));
    const btMatrix3x3 rest(ToBullet(joint._RestRotation));
    btVector3 connectedAnchor = ToBullet(joint.ConnectedAnchor());
    // Without a connected body the anchor is a world position and must not be scaled.
    if (record.Connected != nullptr) {
        connectedAnchor = ToBullet(record.Connected->Owner->GetTransform().LossyScale() * joint.ConnectedAnchor());
    }
    record.ConnectedFrame = btTransform(rest * axes, connectedAnchor);
}

// Makes the constraint when the bodies it needs are there. An early return leaves NeedsBuild set,
// so UpdateJoints tries again in the next step; only a broken joint gives up for good.
void BulletWorld::BuildJoint(JointRecord& record) {
    if (record.Built()) UnbuildJoint(record);
    Joint& joint = *record.Owner;
    if (record.Broken || !joint.IsAlive()) return;
    Rigidbody* own = joint.GetComponent<Rigidbody>();
    if (own == nullptr || own->_Record == nullptr) return;
    BodyRecord* connected = nullptr;
    // Tells a joint to the world from one whose connected body is missing at the moment. Without
    // the test the latter would be pinned to the world instead of waiting.
    if (joint._WantsConnectedBody) {
        Rigidbody* body = joint.ConnectedBody();
        if (body == nullptr || body->_Record == nullptr || body == own) return;
        connected = body->_Record;
    }
    record.Own = own->_Record;
    record.Connected = connected;
    ComputeJointFrames(record);
    // Bullet's fixed body sits at the world origin, so for a joint to the world the connected
    // frame is already in world coordinates and needs no mass frame.
    btRigidBody& bodyA = connected != nullptr ? *connected->Body : btTypedConstraint::getFixedBody();
    const btTransform frameA =
        connected != nullptr ? connected->MassFrame.inverse() * record.ConnectedFrame : record.ConnectedFrame;
    const btTransform frameB = record.Own->MassFrame.inverse() * record.OwnFrame;
    record.Constraint = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, *record.Own->Body, frameA, frameB);
    record.Constraint->setJointFeedback(&record.Feedback);
    record.Constraint->enableFeedback(true);
    // Anchors far from a light body's centre converge slowly; joints are few, so iterate more.
    record.Constraint->setOverrideNumSolverIterations(JointIterations);
    // Must come before AddHelperConstraints, which puts into the world whichever of Limit and
    // Hinge exist by then.
    joint.ApplyMotion(record);
    _Dynamics->addConstraint(record.Constraint.get(), !joint.EnableCollision());
    AddHelperConstraints(record);
    record.Own->Joints.push_back(&record);
    Wake(*record.Own);
    if (connected != nullptr) {
        connected->Joints.push_back(&record);
        Wake(*connected);
    }
    record.NeedsBuild = false;
    record.NeedsMotion = false;
}

// Can be called again after each ApplyMotion: the flags keep a constraint from being added twice.
void BulletWorld::AddHelperConstraints(JointRecord& record) {
    const bool disableCollisions = !record.Owner->EnableCollision();
    if (record.Limit && !record.LimitInWorld) {
        _Dynamics->addConstraint(record.Limit.get(), disableCollisions);
        record.LimitInWorld = true;
    }
    if (record.Hinge && !record.HingeInWorld) {
        _Dynamics->addConstraint(record.Hinge.get(), disableCollisions);
        record.HingeInWorld = true;
    }
}

// Also accepts a joint that is only partly built or not built at all. The constraints leave the
// world before they are destroyed, and both bodies wake because what held them may be gone.
void BulletWorld::UnbuildJoint(JointRecord& record) {
    if (record.LimitInWorld) _Dynamics->removeConstraint(record.Limit.get());
    record.LimitInWorld = false;
    if (record.HingeInWorld) _Dynamics->removeConstraint(record.Hinge.get());
    record.HingeInWorld = false;
    if (record.Constraint) _Dynamics->removeConstraint(record.Constraint.get());
    record.Constraint.reset();
    record.Limit.reset();
    record.Hinge.reset();
    if (record.Own != nullptr) {
        std::erase(record.Own->Joints, &record);
        Wake(*record.Own);
    }
    if (record.Connected != nullptr) {
        std::erase(record.Connected->Joints, &record);
        Wake(*record.Connected);
    }
    record.Own = record.Connected = nullptr;
    record.NeedsBuild = true;
}

void BulletWorld::UpdateJoints() {
    for (auto& joint : _Joints) {
        if (joint->NeedsBuild) {
            BuildJoint(*joint);
        } else if (joint->NeedsMotion && joint->Built()) {
            joint->Owner->ApplyMotion(*joint);
            AddHelperConstraints(*joint);
            joint->NeedsMotion = false;
            Wake(*joint->Own);
            if (joint->Connected != nullptr) Wake(*joint->Connected);
        }
    }
}

void BulletWorld::CheckJointBreaks() {
    for (auto& owned : _Joints) {
        JointRecord& record = *owned;
        if (!record.Built()) continue;
        const Joint& joint = *record.Owner;
        // A joint with no finite limit cannot break, so its load is not computed.
        if (std::isinf(joint.BreakForce()) && std::isinf(joint.BreakTorque())) continue;
        btVector3 force, torque;
        JointLoad(record, force, torque);
        const float forceSize = force.length();
        // Either limit is enough to break the joint, but the report carries the size of the force
        // in both cases.
        if (forceSize > joint.BreakForce() || torque.length() > joint.BreakTorque()) {
            _Broken.push_back({record.Owner, forceSize});
        }
    }
    for (const BrokenJoint& broken : _Broken) {
        JointRecord& record = *broken.Owner->_Record;
        UnbuildJoint(record);
        // Set after UnbuildJoint, which marks the joint for building; Broken is what makes
        // BuildJoint refuse it from now on. The component itself is told and destroyed later, in
        // ReportJointBreaks.
        record.Broken = true;
    }
}

void BulletWorld::ReportJointBreaks() {
    for (std::size_t i = 0; i < _Broken.size(); ++i) {
        // Copied because the handlers below run scene code and could change the list.
        const BrokenJoint broken = _Broken[i];
        Joint& joint = *broken.Owner;
        SceneObject& object = joint.GetObject();
        if (object.IsAlive() && object.ActiveInHierarchy()) {
            const std::size_t count = object.Components().size();
            // Components that a handler adds are not told, because the count is taken before the
            // first call; the second test covers a list that has become shorter. The pointer is
            // fetched anew each round for the same reason.
            for (std::size_t k = 0; k < count && k < object.Components().size(); ++k) {
                Component* component = object.Components()[k].get();
                if (component->IsAlive()) component->OnJointBreak(broken.Force);
            }
        }
        // A handler may already have destroyed the joint.
        if (joint.IsAlive()) object.GetScene().Destroy(joint);
    }
    _Broken.clear();
}

// ---- stepping ---------------------------------------------------------------------------

void BulletWorld::SyncBody(BodyRecord& record) {
    Transform& transform = record.Owner->GetTransform();
    const std::uint64_t generation = transform.PoseGeneration();
    // Kept from before the update below, since the children are compared with the body's previous
    // generation.
    const std::uint64_t before = record.Generation;
    const bool moved = generation != before;
    btRigidBody& body = *record.Body;
    if (moved) {
        const btTransform pose = BodyPose(record, RigidPose(transform));
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        Wake(record);
        _Dynamics->updateSingleAabb(&body);
        const int depth = DepthOf(transform);
        // A new parent can change the depth, and WriteBack relies on parents being written first.
        if (depth != record.Depth) {
            record.Depth = depth;
            _WriteOrderDirty = true;
        }
        record.Generation = generation;
    }
    bool massChanged = false;
    auto follow = [&](ColliderRecord& child) {
        const std::uint64_t childGeneration = child.Owner->GetTransform().PoseGeneration();
        // While the body has not moved, a child counts only if its pose is newer than both stored
        // values. With the body at generation 40, a child at 40 was covered by the last
        // synchronisation or write-back, and one at 57 was moved on its own.
        if (!moved && (childGeneration == child.Generation || childGeneration <= before)) return;
        child.Generation = childGeneration;
        // Queued, not done at once, because attaching changes the very lists being walked. This
        // test precedes the scale test since Attach takes the new scale anyway.
        if (BodyFor(*child.Owner) != &record) {
            _Reattach.push_back(&child);
            return;
        }
        // The scale is built into the shape, so a changed one needs a new shape.
        if (child.Owner->GetTransform().LossyScale() != child.Scale) {
            _Rebuild.push_back(&child);
            return;
        }
        const btTransform local = ComputeLocalToBody(child, record);
        // A child carried along rigidly gets the same local pose again apart from rounding.
        // Stopping here spares the body a new mass computation each time it is moved.
        if (SamePose(local, child.LocalToBody)) return;
        child.LocalToBody = local;
        if (child.Object) {
            PlaceOwnObject(child);
        } else {
            // Moving a solid child shifts the mass centre. UpdateMass runs once after all children
            // are known and also gives the compound their new places.
            massChanged = true;
        }
    };
    for (ColliderRecord* child : record.Children) follow(*child);
    for (ColliderRecord* trigger : record.Triggers) follow(*trigger);
    if (massChanged) {
        UpdateMass(record);
        Wake(record);
    }
    if (moved) UpdateBodyTriggers(record);
}

void BulletWorld::SyncLoose(ColliderRecord& record) {
    const Transform& transform = record.Owner->GetTransform();
    const std::uint64_t generation = transform.PoseGeneration();
    if (generation == record.Generation) return;
    record.Generation = generation;
    // The object was moved below a rigid body, so the collider has to join it.
    if (BodyFor(*record.Owner) != nullptr) {
        _Reattach.push_back(&record);
        return;
    }
    // Terrain and characters are not rebuilt for a new scale; only their pose is followed.
    if (record.Kind != Collider::ShapeKind::Terrain && record.Kind != Collider::ShapeKind::Character &&
        transform.LossyScale() != record.Scale) {
        _Rebuild.push_back(&record);
        return;
    }
    const btTransform pose = ShapePose(record);
    // Nothing that matters changed, for instance a turn of an object whose shape ignores rotation.
    // Bodies resting on it can sleep on.
    if (SamePose(pose, record.Object->getWorldTransform())) return;
    record.Object->setWorldTransform(pose);
    record.Object->setInterpolationWorldTransform(pose);
    _Dynamics->updateSingleAabb(record.Object.get());
    WakeTouching(*record.Object);
}

// Carries out what the synchronisation queued, now that no list is being walked. Moves to another
// body come first; exit reports wait until both queues are empty, because handlers may call back
// into the world.
void BulletWorld::ProcessSyncQueues() {
    if (_Reattach.empty() && _Rebuild.empty()) return;
    std::vector<PairReport> reports;
    for (std::size_t i = 0; i < _Reattach.size(); ++i) {
        ColliderRecord& record = *_Reattach[i];
        Reattach(record, BodyFor(*record.Owner), reports);
    }
    _Reattach.clear();
    for (std::size_t i = 0; i < _Rebuild.size(); ++i) {
        ColliderRecord& record = *_Rebuild[i];
        // Read here and not when queued, so a collider that was also reattached above stays with
        // its new body.
        BodyRecord* body = record.Body;
        Detach(record);
        Attach(record, body);
    }
    _Rebuild.clear();
    DeliverExits(reports);
}

void BulletWorld::FollowMeshes() {
    for (std::size_t i = 0; i < _Meshes.size(); ++i) {
        ColliderRecord& record = *_Meshes[i];
        const Mesh* mesh = static_cast<const MeshCollider*>(record.Owner)->SharedMesh();
        // The version changes when the mesh's content does, so an unchanged mesh costs only this
        // comparison.
        if (mesh == nullptr || (mesh == record.Shape.Source && mesh->Version() == record.Shape.SourceVersion)) continue;
        // Refitting keeps the shape and is tried only for the same mesh. A different mesh, or a
        // change that refitting cannot take, goes to the rebuild queue.
        if (mesh == record.Shape.Source && RefitShape(record.Shape, *mesh, record.Scale)) {
            if (record.Object) {
                _Dynamics->updateSingleAabb(record.Object.get());
                WakeTouching(*record.Object);
            }
            continue;
        }
        _Rebuild.push_back(&record);
    }
}

void BulletWorld::SyncTransforms() {
    // One global counter covers all transforms, so a scene in which nothing moved skips the loops.
    // Meshes are checked regardless, since they can change without any transform moving.
    if (Transform::CurrentGeneration() != _SeenGeneration) {
        for (auto& body : _Bodies) SyncBody(*body);
        for (std::size_t i = 0; i < _Loose.size(); ++i) SyncLoose(*_Loose[i]);
        _SeenGeneration = Transform::CurrentGeneration();
    }
    FollowMeshes();
    ProcessSyncQueues();
}

void BulletWorld::ApplyKinematicMoves() {
    for (BodyRecord* record : _Movers) {
        record->MoveQueued = false;
        if (!record->HasTargetPosition && !record->HasTargetRotation) continue;
        const btTransform current = ObjectPose(*record);
        // A target for only one of the two keeps the other from the current physics pose. Both are
        // poses of the object, so BodyPose turns the result into Bullet's mass frame.
        const Vector3 position = record->HasTargetPosition ? record->TargetPosition : PositionOf(current);
        const Quaternion rotation = record->HasTargetRotation ? record->TargetRotation : RotationOf(current);
        record->HasTargetPosition = record->HasTargetRotation = false;
        const btTransform pose = BodyPose(*record, MakeTransform(rotation, position));
        btRigidBody& body = *record->Body;
        body.setWorldTransform(pose);
        // A kinematic body keeps its previous pose as the interpolation pose, so Bullet gives
        // it the velocity of the move; a dynamic one is simply placed.
        if (record->IsKinematic()) record->MovedKinematically = true;
        else body.setInterpolationWorldTransform(pose);
        Wake(*record);
    }
    _Movers.clear();
}

void BulletWorld::UpdateBodyTriggers(BodyRecord& record) {
    if (record.Triggers.empty()) return;
    const btTransform objectPose = ObjectPose(record);
    for (ColliderRecord* trigger : record.Triggers) {
        const btTransform pose = objectPose * trigger->LocalToBody;
        trigger->Object->setWorldTransform(pose);
        trigger->Object->setInterpolationWorldTransform(pose);
        // Active objects get their boxes from Bullet's own update; sleeping ones are left out of
        // it, as forced updates are switched off in the constructor.
        if (!trigger->Object->isActive()) _Dynamics->updateSingleAabb(trigger->Object.get());
    }
}

void BulletWorld::SetTriggerActivation(BodyRecord& record, bool awake) {
    // Remembered so that WriteBack touches the triggers only when the body falls asleep or wakes.
    record.TriggersAwake = awake;
    for (ColliderRecord* trigger : record.Triggers) trigger->Object->forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
}

void BulletWorld::WriteBack() {
    if (_WriteOrderDirty) {
        // Writing a parent also moves its children, so the child must be written afterwards to end
        // up where the physics has it. The id settles equal depths, so the order is the same in
        // each run.
        std::sort(_WriteOrder.begin(), _WriteOrder.end(), [](const BodyRecord* a, const BodyRecord* b) {
            return a->Depth != b->Depth ? a->Depth < b->Depth : a->Id < b->Id;
        });
        _WriteOrderDirty = false;
    }
    for (BodyRecord* record : _WriteOrder) {
        Transform& transform = record->Owner->GetTransform();
        const bool awake = record->Body->isActive();
        // A kinematic body is written only when a queued move placed it; otherwise its transform
        // is already the source of its pose. A sleeping dynamic body has not moved.
        bool write = record->IsKinematic() ? record->MovedKinematically : awake;
        record->MovedKinematically = false;
        // A parent body moved this one along: put it back where the physics has it.
        if (!write && transform.PoseGeneration() != record->Generation) write = true;
        if (write) {
            const btTransform pose = ObjectPose(*record);
            transform.SetPositionAndRotation(PositionOf(pose), RotationOf(pose));
            // Takes over the generation this write caused, so the next SyncBody does not mistake
            // it for a move from outside and wake the body.
            record->Generation = transform.PoseGeneration();
            UpdateBodyTriggers(*record);
        }
        if (awake != record->TriggersAwake) SetTriggerActivation(*record, awake);
    }
    // The writes above are the world's own. If nothing else moves before the next step,
    // SyncTransforms can skip its loops.
    _SeenGeneration = Transform::CurrentGeneration();
}

void BulletWorld::Step(float deltaTime) {
    // A paused or zero-length step does nothing at all, and transform changes wait for the next
    // real one.
    if (deltaTime <= 0) return;
    // The order matters: transforms first, so that queued targets build on current poses and
    // override them, then joints, which need bodies with final mass frames.
    SyncTransforms();
    ApplyKinematicMoves();
    UpdateJoints();
    for (auto& record : _Bodies) {
        btRigidBody& body = *record->Body;
        record->PreCenter = body.getCenterOfMassPosition();
        if (body.isActive()) {
            // Drag is applied before the velocities are recorded, so contact reports see the speed
            // the step starts with.
            if (record->HasDrag && !record->IsKinematic()) ApplyDrag(*record, deltaTime);
            record->PreLinear = body.getLinearVelocity();
            record->PreAngular = body.getAngularVelocity();
        } else {
            record->PreLinear.setZero();
            record->PreAngular.setZero();
        }
    }
    // After the velocities were recorded for the contact reports: what handlers add (wheel
    // forces) is this step's doing, not the state the step started from.
    BeforeSimulate.Invoke(deltaTime);
    // Zero substeps makes Bullet take exactly one step of this length, without keeping leftover
    // time or interpolating poses.
    _Dynamics->stepSimulation(deltaTime, 0, deltaTime);
    ++_Steps;
    WriteBack();
    // Queries until the next step must see the bodies where they are now.
    _Dynamics->updateAabbs();
    // Joint loads are read and broken joints taken apart before any handler runs.
    CheckJointBreaks();
    // Contacts are gathered before the joint handlers, which may destroy objects and with them the
    // manifolds read here. Handlers of both kinds run last, with the poses of this step already
    // written.
    _Contacts.Gather(*_Dispatcher);
    ReportJointBreaks();
    _Contacts.Dispatch();
}

} // namespace engine
