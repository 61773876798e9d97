/*
 * Keeps the vehicle references, IsInitialized and the object's active state in step as a player
 * component is bound and unbound.
 */
#include "game/player/InitializePlayer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/game/GameController.h"

namespace game {

game::GameController* InitializePlayer::GameController() { return game::GameController::Instance(); }

void InitializePlayer::OnStart() {
    // A binding made before the start is kept; otherwise TargetVehicle would replace it or the
    // object would be hidden.
    if (IsInitialized) return;
    if (TargetVehicle) Initialize(TargetVehicle.Get());
    else GetObject().SetActive(false);
}

bool InitializePlayer::Initialize(VehicleController* vehicle) {
    // Must precede SetActive(true), because Uninitialize deactivates the object.
    if (IsInitialized) Uninitialize();
    GetObject().SetActive(true);
    _Vehicle = vehicle;
    // Null for other kinds of vehicle, so Car() can be null while Vehicle() is not.
    _Car = dynamic_cast<CarController*>(vehicle);
    IsInitialized = vehicle != nullptr;
    if (vehicle == nullptr) engine::Log::Error("Error initialize player: Car is null");
    return IsInitialized;
}

void InitializePlayer::Uninitialize() {
    _Vehicle = nullptr;
    _Car = nullptr;
    IsInitialized = false;
    GetObject().SetActive(false);
}

} // namespace game
