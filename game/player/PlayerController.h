#pragma once
// Root of everything that belongs to the human player (input, camera rig, HUD and, on
// phones, the on-screen controls). Binding it to a vehicle binds all of them, marks the
// vehicle as the player's and puts the audio listener on it; unbinding undoes all of it and
// hides the player's objects. One current instance per scene, made from the platform's
// template on first need.
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/player/InitializePlayer.h"

namespace game {

class PlayerController : public InitializePlayer {
public:
    std::vector<engine::Ref<InitializePlayer>> InitializeObjects; // bound and unbound with it
    bool NeedAddAudiolistinerToCar = true;
    bool CanExitFromCar = false;
    engine::Event<CarController*> OnExitAction; // the car left

    // The live current player controller, or null.
    static PlayerController* Instance() { return _Instance.Get(); }
    // The current one, or a new one from the platform's template (null without a template).
    static PlayerController* GetOrCreatePlayerController();

    void EnterInCar(CarController* car);
    void ExitFromCar();
    void SetWorldPos(const engine::Transform& targetPoint);

    bool Initialize(VehicleController* vehicle) override;
    void Uninitialize() override;
    void OnCreate() override;
    void OnDestroy() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        InitializePlayer::Reflect(type);
        type.Field("InitializeObjects", &PlayerController::InitializeObjects);
        type.Field("NeedAddAudiolistinerToCar", &PlayerController::NeedAddAudiolistinerToCar);
        type.Field("CanExitFromCar", &PlayerController::CanExitFromCar);
        type.Method("ExitFromCar", &PlayerController::ExitFromCar);
    }

private:
    static inline engine::Ref<PlayerController> _Instance;
};

} // namespace game
