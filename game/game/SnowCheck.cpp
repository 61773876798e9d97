#include "game/game/SnowCheck.h"

#include "engine/core/Log.h"
#include "engine/core/Telemetry.h"
#include "engine/physics/Collider.h"

namespace game {
namespace {

void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

} // namespace

void SnowCheck::OnCreate() {
    engine::Telemetry::AddProvider(
        [this](engine::Telemetry::Record& record) {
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
    end = true;
    StartRoutine(fader());
}

engine::Routine SnowCheck::fader() {
    co_await engine::WaitSeconds{SwapDelay};
    Show(carcontrol, true);
    Show(truckcontrol, false);
    Show(truck2, true);
    Show(snowinroad, true);
    Show(doorbutton, false);
    Show(nextstop, true);
    Show(truck, false);
}

} // namespace game
