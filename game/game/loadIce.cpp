/*
 * Picks up snow by hiding one object and showing another; no separate flag is kept, as handSnow's
 * active state itself tells whether there is room for more.
 */
#include "game/game/loadIce.h"

#include "engine/core/Telemetry.h"
#include "engine/physics/Collider.h"

namespace game {

void loadIce::OnCreate() {
    engine::Telemetry::AddProvider(
        [this](engine::Telemetry::Record& record) { record["loader"] = {{"full", handSnow && handSnow->ActiveSelf()}}; },
        this);
}

void loadIce::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& snow = other.GetObject();
    if (!snow.CompareTag(SnowTag) || !handSnow || handSnow->ActiveInHierarchy()) return;
    snow.SetActive(false);
    handSnow->SetActive(true);
}

} // namespace game
