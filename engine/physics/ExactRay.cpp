/*
 * Casts a ray through the broadphase and reports what it hits to the caller's callback, choosing a
 * test by shape. Test starts the walk, Candidates filters what it finds, and TestObject sends
 * boxes to ReportBox and other shapes to Bullet, wrapping the callback in ChildHits for compound
 * children. These share the callback's m_closestHitFraction: it is the bar a new hit must beat, so
 * the order in which candidates arrive does not matter.
 */
#include <cmath>
#include <limits>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "engine/physics/ExactRayInternal.h"

namespace engine {

namespace {

// Passes a compound child's hits on with the child's index, as Bullet's own compound test does.
class ChildHits : public btCollisionWorld::RayResultCallback {
public:
    // Bullet's narrow test reads the fraction, flags and filters from the callback it is given, so
    // this wrapper must start with the user's values; a default fraction of 1 would let hits
    // through that lie behind one already found.
    ChildHits(btCollisionWorld::RayResultCallback& user, int child) : _User(user), _Child(child) {
        m_closestHitFraction = user.m_closestHitFraction;
        m_flags = user.m_flags;
        m_collisionFilterGroup = user.m_collisionFilterGroup;
        m_collisionFilterMask = user.m_collisionFilterMask;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override { return _User.needsCollision(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = _Child;
        // A shape that supplies its own info, such as a mesh with its triangle index, keeps it.
        // The local info lives only for this call, so the user's callback must copy what it needs.
        if (result.m_localShapeInfo == nullptr) result.m_localShapeInfo = &info;
        const btScalar answer = _User.addSingleResult(result, normalInWorldSpace);
        // The user may have accepted or ignored the hit; copying its fraction back keeps later
        // hits in this child measured against the same bar.
        m_closestHitFraction = _User.m_closestHitFraction;
        return answer;
    }

private:
    btCollisionWorld::RayResultCallback& _User;
    int _Child;
};

void ReportBox(const btBoxShape& box, const btTransform& pose, const btCollisionObject* object, int child,
               const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback) {
    btScalar fraction = 0;
    btVector3 normal;
    if (!ExactRay::Box(box.getHalfExtentsWithMargin(), pose, from, to, fraction, normal)) return;
    // On equal fractions the hit reported first stays.
    if (fraction >= callback.m_closestHitFraction) return;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    // A child of -1 marks a box that is the object's whole shape, which has no child index to pass
    // on.
    btCollisionWorld::LocalRayResult result(object, child >= 0 ? &info : nullptr, normal, fraction);
    callback.addSingleResult(result, true);
}

void TestObject(const btCollisionObject* object, const btVector3& from, const btVector3& to,
                btCollisionWorld::RayResultCallback& callback) {
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        ReportBox(*static_cast<const btBoxShape*>(shape), pose, object, -1, from, to, callback);
        return;
    }
    const btTransform fromPose(btMatrix3x3::getIdentity(), from), toPose(btMatrix3x3::getIdentity(), to);
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
        btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(object), shape, pose, callback);
        return;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    const btCollisionObjectWrapper parent(nullptr, compound, object, pose, -1, -1);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* childShape = compound->getChildShape(i);
        const btTransform childPose = pose * compound->getChildTransform(i);
        if (childShape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            ReportBox(*static_cast<const btBoxShape*>(childShape), childPose, object, i, from, to, callback);
            continue;
        }
        const btCollisionObjectWrapper wrapper(&parent, childShape, object, childPose, -1, i);
        ChildHits hits(callback, i);
        btCollisionWorld::rayTestSingleInternal(fromPose, toPose, &wrapper, hits);
    }
}

// Bullet's broadphase walk of a ray, with every candidate tested by TestObject.
class Candidates : public btBroadphaseRayCallback {
public:
    Candidates(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback)
        : _From(from), _To(to), _Callback(callback) {
        btVector3 direction = to - from;
        const btScalar length = direction.length();
        direction = length > 0 ? direction / length : btVector3(0, 0, 0);
        for (int axis = 0; axis < 3; ++axis) {
            // With a finite maximum, zero times the inverse stays zero in the bounds test, where
            // infinity would give NaN.
            m_rayDirectionInverse[axis] =
                direction[axis] == 0 ? std::numeric_limits<btScalar>::max() : btScalar(1) / direction[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0;
        }
        // The direction has unit length, so the reach along it is the ray's length, not 1.
        m_lambda_max = length;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // At fraction 0 nothing can be nearer, so remaining candidates are skipped.
        if (_Callback.m_closestHitFraction == 0) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (_Callback.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) TestObject(object, _From, _To, _Callback);
        return true;
    }

private:
    btVector3 _From, _To;
    btCollisionWorld::RayResultCallback& _Callback;
};

} // namespace

bool ExactRay::Box(const btVector3& halfExtents, const btTransform& pose, const btVector3& from, const btVector3& to,
                   btScalar& fraction, btVector3& normal) {
    // In the box's frame, relative to its centre, so precision follows the distance from the
    // box's surface rather than the box's size or place.
    const btMatrix3x3& basis = pose.getBasis();
    // Rotation keeps lengths, so a fraction found in this frame also holds along the world ray.
    const btVector3 origin = (from - pose.getOrigin()) * basis; // basis^T * v
    const btVector3 delta = (to - from) * basis;
    btScalar enter = -std::numeric_limits<btScalar>::infinity();
    btScalar leave = std::numeric_limits<btScalar>::infinity();
    int enterAxis = -1;
    btScalar enterSign = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const btScalar h = halfExtents[axis], o = origin[axis], d = delta[axis];
        // Parallel to this pair of faces, the ray is either outside them for good or not limited
        // by them; this also avoids dividing by zero.
        if (d == 0) {
            if (o < -h || o > h) return false;
            continue;
        }
        const btScalar inverse = btScalar(1) / d;
        // With h = 1, o = 3 and d = -4, near is 1 and far is 0.5; swapped, the ray enters at 0.5
        // through the +h face, so the sign is 1.
        btScalar near = (-h - o) * inverse, far = (h - o) * inverse;
        // Entering through the face the ray moves against: the -h face when moving up the axis.
        btScalar sign = -1;
        if (near > far) {
            std::swap(near, far);
            sign = 1;
        }
        if (near > enter) {
            enter = near;
            enterAxis = axis;
            enterSign = sign;
        }
        if (far < leave) leave = far;
        // The ray has left one slab before entering another. Equality passes, so grazing an edge
        // counts as a hit.
        if (enter > leave) return false;
    }
    // No axis was set if the ray has zero length. A negative entry means the start is inside or
    // past the box, while a start exactly on the entered face gives 0 and counts.
    if (enterAxis < 0 || enter < 0 || enter > 1 || leave < 0) return false;
    fraction = enter;
    // A basis column is the box's own axis in world space. Both outputs are written only on a hit.
    normal = basis.getColumn(enterAxis) * enterSign;
    return true;
}

void ExactRay::Test(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& callback) {
    Candidates candidates(from, to, callback);
    world.getBroadphase()->rayTest(from, to, candidates);
}

} // namespace engine
