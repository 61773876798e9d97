#pragma once
// The snow level's truck stage: when the truck's level trigger meets the target "P45", the
// level swaps after 3 s so that the player continues in another vehicle. It sits on the
// object that carries the level's trigger (a trigger child of the truck), so each entry is
// heard once, not once per collider of the truck.
//
// Swap order, all in one step: show carcontrol, hide truckcontrol, show truck2, show
// snowinroad, hide doorbutton, show nextstop, hide truck. Missing references are skipped.
// Entering "P45" again starts another identical swap.
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

namespace game {

class SnowCheck : public engine::Component {
public:
    static constexpr const char* TargetName = "P45";
    static constexpr float SwapDelay = 3; // s of game time between reaching the target and the swap

    engine::Ref<engine::SceneObject> truck;        // hidden at the swap
    engine::Ref<engine::SceneObject> snowinroad;   // shown at the swap
    engine::Ref<engine::SceneObject> doorbutton;   // hidden at the swap
    engine::Ref<engine::SceneObject> carcontrol;   // the second vehicle's control set, shown
    engine::Ref<engine::SceneObject> truckcontrol; // the truck's control set, hidden
    engine::Ref<engine::SceneObject> nextstop;     // the next target marker, shown
    bool end = false;                              // set once the target was reached
    engine::Ref<engine::SceneObject> truck2;       // the vehicle shown at the swap

    // Only the object named "P45" counts: logs "in", sets `end` and starts the swap.
    void OnTriggerEnter(engine::Collider& other) override;
    // Reports `end` and the seven objects' states in the telemetry record's "snow".
    void OnCreate() override;
    // Waits SwapDelay seconds, then swaps the seven objects in the order above.
    engine::Routine fader();

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("truck", &SnowCheck::truck);
        type.Field("snowinroad", &SnowCheck::snowinroad);
        type.Field("doorbutton", &SnowCheck::doorbutton);
        type.Field("carcontrol", &SnowCheck::carcontrol);
        type.Field("truckcontrol", &SnowCheck::truckcontrol);
        type.Field("nextstop", &SnowCheck::nextstop);
        type.Field("end", &SnowCheck::end);
        type.Field("truck2", &SnowCheck::truck2);
    }
};

} // namespace game
