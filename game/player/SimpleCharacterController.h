#pragma once
// The player on foot: a first-person walker on a capsule character controller. Each frame it
// walks with CharacterInput's MoveInput at up to MaxSpeed (falling under the world's gravity
// when nothing holds it), turns with ViewInput.x and tilts its camera with ViewInput.y
// (within +-45 degrees). On the input's enter command it looks for a car straight ahead of
// the camera within EnterReach: it hides itself, hands the car to the player controller
// (which may then leave it) and lends its camera to the controller's camera rig. When the
// player leaves the car it comes back beside the driver's door (the side of the car's
// steering wheel; the right without one), facing along the car, and takes its camera back.
//
// The walker's object: this component and the CharacterController; a head (CameraParent)
// holding the camera; the CharacterInput on an object it shows while on foot and hides while
// driving (with its on-screen controls on phones).
#include "engine/core/Ref.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "game/player/CharacterInput.h"
#include "game/player/PlayerController.h"

namespace game {

class CarController;

class SimpleCharacterController : public engine::Component {
public:
    static constexpr float EnterReach = 2;  // m from the camera to the car
    static constexpr float MaxPitch = 45;   // degrees the camera tilts up or down

    engine::Ref<engine::Camera> Camera;                 // the eye; found or made at start when unset
    engine::Ref<engine::Transform> CameraParent;        // the head: holds the camera on foot
    engine::Ref<engine::Transform> CameraParentInCar;   // holds it while driving (the rig's holder)
    engine::Ref<CharacterInput> Input;
    float MaxSpeed = 5;                                 // m/s at full input
    engine::Ref<PlayerController> PlayerControllerForCar; // fetched at the first entry when unset
    engine::Ref<engine::CharacterController> CharacterController; // on this object
    float CameraVerticlaAngle = 0;                      // degrees of camera tilt, positive down

    // Without Input: one error line, and the walker cannot enter cars. Finds the camera
    // (the scene's main camera, else any camera tagged "MainCamera", else a new one) and puts
    // it in the head; makes sure the walker hears the world.
    void OnStart() override;
    // Shows and hides the input's object with the walker; hiding also levels the view.
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // Enters the car ahead within reach, if there is one.
    void TryEnterCar();
    // The player left `car`: the walker comes back beside its driver's door.
    void OnExitFromCar(CarController* car);
    // The car straight ahead of the camera within EnterReach, or null.
    CarController* CarInReach() const;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Camera", &SimpleCharacterController::Camera);
        type.Field("CameraParent", &SimpleCharacterController::CameraParent);
        type.Field("CameraParentInCar", &SimpleCharacterController::CameraParentInCar);
        type.Field("Input", &SimpleCharacterController::Input);
        type.Field("MaxSpeed", &SimpleCharacterController::MaxSpeed);
        type.Field("PlayerControllerForCar", &SimpleCharacterController::PlayerControllerForCar);
        type.Method("TryEnterCar", &SimpleCharacterController::TryEnterCar);
    }

private:
    // Puts the camera under `holder` at zero local pose.
    void Hold(engine::Transform* holder);
    void AddTelemetry(engine::Telemetry::Record& record) const;

    float _FallSpeed = 0; // m/s downward, while nothing holds the walker up
};

} // namespace game
