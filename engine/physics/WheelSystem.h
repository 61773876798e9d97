#pragma once
// The wheel pass of one scene (a scene service, created by the first enabled wheel): every
// enabled WheelCollider, simulated once per physics step, in the order the wheels were
// enabled. The pass runs inside the physics step, after the fixed hooks and the transform
// synchronisation and before the bodies move, so inputs written in the fixed hooks and
// teleports act in the same step and the wheel forces move the bodies in that step. (A pass
// rather than each wheel's own fixed hook: a wheel's hook could run before the game's hook
// that sets its torque or stiffness, and one place sees a body's wheels together.)
//
// Each pass: finds every wheel's body, then body by body shares the body's mass among its
// wheels (sprung masses: shares that sum to the body's mass and balance about its centre of
// mass, as close to equal as that allows), casts its wheels' rays and solves their bump-stop
// impulses together (so a landing stops on all its wheels at once); then applies the wheels'
// forces and spins them. It allocates nothing unless the set of wheels or their bodies changed.
//
// Limitation: the pass is hooked into the step through Bullet's single pre-tick callback
// (whatever held it before is called first). Should something take that callback over, the
// pass misses that step and hooks itself in again after it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/SceneService.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
class Scene;
class WheelCollider;
struct WheelSpinBatch;

class WheelSystem : public SceneService {
public:
    // Creates the scene's physics world first, so this service always comes after it.
    explicit WheelSystem(Scene& scene);
    ~WheelSystem() override;
    WheelSystem(const WheelSystem&) = delete;
    WheelSystem& operator=(const WheelSystem&) = delete;

    // The wheel pass of `scene`, created on first use.
    static WheelSystem& Of(Scene& scene);

    // One pass of `deltaTime` seconds over every registered wheel: casts, sprung masses,
    // forces (added to the bodies for their coming step), spin. The physics step calls it;
    // tests and benchmarks may call it directly.
    void Simulate(float deltaTime);

    int WheelCount() const { return static_cast<int>(_Wheels.size()); }
    // Passes run so far.
    std::uint64_t PassCount() const { return _Passes; }

private:
    friend class WheelCollider;

    void Add(WheelCollider& wheel);
    void Remove(WheelCollider& wheel);
    void Regroup();
    void ShareMass(std::size_t begin, std::size_t end);
    void SolveBumps(std::size_t begin, std::size_t end);

    PhysicsWorld* _World;
    std::unique_ptr<WheelSpinBatch> _Batch;
    std::vector<WheelCollider*> _Wheels; // in the order they were enabled
    std::vector<WheelCollider*> _Grouped; // the same wheels, those of one body next to each other
    bool _Dirty = false;
    std::uint64_t _SeenHierarchy = 0; // Transform::HierarchyGeneration at the last pass
    std::uint64_t _SeenBodies = 0;    // the world's BodiesGeneration at the last pass
    std::uint64_t _Passes = 0;
    // Cleared when this service goes, so the world's step event (which may outlive it)
    // stops calling into it whatever order the scene releases its services in.
    std::shared_ptr<bool> _Alive = std::make_shared<bool>(true);
};

} // namespace engine
