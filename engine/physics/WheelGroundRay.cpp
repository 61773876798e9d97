/*
 * Finds the nearest solid surface along a ray for one wheel. Cast converts the ray to Bullet's
 * types and runs it through ExactRay with a GroundCallback, which first rejects whole objects in
 * needsCollision, then single hits in addSingleResult, and keeps the closest accepted one in Hit.
 * Cast copies that out only when something was accepted.
 */
#include "engine/physics/WheelGroundRayInternal.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/BulletMathInternal.h"
#include "engine/physics/BulletWorldInternal.h"
#include "engine/physics/ExactRayInternal.h"

namespace engine {

namespace {

// As the world's own queries: hits this close to the origin come from rays starting inside.
constexpr float InsideDistance = 1e-4f; // m

// Lives for one cast. The world and the ignored body are held by reference and pointer, so both
// must outlive it.
class GroundCallback : public btCollisionWorld::RayResultCallback {
public:
    GroundCallback(const BulletWorld& world, LayerMask mask, const Rigidbody* ignore, const btVector3& from,
                   const btVector3& to, float length)
        : _World(world), _Mask(mask), _Ignore(ignore), _From(from), _To(to), _Length(length) {
        // Selects Bullet's GJK convex cast for convex shapes in place of its faster, approximate
        // default test.
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!RayResultCallback::needsCollision(proxy)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The user index tells which record type the user pointer holds, so it must be read before
        // the cast.
        switch (static_cast<ObjectRole>(object->getUserIndex())) {
        case ObjectRole::Body:
            // Layers are not tested here for a body; addSingleResult tests the layer of the
            // collider actually hit.
            return static_cast<const BodyRecord*>(object->getUserPointer())->Owner != _Ignore;
        case ObjectRole::Collider: {
            // Own objects: static colliders, controllers and triggers (which a wheel never sees).
            const auto* record = static_cast<const ColliderRecord*>(object->getUserPointer());
            return !record->Trigger && _Mask.Contains(BulletWorld::LayerOf(*record));
        }
        case ObjectRole::None: break;
        }
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // A hit without shape info passes -1 as the triangle index.
        const ColliderRecord* record = _World.ColliderOf(
            result.m_collisionObject, result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1);
        if (record == nullptr || record->Trigger || !_Mask.Contains(BulletWorld::LayerOf(*record))) {
            // Returning the unchanged fraction rejects the hit without shortening the ray, so
            // ground behind a trigger or a masked layer can still be found.
            return m_closestHitFraction;
        }
        // Equal fractions lose, so the first of two tied hits stays. On a 0.65 m ray, fractions
        // below about 0.00015 (0.1 mm) count as starting inside and are dropped.
        if (result.m_hitFraction >= m_closestHitFraction || result.m_hitFraction * _Length < InsideDistance) {
            return m_closestHitFraction;
        }
        // Shortens the search: later hits must be nearer than this one.
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_collisionObject->getWorldTransform().getBasis() *
                                                          result.m_hitNormalLocal;
        const btScalar normalLength = normal.length();
        Hit.Collider = record->Owner;
        Hit.Rigidbody = record->Body != nullptr ? record->Body->Owner : nullptr;
        Hit.Point = FromBullet(_From.lerp(_To, result.m_hitFraction));
        // A zero-length normal becomes the zero vector, since dividing by its length would give
        // NaN.
        Hit.Normal = normalLength > 0 ? FromBullet(normal / normalLength) : Vector3(0.f);
        Hit.Distance = result.m_hitFraction * _Length;
        return m_closestHitFraction;
    }

    RaycastHit Hit;

private:
    const BulletWorld& _World;
    LayerMask _Mask;
    const Rigidbody* _Ignore;
    btVector3 _From, _To;
    float _Length;
};

} // namespace

bool WheelGroundRay::Cast(const BulletWorld& world, const Vector3& origin, const Vector3& direction, float length,
                          LayerMask mask, const Rigidbody* ignore, RaycastHit& hit) {
    // Written as a negation so that a NaN length is refused along with zero and negative ones.
    if (!(length > 0)) return false;
    const btVector3 from = ToBullet(origin);
    // Hit.Distance is the fraction times length, so it is in metres only when direction has unit
    // length.
    const btVector3 to = ToBullet(origin + direction * length);
    GroundCallback callback(world, mask, ignore, from, to, length);
    ExactRay::Test(world.Dynamics(), from, to, callback);
    // Collider stays null until a hit is accepted; on a miss the caller's hit is left untouched.
    if (callback.Hit.Collider == nullptr) return false;
    hit = callback.Hit;
    return true;
}

} // namespace engine
