/*
 * Forwards static queries to the world of whichever scene is active at the moment of the call,
 * adding no checks or state of its own.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Runtime.h"

namespace engine {

// The scene is looked up on each call, so after a scene switch the next query uses the new scene;
// a reference kept from earlier still means the old one.
PhysicsWorld& Physics::World() { return PhysicsWorld::Of(Runtime::Get().ActiveScene()); }

std::optional<RaycastHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           LayerMask mask, QueryTriggers triggers) {
    return World().Raycast(origin, direction, maxDistance, mask, triggers);
}

int Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, std::span<RaycastHit> hits,
                        LayerMask mask, QueryTriggers triggers) {
    return World().RaycastAll(origin, direction, maxDistance, hits, mask, triggers);
}

std::optional<RaycastHit> Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                              float maxDistance, LayerMask mask, QueryTriggers triggers) {
    return World().SphereCast(origin, radius, direction, maxDistance, mask, triggers);
}

} // namespace engine
