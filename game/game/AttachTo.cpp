/*
 * Reparents at creation; false keeps the local pose, not the world pose.
 */
#include "game/game/AttachTo.h"

#include "engine/core/SceneObject.h"

namespace game {

void AttachTo::OnCreate() {
    if (engine::Transform* target = Target.Get()) GetTransform().SetParent(target, false);
}

} // namespace game
