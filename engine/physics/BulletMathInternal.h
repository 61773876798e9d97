#pragma once
// Conversions between engine maths (glm) and Bullet's. Both use the ordinary vector and
// quaternion formulas, so values carry over unchanged; only the layouts differ.
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

inline btVector3 ToBullet(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBullet(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBullet(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBullet(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

inline btTransform MakeTransform(const Quaternion& rotation, const Vector3& position) {
    return btTransform(ToBullet(glm::normalize(rotation)), ToBullet(position));
}

// The object's world pose without its scale.
inline btTransform RigidPose(const Transform& transform) {
    return MakeTransform(transform.Rotation(), transform.Position());
}

inline Vector3 PositionOf(const btTransform& t) { return FromBullet(t.getOrigin()); }
inline Quaternion RotationOf(const btTransform& t) { return FromBullet(t.getRotation()); }

// Whether a recomputed pose is the stored one, up to the rounding of recomputing it.
inline bool SamePose(const btTransform& a, const btTransform& b) {
    constexpr btScalar Tolerance = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > Tolerance * Tolerance) return false;
    for (int row = 0; row < 3; ++row) {
        if ((a.getBasis()[row] - b.getBasis()[row]).length2() > Tolerance * Tolerance) return false;
    }
    return true;
}

} // namespace engine
