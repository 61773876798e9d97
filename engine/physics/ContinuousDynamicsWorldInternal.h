#pragma once
// Bullet's discrete dynamics world with continuous collision for compound bodies. Bullet's
// own motion clamping sweeps a sphere only for bodies with a convex shape, and every body
// here is a compound of its colliders, so its clamping never runs. This world sweeps the
// colliders that make up most of a body instead (each at least a quarter of the largest
// one's volume), from where the body is to where the step would take it, whenever the body
// would move further in one step than its CCD motion threshold (set by the world from the
// body's size, see BulletWorld::UpdateMass); the body then stops where the first of them
// touches something solid, keeping its velocity, and the next step's contact stops it.
//
// Limits: the sweep keeps the body's rotation (a spinning part sweeps its present pose), and
// thin parts of a body (a door on a car) are not swept: the body's main colliders guard them.
#include <btBulletDynamicsCommon.h>

namespace engine {

class BulletWorld;

class ContinuousDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    ContinuousDynamicsWorld(const BulletWorld& world, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                            btConstraintSolver* solver, btCollisionConfiguration* configuration);

    // Bodies whose motion was clamped in the last step (for tests and benchmarks).
    int ClampedLastStep() const { return _Clamped; }
    // Bodies swept in the last step.
    int SweptLastStep() const { return _Swept; }

protected:
    void integrateTransforms(btScalar timeStep) override;

private:
    // Share of the step `body` can move towards `predicted` before a swept collider touches
    // something solid: 1 when nothing is in the way.
    btScalar SweptFraction(btRigidBody& body, const btTransform& predicted) const;

    const BulletWorld& _World;
    int _Clamped = 0;
    int _Swept = 0;
};

} // namespace engine
