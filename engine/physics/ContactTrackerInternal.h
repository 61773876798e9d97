#pragma once
// Follows which collider pairs touch from step to step and turns that into enter, stay and
// exit reports. Pairs are kept sorted by the colliders' ids, so reports come in the same
// order in every run. Gathering allocates nothing once the buffers have grown.
#include <array>
#include <cstdint>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/Collision.h"

namespace engine {

class BulletWorld;
class SceneObject;
struct ColliderRecord;

// One pair's report, built while both colliders are still valid, delivered afterwards.
struct PairReport {
    struct Side {
        Collision Record;                     // as seen from this side
        SceneObject* ColliderObject = nullptr;
        SceneObject* BodyObject = nullptr;    // null, or the body's object when it differs
    };
    bool Trigger = false;
    std::uint8_t Sides = 0; // bit 0: side A receives, bit 1: side B receives
    Side Of[2];
};

class ContactTracker {
public:
    enum class Phase { Enter, Stay, Exit };

    explicit ContactTracker(BulletWorld& world) : _World(world) {}

    // Reads the manifolds after a step and merges them with the pairs of the last step.
    void Gather(btDispatcher& dispatcher);
    // Reports this step's enters, stays and exits. Callbacks may change the world; pairs they
    // end are reported by EndPairsOf instead.
    void Dispatch();
    // Ends every pair of `collider` at once: reports for the sides that had entered go to
    // `out`, for the caller to deliver once its changes are done.
    void EndPairsOf(const ColliderRecord& collider, std::vector<PairReport>& out);
    // Pairs touching or overlapping after the last gather.
    int TouchingCount() const;

    static void Deliver(Phase phase, const PairReport& report);

private:
    struct Pair {
        std::uint64_t Key = 0;
        ColliderRecord* A = nullptr; // the lower id
        ColliderRecord* B = nullptr;
        bool Trigger = false;
        bool Awake = false;          // some side was simulated this step
        bool Ended = false;          // stopped touching: an exit is due
        bool Removed = false;        // reported as ended, or dropped
        std::uint8_t Entered = 0;    // sides that received the enter report
        std::uint32_t Order = 0;     // manifold index, to order duplicates
        std::array<ContactPoint, Collision::MaxContacts> Points{}; // normals from B into A
        int Count = 0;
        btVector3 Impulse{0, 0, 0};          // on A
        btVector3 RelativeVelocity{0, 0, 0}; // B's minus A's at the first point
    };

    bool WasTouching(std::uint64_t key) const;
    PairReport Report(const Pair& pair, bool exit) const;

    BulletWorld& _World;
    std::vector<Pair> _Pairs;   // sorted by key
    std::vector<Pair> _Samples; // this step's manifolds
    std::vector<Pair> _Merged;
};

} // namespace engine
