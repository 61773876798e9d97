#pragma once
// Base of every component bound to the player's vehicle: the input, the camera rig, the HUD
// and the player controller itself. Bound, its object is active; unbound, the object is
// inactive (unless it has never started). Binding again first unbinds.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/CarController.h"
#include "game/core/VehicleController.h"

namespace game {

class GameController;

class InitializePlayer : public engine::Component {
public:
    engine::Ref<VehicleController> TargetVehicle; // set by the designer: bind to it at start

    VehicleController* Vehicle() const { return _Vehicle.Get(); }
    CarController* Car() const { return _Car.Get(); }
    bool IsInitialized = false;
    // The scene's game controller, or null.
    static game::GameController* GameController();

    // Binds to TargetVehicle when set, else hides the object until bound.
    void OnStart() override;
    // Unbinds first when bound; shows the object; "Error initialize player: Car is null" and
    // false without a vehicle.
    virtual bool Initialize(VehicleController* vehicle);
    // Clears the binding and hides the object.
    virtual void Uninitialize();

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("TargetVehicle", &InitializePlayer::TargetVehicle);
    }

private:
    engine::Ref<VehicleController> _Vehicle;
    engine::Ref<CarController> _Car;
};

} // namespace game
