/*
 * Turns contact with the target into one delayed change of the scene. The trigger handler sets the
 * flag and starts the routine, which waits and then switches the objects without pausing in
 * between. A telemetry provider reads the same flag and references, so a record shows how far the
 * stage has come.
 */
#include "game/game/SnowCheck.h"

#include "engine/core/Log.h"
#include "engine/core/Telemetry.h"
#include "engine/physics/Collider.h"
#include "game/core/OtherExtentions.h"

namespace game {
void SnowCheck::OnCreate() {
    engine::Telemetry::AddProvider(
        [this](engine::Telemetry::Record& record) {
            // An unset reference gives an empty value, which keeps it distinct from a hidden
            // object's false.
            const auto shown = [](const engine::Ref<engine::SceneObject>& object) {
                return object ? engine::Telemetry::Record(object->ActiveSelf()) : engine::Telemetry::Record();
            };
            record["snow"] = {{"end", end},
                              {"truck", shown(truck)},
                              {"snowinroad", shown(snowinroad)},
                              {"doorbutton", shown(doorbutton)},
                              {"carcontrol", shown(carcontrol)},
                              {"truckcontrol", shown(truckcontrol)},
                              {"nextstop", shown(nextstop)},
                              {"truck2", shown(truck2)}};
        },
        this);
}

void SnowCheck::OnTriggerEnter(engine::Collider& other) {
    if (other.GetObject().Name != TargetName) return;
    engine::Log::Info("in");
    // Set before the wait, so for 3 s telemetry shows the target as reached with the objects not
    // yet swapped.
    end = true;
    StartRoutine(fader());
}

engine::Routine SnowCheck::fader() {
    co_await engine::WaitSeconds{SwapDelay};
    OtherExtentions::SetActive(carcontrol, true);
    OtherExtentions::SetActive(truckcontrol, false);
    OtherExtentions::SetActive(truck2, true);
    OtherExtentions::SetActive(snowinroad, true);
    OtherExtentions::SetActive(doorbutton, false);
    OtherExtentions::SetActive(nextstop, true);
    OtherExtentions::SetActive(truck, false);
}

} // namespace game
