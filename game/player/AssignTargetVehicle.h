#pragma once
// Level wiring: at creation it gives Player the vehicle it binds to at its start. A player
// controller placed as a prefab instance cannot name the scene's vehicles itself (references
// inside an instance reach only the instance), so the scene names both here. A player that
// starts later (inactive until a level shows it) binds when it starts.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/VehicleController.h"
#include "game/player/InitializePlayer.h"

namespace game {

class AssignTargetVehicle : public engine::Component {
public:
    engine::Ref<InitializePlayer> Player;
    engine::Ref<VehicleController> Vehicle;

    void OnCreate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Player", &AssignTargetVehicle::Player);
        type.Field("Vehicle", &AssignTargetVehicle::Vehicle);
    }
};

} // namespace game
