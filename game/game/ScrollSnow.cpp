/*
 * Lifts the object in a self-renewing chain of delayed calls, 0.2 m every 2 s or 0.1 m/s on
 * average.
 */
#include "game/game/ScrollSnow.h"

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace game {

void ScrollSnow::produceJerk() {
    engine::Transform& transform = GetTransform();
    engine::Vector3 position = transform.Position();
    position.y += Step;
    transform.SetPosition(position);
    Invoke("produceJerk", Interval);
}

} // namespace game
