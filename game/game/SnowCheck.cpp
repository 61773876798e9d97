#include "game/game/SnowCheck.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

namespace game {
namespace {

void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

} // namespace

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
