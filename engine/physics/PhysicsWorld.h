#pragma once
// The physics of one scene (a scene service, created on first use): a Bullet discrete
// dynamics world with gravity -9.81 along Y, stepped once per fixed step with exactly one
// internal step of the fixed delta time.
//
// Each step: transform writes since the last step reach the world (teleports, moved static
// colliders, moved child colliders), kinematic moves and joint changes are applied, the
// world steps, awake dynamic bodies write their transforms, broken joints are reported and
// then contacts and triggers (enter, stay, exit) are dispatched. Contacts are gathered during
// the step and dispatched after it, so callbacks may add or remove bodies, colliders and
// joints, change masses or velocities: such changes take effect at once, and contacts ended
// by them are reported (exit) right away. Dead objects get no callbacks; inactive objects get
// none either. Components receive collision hooks whether they are enabled or not.
//
// Two identical runs give identical results (same order of creation, same inputs).
//
// Continuous collision: a dynamic body that would move more than half its thinnest size in
// one step is swept along its path first (its main colliders) and stops where it would meet
// something solid, so fast, small or thin bodies (a car in the air, a torn-off bumper) do not
// pass through walls and poles between two steps. Slower bodies cost nothing extra.
//
// A body, collider or joint that is destroyed leaves the world at once (contacts ended by it
// are reported then), not at the frame's teardown: nothing destroyed in a step is simulated,
// touched or hit by a query in the next one.
//
// Stay is reported every step while the pair touches and at least one side is awake; pairs
// whose bodies all sleep keep touching quietly (no stay, no exit) until one wakes. A pair
// starts touching at an actual contact (or an impulse) and keeps touching while its surfaces
// stay within 2 cm.
//
// Cost: a step visits awake bodies; when any transform was written since the last step it
// also compares the pose generations of bodies, their colliders and static colliders (the
// transform gives no per-object notice), and it compares each mesh collider's mesh version.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include "engine/core/Event.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/SceneService.h"
#include "engine/physics/QueryTriggers.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class BulletWorld;
class Scene;

class PhysicsWorld : public SceneService {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    // The world of `scene`, created on first use.
    static PhysicsWorld& Of(Scene& scene);

    Vector3 Gravity() const;
    void SetGravity(const Vector3& gravity);

    // Collision matrix over layers 0..31 (symmetric; everything collides by default). Applies
    // to contacts, triggers and character controllers; queries use their own masks.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const;

    // The nearest collider on a layer in `mask` hit by the ray, or nothing. The direction
    // need not be unit length (a zero one hits nothing); an infinite distance is capped at
    // 10 km. A ray starting inside a collider does not report that collider. Triggers are
    // reported unless `triggers` says otherwise. Queries see the world as of the last step
    // (or the last SyncTransforms), plus colliders added since.
    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                                      LayerMask mask = LayerMask::Default(),
                                      QueryTriggers triggers = QueryTriggers::Collide) const;
    // Every hit along the ray, written into `hits` in no particular order; when there are more
    // than fit, the nearest ones are kept. Returns how many were written.
    int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, std::span<RaycastHit> hits,
                   LayerMask mask = LayerMask::Default(), QueryTriggers triggers = QueryTriggers::Collide) const;
    // The nearest collider hit by a sphere of `radius` swept along the ray; colliders that
    // already overlap the sphere at the origin are not reported. Distance is how far the
    // sphere's centre travelled; Point is the contact point.
    std::optional<RaycastHit> SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                         float maxDistance = Infinity, LayerMask mask = LayerMask::Default(),
                                         QueryTriggers triggers = QueryTriggers::Collide) const;

    // Pushes transform writes made since the last step into the world now (each step does it
    // anyway), so that queries see them.
    void SyncTransforms();

    // One step of `fixedDeltaTime` (the frame loop calls it after the fixed hooks).
    void FixedStep(Scene& scene, float fixedDeltaTime) override;
    // Raised inside every step with its delta time, once transform writes, kinematic moves and
    // joint changes have reached the world and right before the simulation runs: queries see
    // this step's poses and forces added act in this step (wheels, thrusters). Handlers
    // should not add or remove physics components.
    Event<float>& BeforeSimulate();

    // Counts, for tests and benchmarks.
    int BodyCount() const;
    int AwakeBodyCount() const;
    int ColliderCount() const;
    int JointCount() const;         // joints whose constraint is in the world
    int TouchingPairCount() const;  // collider pairs touching or overlapping after the last step
    std::uint64_t StepCount() const;
    // A hash of every body's state: its id (creation order), position, rotation, linear and
    // angular velocity, bit for bit, bodies in creation order. Two runs that agree on it after
    // every step simulated the same thing; pointer values play no part.
    std::uint64_t StateHash() const;
    std::uint64_t ShapeBuildCount() const; // collider shapes built (a refit builds none)
    // Bodies swept for continuous collision in the last step (moving more than half their
    // thinnest size in it), and those of them stopped short where the sweep met something.
    int SweptBodyCount() const;
    int ClampedBodyCount() const;

    // The implementation, for the physics module's components.
    BulletWorld& Internal() { return *_World; }
    const BulletWorld& Internal() const { return *_World; }

private:
    std::unique_ptr<BulletWorld> _World;
};

} // namespace engine
