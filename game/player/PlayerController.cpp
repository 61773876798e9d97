/*
 * Creates the player's controller on demand and ties it, with its dependent parts, to a vehicle.
 * Entering a car permits leaving and then binds; leaving unbinds first and then tells listeners
 * which car it was. The vehicle's IsPlayerVehicle flag follows the binding: it is set once binding
 * succeeds and cleared on unbinding or destruction.
 */
#include "game/player/PlayerController.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Instantiate.h"
#include "game/core/B.h"
#include "game/core/GameSettings.h"
#include "game/core/ResourcesSettings.h"
#include "game/fx/VehicleSFX.h"

namespace game {

PlayerController* PlayerController::GetOrCreatePlayerController() {
    if (PlayerController* current = Instance()) return current;
    const ResourcesSettings& resources = B::ResourcesSettings();
    const engine::SceneObject* template_ = GameSettings::IsMobilePlatform() ? resources.PlayerControllerPrefab_ForMobile.Get()
                                                                            : resources.PlayerControllerPrefab.Get();
    const PlayerController* original = template_ ? template_->GetComponent<PlayerController>() : nullptr;
    if (original == nullptr) {
        engine::Log::Error("[PlayerController] The resource settings have no player controller template for this platform");
        return nullptr;
    }
    // Once the clone's OnCreate has run it is the current instance, and later calls return it
    // while it lives.
    return engine::InstantiateComponent(original);
}

void PlayerController::OnCreate() { _Instance = this; }

void PlayerController::OnDestroy() {
    if (VehicleController* vehicle = Vehicle()) vehicle->IsPlayerVehicle = false;
}

void PlayerController::EnterInCar(CarController* car) {
    // Before binding: the controls shown by the binding ask whether the car can be left.
    CanExitFromCar = true;
    Initialize(car);
}

void PlayerController::ExitFromCar() {
    if (!CanExitFromCar) return;
    // Read before unbinding, so that listeners still receive the car that was left.
    CarController* car = Car();
    Uninitialize();
    SafeInvoke(OnExitAction, car);
}

void PlayerController::SetWorldPos(const engine::Transform& targetPoint) {
    GetTransform().SetPositionAndRotation(targetPoint.Position(), targetPoint.Rotation());
}

bool PlayerController::Initialize(VehicleController* vehicle) {
    if (!InitializePlayer::Initialize(vehicle)) {
        // A failed binding destroys the whole object, so the steps below are skipped: no part is
        // bound and the vehicle is not marked.
        GetObject().GetScene().Destroy(GetObject());
        return false;
    }
    for (const auto& part : InitializeObjects) {
        // The list may contain this controller itself; binding it again from here would recurse
        // without end.
        if (part && part.Get() != this) part->Initialize(vehicle);
    }
    vehicle->IsPlayerVehicle = true;
    if (CarController* car = Car(); car && NeedAddAudiolistinerToCar) {
        if (VehicleSFX* sounds = car->GetVehicleSFX()) sounds->AddStudioListiner();
    }
    return true;
}

void PlayerController::Uninitialize() {
    // Listener, engine and flag are dealt with before the base class unbinds, because these steps
    // reach the vehicle through Car() and Vehicle().
    if (CarController* car = Car()) {
        if (NeedAddAudiolistinerToCar) {
            if (VehicleSFX* sounds = car->GetVehicleSFX()) sounds->RemoveStudioListiner();
        }
        car->StopEngine();
    }
    if (VehicleController* vehicle = Vehicle()) vehicle->IsPlayerVehicle = false;
    InitializePlayer::Uninitialize();
    for (const auto& part : InitializeObjects) {
        if (part && part.Get() != this) part->Uninitialize();
    }
}

} // namespace game
