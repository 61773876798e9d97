#pragma once
// Ray tests over the Bullet world with an exact answer for boxes. Bullet tests a ray against
// a convex shape by an iterative convex cast whose hit distance and normal lose precision with
// the shape's size (against a 200 m ground box the normal tilts by about 1e-4, enough to roll
// a parked car; at 1 km from a big box's centre wheels miss the ground). Boxes, alone or as
// children of a body's compound, are therefore tested analytically (slab test) in the box's
// own frame; every other shape (meshes, terrain, spheres, capsules, hulls) keeps Bullet's test.
//
// The result callback sees what Bullet's own rayTest would give it: the same filtering
// (needsCollision), the child index of a compound in m_localShapeInfo->m_triangleIndex, and
// normals in world space. A ray that starts inside a box does not hit that box.
#include <btBulletCollisionCommon.h>

namespace engine {

class ExactRay {
public:
    // Like btCollisionWorld::rayTest(from, to, callback), with boxes tested exactly.
    static void Test(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                     btCollisionWorld::RayResultCallback& callback);

    // The slab test alone: the fraction of from..to where the ray enters the box of
    // `halfExtents` at `pose`, and the entered face's world normal. False when the ray misses,
    // starts inside, or enters beyond `to`.
    static bool Box(const btVector3& halfExtents, const btTransform& pose, const btVector3& from, const btVector3& to,
                    btScalar& fraction, btVector3& normal);
};

} // namespace engine
