// Ray casts, sphere casts and character moves of BulletWorld.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMathInternal.h"
#include "engine/physics/BulletWorldInternal.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ExactRayInternal.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

constexpr float LongestRay = 1e4f;  // m; Bullet's single precision loses millimetres beyond
// Hits this close to the origin come from rays starting inside a shape.
constexpr float InsideDistance = 1e-4f; // m
// The sweeps in MoveCharacter do not skip what the capsule already touches at the start, so a
// surface in contact would answer a motion into it with fraction 0. This gap keeps the next sweep
// clear of the last surface.
constexpr float Skin = 0.01f;       // m a character keeps from what it touches
// Each slide pass removes the motion into one surface, so a corner of two walls needs at least two
// passes. Motion still left after the last pass is dropped.
constexpr int SlideIterations = 4;
// A sweep meeting a surface at a shallower angle than this (its cosine) slides along it.
constexpr float GrazingDot = 1e-3f;

// Bullet's default ray test against convex shapes misses surfaces that start within a
// centimetre or so of the origin; its GJK cast sees them to about a millimetre (boxes are
// answered exactly by ExactRay).
constexpr unsigned RayFlags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

// Decides which colliders a query sees, in two stages: AcceptsObject before an object's shape is
// tested, Accepts for each hit once its collider is known. The callbacks keep a reference to it,
// so it must outlive them.
struct QueryFilter {
    const BulletWorld* World = nullptr;
    LayerMask Mask = LayerMask::All();
    bool Triggers = true;
    const btCollisionObject* Ignore = nullptr;
    int CharacterLayer = -1; // set for character moves: the layer matrix applies

    // The test for a negative CharacterLayer has to come before LayersCollide, which masks its
    // arguments with 31: -1 would be read as layer 31.
    bool Accepts(const ColliderRecord* record) const {
        if (record == nullptr || !Mask.Contains(BulletWorld::LayerOf(*record))) return false;
        if (record->Trigger && !Triggers) return false;
        return CharacterLayer < 0 || World->LayersCollide(CharacterLayer, BulletWorld::LayerOf(*record));
    }
    // Objects holding one collider can be judged before their shape is tested.
    bool AcceptsObject(const btCollisionObject* object) const {
        // Accepts does not look at Ignore, so a character is kept from hitting itself only by this
        // test.
        if (object == Ignore) return false;
        // The user index tells what the user pointer points to. The cast below holds only for the
        // Collider role.
        if (static_cast<ObjectRole>(object->getUserIndex()) == ObjectRole::Collider) {
            return Accepts(static_cast<const ColliderRecord*>(object->getUserPointer()));
        }
        // A body's compound can hold children with different layers and trigger settings, so the
        // object passes here and each hit is judged by its own record.
        return true;
    }
    // For a compound, Bullet reports the child's index in m_triangleIndex. Without shape info, -1
    // is passed on as the index.
    ColliderRecord* RecordOf(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info) const {
        return World->ColliderOf(object, info != nullptr ? info->m_triangleIndex : -1);
    }
};

// Validates and normalises a ray, and may shorten `maxDistance` in place. Callers must build the
// end point and the hit distances from the changed value. The negated comparisons also refuse NaN.
// For direction (0, 0, 5) and an infinite distance, the result is unit (0, 0, 1) and 10000 m.
bool PrepareRay(const Vector3& direction, float& maxDistance, btVector3& unit) {
    const float length = glm::length(direction);
    if (!(length > 0) || !(maxDistance > 0) || !std::isfinite(length)) return false;
    unit = ToBullet(direction / length);
    if (!(maxDistance < LongestRay)) maxDistance = LongestRay;
    return true;
}

// Turns a Bullet result into a RaycastHit. A collider without a body gives a null Rigidbody, and a
// zero normal stays zero instead of being divided by its length.
RaycastHit MakeHit(const ColliderRecord& record, const btVector3& point, const btVector3& normal, float distance) {
    RaycastHit hit;
    hit.Collider = record.Owner;
    hit.Rigidbody = record.Body != nullptr ? record.Body->Owner : nullptr;
    hit.Point = FromBullet(point);
    const btScalar length = normal.length();
    hit.Normal = length > 0 ? FromBullet(normal / length) : Vector3(0.f);
    hit.Distance = distance;
    return hit;
}

// A normal is a direction, so only the object's rotation is applied, never its position.
btVector3 WorldNormal(const btCollisionObject* object, const btVector3& normal, bool inWorldSpace) {
    return inWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
}

// What both ray callbacks share: the filter applied before a shape is tested, and the ray.
class FilteredRayCallback : public btCollisionWorld::RayResultCallback {
public:
    // `length` must be the distance between `from` and `to`, because hit distances are computed as
    // fraction times length.
    FilteredRayCallback(const QueryFilter& filter, const btVector3& from, const btVector3& to, float length)
        : _Filter(filter), _From(from), _To(to), _Length(length) {
        m_flags = RayFlags;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy) &&
               _Filter.AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

protected:
    const QueryFilter& _Filter;
    btVector3 _From, _To;
    float _Length;
};

// Keeps the nearest accepted hit. The returned fraction tells Bullet how far along the ray hits
// still matter, so a refused hit returns the old value and does not hide what lies behind it.
class RayCallback : public FilteredRayCallback {
public:
    using FilteredRayCallback::FilteredRayCallback;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const ColliderRecord* record = _Filter.RecordOf(result.m_collisionObject, result.m_localShapeInfo);
        if (!_Filter.Accepts(record) || result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        // The limit is in metres, not a share of the ray: fraction 0.00001 is 0.00005 m on a 5 m
        // ray and is ignored, but 0.001 m on a 100 m ray and is kept.
        if (result.m_hitFraction * _Length < InsideDistance) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        const btVector3 point = _From.lerp(_To, result.m_hitFraction);
        Hit = MakeHit(*record, point, WorldNormal(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace),
                      result.m_hitFraction * _Length);
        return m_closestHitFraction;
    }

    std::optional<RaycastHit> Hit;
};

// Gathers hits into the caller's span. It leaves m_closestHitFraction alone, since lowering it
// would cut off the surfaces behind the first hit. The hits stay in the order they were reported
// or replaced, not sorted by distance.
class AllHitsCallback : public FilteredRayCallback {
public:
    AllHitsCallback(const QueryFilter& filter, const btVector3& from, const btVector3& to, float length,
                    std::span<RaycastHit> hits)
        : FilteredRayCallback(filter, from, to, length), _Hits(hits) {}

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const ColliderRecord* record = _Filter.RecordOf(result.m_collisionObject, result.m_localShapeInfo);
        if (!_Filter.Accepts(record) || _Hits.empty()) return m_closestHitFraction;
        const float distance = result.m_hitFraction * _Length;
        if (distance < InsideDistance) return m_closestHitFraction;
        std::size_t slot = Count;
        // With a full span holding distances 2, 7 and 4, a new hit at 5 replaces the 7 and gives
        // 2, 5, 4, while one at 8 is dropped.
        if (Count == _Hits.size()) {
            // Full: keep the nearest hits.
            std::size_t farthest = 0;
            for (std::size_t i = 1; i < Count; ++i) {
                if (_Hits[i].Distance > _Hits[farthest].Distance) farthest = i;
            }
            if (_Hits[farthest].Distance <= distance) return m_closestHitFraction;
            slot = farthest;
        } else {
            ++Count;
        }
        m_collisionObject = result.m_collisionObject;
        _Hits[slot] = MakeHit(*record, _From.lerp(_To, result.m_hitFraction),
                              WorldNormal(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace),
                              distance);
        return m_closestHitFraction;
    }

    // Number of leading entries of the span that hold hits; it stops growing at the span's size.
    std::size_t Count = 0;

private:
    std::span<RaycastHit> _Hits;
};

// Keeps the first surface that a swept convex shape runs into. `motion` must be the whole sweep
// from start to end, because its direction decides which surfaces can stop the shape.
class SweepCallback : public btCollisionWorld::ConvexResultCallback {
public:
    // `skipStartOverlap`: what touches the shape where it starts is not reported.
    SweepCallback(const QueryFilter& filter, const btVector3& motion, bool skipStartOverlap)
        : _Filter(filter), _Motion(motion), _SkipStartOverlap(skipStartOverlap) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ConvexResultCallback::needsCollision(proxy) &&
               _Filter.AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const ColliderRecord* record = _Filter.RecordOf(result.m_hitCollisionObject, result.m_localShapeInfo);
        if (!_Filter.Accepts(record) || result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        // A negative dot product with the motion means the shape is heading into the surface. For
        // a 2 m motion along +X the limit is -0.002: a wall with normal (-1, 0, 0) gives -2 and
        // stops it, a floor with normal (0, 1, 0) gives 0 and does not.
        const btVector3 normal = WorldNormal(result.m_hitCollisionObject, result.m_hitNormalLocal, normalInWorldSpace);
        // Surfaces the motion leaves or slides along do not stop it.
        if (normal.dot(_Motion) >= -GrazingDot * _Motion.length()) return m_closestHitFraction;
        // Fraction 0 means contact before any movement. The closest fraction stays as it was, so
        // surfaces farther along are still found.
        if (_SkipStartOverlap && result.m_hitFraction <= 0) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        Record = record;
        Normal = normal.length2() > 0 ? normal.normalized() : normal;
        Point = result.m_hitPointLocal; // Bullet gives sweep points in world space
        return m_closestHitFraction;
    }

    // Null means that nothing stopped the sweep; Normal and Point have a meaning only when this is
    // set.
    const ColliderRecord* Record = nullptr;
    btVector3 Normal{0, 0, 0};
    btVector3 Point{0, 0, 0};

private:
    const QueryFilter& _Filter;
    btVector3 _Motion;
    bool _SkipStartOverlap;
};

// Collects how far overlapping colliders push a character out.
class PenetrationCallback : public btCollisionWorld::ContactResultCallback {
public:
    PenetrationCallback(const QueryFilter& filter, const btCollisionObject* self) : _Filter(filter), _Self(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) &&
               _Filter.AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    // Bullet may pass the character as either A or B, so the other side, its child index and the
    // sign of the normal are all picked by comparing with _Self. A distance of zero or more is a
    // gap or bare touch and pushes nothing.
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        const bool selfIsA = a->getCollisionObject() == _Self;
        const btCollisionObjectWrapper* other = selfIsA ? b : a;
        const ColliderRecord* record = _Filter.World->ColliderOf(other->getCollisionObject(), selfIsA ? indexB : indexA);
        if (!_Filter.Accepts(record) || point.getDistance() >= 0) return 0;
        // Bullet's normal points from B to A: out of the other collider when self is A.
        const btVector3 out = selfIsA ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        // The distance is negative in an overlap: -0.03 with an outward normal of (0, 1, 0) gives
        // a push of (0, 0.03, 0).
        const btVector3 push = out * -point.getDistance();
        // Takes the largest push on each axis instead of the sum. Four contact points 0.03 deep on
        // one floor should lift the character by 0.03, not 0.12. Of opposite pushes 0.02 and
        // -0.05, the -0.05 stays.
        for (int axis = 0; axis < 3; ++axis) {
            if (std::abs(push[axis]) > std::abs(Push[axis])) Push[axis] = push[axis];
        }
        return 0;
    }

    btVector3 Push{0, 0, 0};

private:
    const QueryFilter& _Filter;
    const btCollisionObject* _Self;
};

} // namespace

std::optional<RaycastHit> BulletWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                               LayerMask mask, QueryTriggers triggers) const {
    btVector3 unit;
    if (!PrepareRay(direction, maxDistance, unit)) return std::nullopt;
    const QueryFilter filter{this, mask, triggers == QueryTriggers::Collide};
    const btVector3 from = ToBullet(origin);
    const btVector3 to = from + unit * maxDistance;
    RayCallback callback(filter, from, to, maxDistance);
    ExactRay::Test(*_Dynamics, from, to, callback);
    return callback.Hit;
}

// Returns how many entries of `hits` were written. When more surfaces are met than fit, the
// nearest ones are kept, in no particular order.
int BulletWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                            std::span<RaycastHit> hits, LayerMask mask, QueryTriggers triggers) const {
    btVector3 unit;
    if (hits.empty() || !PrepareRay(direction, maxDistance, unit)) return 0;
    const QueryFilter filter{this, mask, triggers == QueryTriggers::Collide};
    const btVector3 from = ToBullet(origin);
    const btVector3 to = from + unit * maxDistance;
    AllHitsCallback callback(filter, from, to, maxDistance, hits);
    ExactRay::Test(*_Dynamics, from, to, callback);
    return static_cast<int>(callback.Count);
}

// The hit's Distance is how far the sphere's centre travels, not the distance to Point. A sphere
// of radius 0.5 cast 10 m straight at a wall 3 m away stops at about fraction 0.25, a distance of
// 2.5.
std::optional<RaycastHit> BulletWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                                  float maxDistance, LayerMask mask, QueryTriggers triggers) const {
    btVector3 unit;
    if (!(radius > 0) || !PrepareRay(direction, maxDistance, unit)) return std::nullopt;
    const QueryFilter filter{this, mask, triggers == QueryTriggers::Collide};
    const btSphereShape sphere(radius);
    const btVector3 from = ToBullet(origin);
    const btVector3 motion = unit * maxDistance;
    SweepCallback callback(filter, motion, true);
    _Dynamics->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                               btTransform(btQuaternion::getIdentity(), from + motion), callback);
    if (callback.Record == nullptr) return std::nullopt;
    return MakeHit(*callback.Record, callback.Point, callback.Normal, callback.m_closestHitFraction * maxDistance);
}

// Moves the capsule by sweeps: up, sideways with sliding, then down, and finally out of whatever
// still overlaps it. The returned flags tell on which sides it met something, and `travelled`
// receives the real change of position.
std::uint32_t BulletWorld::MoveCharacter(CharacterController& character, const Vector3& displacement,
                                         Vector3& travelled) {
    // Set before the early return, so that a character without an object in the world reports no
    // movement.
    travelled = Vector3(0.f);
    ColliderRecord* record = character._Record;
    if (record == nullptr || !record->Object) return CharacterController::None;
    btCollisionObject& self = *record->Object;
    // Bullet sweeps convex shapes only, so a character's record must hold one for this cast to be
    // valid.
    const auto& shape = *static_cast<const btConvexShape*>(record->Shape.Shape.get());
    // Character moves pass through triggers, ignore the character's own object and obey the layer
    // matrix instead of a mask.
    QueryFilter filter{this, LayerMask::All(), false, &self, LayerOf(*record)};
    const btVector3 up(0, 1, 0);
    // Compared with the upward part of a normal. For a 45 degree limit it is about 0.7070,
    // slightly under the cosine, so that rounding does not turn a slope exactly at the limit into
    // a wall.
    const btScalar walkable = std::cos(character.SlopeLimit() * math::Deg2Rad) - btScalar(1e-4);

    struct SweepResult {
        btScalar Fraction = 1; // share of the motion the shape travels freely
        bool Hit = false;
        btVector3 Normal{0, 0, 0};
        btVector3 Point{0, 0, 0};
    };
    // Motions shorter than a micrometre count as free, because they have no usable direction.
    // Unlike SphereCast, surfaces touched at the start do count, or the capsule could sink into
    // what it rests against.
    auto sweep = [&](const btVector3& from, const btVector3& motion) {
        SweepResult result;
        if (motion.length2() < btScalar(1e-12)) return result;
        SweepCallback callback(filter, motion, false);
        _Dynamics->convexSweepTest(&shape, btTransform(btQuaternion::getIdentity(), from),
                                   btTransform(btQuaternion::getIdentity(), from + motion), callback);
        if (callback.Record == nullptr) return result;
        result.Hit = true;
        result.Fraction = callback.m_closestHitFraction;
        result.Normal = callback.Normal;
        result.Point = callback.Point;
        return result;
    };
    // Goes as far as `motion` allows.
    auto travel = [&](btVector3& position, const btVector3& motion) {
        const SweepResult result = sweep(position, motion);
        position += motion * result.Fraction;
        return result;
    };
    // Steps a skin's width off a surface; off steep ones only sideways, so that pressing
    // against an edge never lifts the capsule over it.
    auto standOff = [&](btVector3& position, const btVector3& normal) {
        if (normal.dot(up) >= walkable) {
            position += normal * Skin;
            return;
        }
        // Under a level ceiling nothing sideways is left of the normal, so the capsule stays where
        // it is.
        btVector3 flat = normal - up * normal.dot(up);
        if (flat.length2() > btScalar(1e-8)) position += flat.normalized() * Skin;
    };

    // This is the pose of the shape, not of the transform. Only the difference from it is handed
    // back at the end, so an offset between the two does not matter.
    const btVector3 start = ShapePose(*record).getOrigin();
    const btVector3 motion = ToBullet(displacement);
    const btScalar vertical = motion.dot(up);
    const btVector3 horizontal = motion - up * vertical;

    // One try at the move, climbing steps or not.
    auto attempt = [&](bool stepping, btVector3& position) {
        // Starting afresh each time lets the move be tried a second time without stepping.
        position = start;
        std::uint32_t flags = CharacterController::None;

        // Up: the step height (to climb steps) plus any upward motion.
        const btScalar rise = (stepping ? character.StepOffset() : 0) + std::max(vertical, btScalar(0));
        btScalar risen = 0;
        if (rise > 0) {
            const btVector3 before = position;
            const SweepResult result = travel(position, up * rise);
            if (result.Hit) {
                position += result.Normal * Skin;
                if (vertical > 0) flags |= CharacterController::Above;
            }
            // Measured after the skin correction, since a ceiling can cut the climb short: a 0.3 m
            // rise stopped after 0.1 m leaves 0.09.
            risen = std::max((position - before).dot(up), btScalar(0));
        }

        // Sideways, sliding along what is in the way; steep slopes count as walls.
        btVector3 remaining = horizontal;
        for (int i = 0; i < SlideIterations && remaining.length2() > btScalar(1e-12); ++i) {
            const SweepResult result = travel(position, remaining);
            if (!result.Hit) break;
            standOff(position, result.Normal);
            btVector3 normal = result.Normal;
            // A steep normal is flattened so that a slope cannot turn forward motion into
            // climbing. With remaining motion (1, 0, 0) and normal (-0.8, 0.6, 0), sliding on the
            // raw normal would give (0.36, 0.48, 0); the flattened normal (-1, 0, 0) leaves
            // nothing.
            if (normal.dot(up) < walkable) {
                flags |= CharacterController::Sides;
                normal -= up * normal.dot(up);
                // A surface facing almost straight down gives no sideways direction to slide
                // along.
                if (normal.length2() < btScalar(1e-8)) break;
                normal.normalize();
            }
            // Only the untravelled share goes on, without its part into the surface. After
            // fraction 0.25 of (1, 0, 1) against normal (-1, 0, 0), (0.75, 0, 0.75) is left and
            // becomes (0, 0, 0.75).
            remaining *= 1 - result.Fraction;
            remaining -= normal * remaining.dot(normal);
        }

        // Down: back over the step height, plus any downward motion.
        const btScalar drop = risen + std::max(-vertical, btScalar(0));
        if (drop > 0) {
            const SweepResult result = travel(position, -up * drop);
            if (result.Hit) {
                bool ground = result.Normal.dot(up) >= walkable;
                // The position is the capsule's centre, and a capsule is never shorter than its
                // two end caps. Height 1.8 with radius 0.3 puts the bottom 0.9 below; height 0.4
                // with the same radius puts it 0.3 below.
                const btScalar bottom = position.dot(up) - std::max(character.Height(), 2 * character.Radius()) / 2;
                if (!ground && (result.Point.dot(up) - bottom) <= character.StepOffset()) {
                    // Resting on an edge low enough to step onto, the sweep gives a rounded
                    // normal: ask the surface just beyond the edge instead.
                    btVector3 outward = result.Point - position;
                    // Only the horizontal direction from the capsule's axis to the contact is
                    // wanted. When the contact is right under the centre, this is nearly zero and
                    // the probe stays at the contact.
                    outward -= up * outward.dot(up);
                    if (outward.length2() > btScalar(1e-8)) outward.normalize();
                    const btVector3 probe = result.Point + outward * Skin;
                    // The ray runs from 0.02 m above the probe to 0.02 m below it, and the last
                    // argument is that same 0.04 m length. Starting above the surface keeps the
                    // hit from being dropped as one inside a shape.
                    RayCallback ray(filter, probe + up * (2 * Skin), probe - up * (2 * Skin), 4 * Skin);
                    ExactRay::Test(*_Dynamics, probe + up * (2 * Skin), probe - up * (2 * Skin), ray);
                    ground = ray.Hit.has_value() && ToBullet(ray.Hit->Normal).dot(up) >= walkable;
                }
                // Straight up rather than along the normal: at an edge the rounded normal leans
                // sideways and would nudge the capsule off it.
                if (ground) position += up * Skin;
                else standOff(position, result.Normal);
                // Coming down on a slope too steep to walk reports Sides, so it does not count as
                // standing on ground.
                flags |= ground ? CharacterController::Below : CharacterController::Sides;
            }
        }
        return flags;
    };

    btVector3 position;
    // Steps are climbed only when walking from the ground, so a character in the air or without
    // sideways motion does not get the extra rise.
    const bool stepping = horizontal.length2() > btScalar(1e-12) && character.IsGrounded() && character.StepOffset() > 0;
    std::uint32_t flags = attempt(stepping, position);
    // A step that does not end on the ground was too high: walk against it instead.
    if (stepping && (flags & CharacterController::Below) == 0) flags = attempt(false, position);

    // Out of anything that moved into the capsule.
    self.setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
    // Leaving one collider can push the capsule into another, so this repeats up to three times.
    // contactTest uses the object's own transform, which is why it is set before the loop and
    // again after each push.
    for (int i = 0; i < 3; ++i) {
        PenetrationCallback callback(filter, &self);
        _Dynamics->contactTest(&self, callback);
        if (callback.Push.length2() < btScalar(1e-10)) break;
        position += callback.Push;
        // Being pushed upwards counts as being carried by something below, such as a floor that
        // rose into the capsule.
        if (callback.Push.dot(up) > 0) flags |= CharacterController::Below;
        self.setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
    }

    self.setInterpolationWorldTransform(self.getWorldTransform());
    // Refreshes the broadphase bounds at once, so that queries made before the next step find the
    // character at its new place.
    _Dynamics->updateSingleAabb(&self);
    // Includes the skin gaps and the pushes out of overlaps, so it can differ from `displacement`
    // even when nothing blocked the way.
    travelled = FromBullet(position - start);
    Transform& transform = character.GetTransform();
    transform.SetPosition(transform.Position() + travelled);
    // Read after SetPosition, so that the record holds the generation of the pose just written and
    // not of the one before it.
    record->Generation = transform.PoseGeneration();
    return flags;
}

} // namespace engine
