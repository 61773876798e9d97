#pragma once
// Shortcuts to the physics world of the runtime's active scene (see PhysicsWorld.h for the
// contracts).
#include <optional>
#include <span>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Physics {
public:
    static constexpr float Infinity = PhysicsWorld::Infinity;

    // The active scene's world, created on first use.
    static PhysicsWorld& World();

    static std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                             float maxDistance = Infinity, LayerMask mask = LayerMask::Default(),
                                             QueryTriggers triggers = QueryTriggers::Collide);
    static int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                          std::span<RaycastHit> hits, LayerMask mask = LayerMask::Default(),
                          QueryTriggers triggers = QueryTriggers::Collide);
    static std::optional<RaycastHit> SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                                float maxDistance = Infinity, LayerMask mask = LayerMask::Default(),
                                                QueryTriggers triggers = QueryTriggers::Collide);
};

} // namespace engine
