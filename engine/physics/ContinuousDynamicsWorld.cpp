#include "engine/physics/ContinuousDynamicsWorldInternal.h"

#include <algorithm>

#include "engine/physics/BodyRecordInternal.h"
#include "engine/physics/BulletWorldInternal.h"
#include "engine/physics/ColliderRecordInternal.h"

namespace engine {

namespace {

// A swept collider's colliders of interest are at least this share of the body's largest.
constexpr float SweptVolumeShare = 0.25f;
// How far a sweep may end inside what it meets, so that the next step finds the contact.
constexpr btScalar AllowedPenetration = 0.04f;

// The nearest solid thing a collider of `body` meets on its way, filtered as contacts are.
class SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
public:
    SweepCallback(const BulletWorld& world, const btRigidBody& body, const ColliderRecord& collider,
                  const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), _World(world), _Body(body), _Collider(collider) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == &_Body || !other->hasContactResponse()) return false;
        // A joint that disables collision between its bodies (a loose part on its car) holds here too.
        if (!_Body.checkCollideWith(other)) return false;
        return _World.ObjectsMayCollide(_Body, *other, false);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btCollisionObject* other = result.m_hitCollisionObject;
        if (other == &_Body || !other->hasContactResponse()) return 1;
        // Layers are a collider's: for a body, the compound child it met.
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderRecord* hit = _World.ColliderOf(other, child);
        if (hit != nullptr && !_World.CollidersMayCollide(_Collider, *hit)) return 1;
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : other->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Moving along or away from the surface met (sliding on the ground): no impact.
        if (normal.dot(m_convexToWorld - m_convexFromWorld) >= -AllowedPenetration) return 1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

private:
    const BulletWorld& _World;
    const btRigidBody& _Body;
    const ColliderRecord& _Collider;
};

} // namespace

ContinuousDynamicsWorld::ContinuousDynamicsWorld(const BulletWorld& world, btDispatcher* dispatcher,
                                                 btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                                                 btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), _World(world) {}

btScalar ContinuousDynamicsWorld::SweptFraction(btRigidBody& body, const btTransform& predicted) const {
    if (static_cast<ObjectRole>(body.getUserIndex()) != ObjectRole::Body) return 1;
    const auto& record = *static_cast<const BodyRecord*>(body.getUserPointer());
    float largest = 0;
    for (const ColliderRecord* child : record.Children) largest = std::max(largest, child->Shape.Volume);
    // The sweep moves each collider straight, in the body's present rotation.
    btTransform to = predicted;
    to.setBasis(body.getWorldTransform().getBasis());
    btScalar fraction = 1;
    for (const ColliderRecord* child : record.Children) {
        const btCollisionShape* shape = child->Shape.Shape.get();
        if (shape == nullptr || !shape->isConvex() || child->ChildIndex < 0) continue;
        if (child->Shape.Volume < SweptVolumeShare * largest) continue;
        const btTransform local = record.Compound->getChildTransform(child->ChildIndex);
        const btTransform start = body.getWorldTransform() * local;
        const btTransform end = to * local;
        SweepCallback sweep(_World, body, *child, start.getOrigin(), end.getOrigin());
        sweep.m_collisionFilterGroup = body.getBroadphaseProxy()->m_collisionFilterGroup;
        sweep.m_collisionFilterMask = body.getBroadphaseProxy()->m_collisionFilterMask;
        convexSweepTest(static_cast<const btConvexShape*>(shape), start, end, sweep, AllowedPenetration);
        if (sweep.hasHit()) fraction = std::min(fraction, sweep.m_closestHitFraction);
    }
    return fraction;
}

void ContinuousDynamicsWorld::integrateTransforms(btScalar timeStep) {
    _Clamped = 0;
    _Swept = 0;
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        body.setHitFraction(1);
        if (!body.isActive() || body.isStaticOrKinematicObject()) continue;
        body.predictIntegratedTransform(timeStep, predicted);
        const btScalar threshold = body.getCcdSquareMotionThreshold();
        const btScalar motion = (predicted.getOrigin() - body.getWorldTransform().getOrigin()).length2();
        if (getDispatchInfo().m_useContinuous && threshold > 0 && motion > threshold) {
            ++_Swept;
            const btScalar fraction = SweptFraction(body, predicted);
            if (fraction < 1) {
                ++_Clamped;
                body.setHitFraction(fraction);
                body.predictIntegratedTransform(timeStep * fraction, predicted);
            }
        }
        body.proceedToTransform(predicted);
    }
}

} // namespace engine
