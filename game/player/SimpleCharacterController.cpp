/*
 * Moves the player on foot and swaps between walking and driving. While active, each update turns
 * the input into a walk, a turn and a camera tilt. Entering a car deactivates the walker's object,
 * binds the car to the player controller and moves the camera to the rig; the controller's exit
 * event runs the way back. The one camera is shared by both modes, so each switch has to reparent
 * it.
 */
#include "game/player/SimpleCharacterController.h"

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/camera/CameraController.h"
#include "game/core/CarController.h"
#include "game/fx/SoundHelper.h"

namespace game {
namespace {

using engine::Vector3;

// A walker on the ground is pressed down at this speed, so it follows slopes and steps down
// instead of leaving the ground at every crest.
constexpr float GroundedFallSpeed = 2; // m/s

} // namespace

void SimpleCharacterController::OnStart() {
    if (!Input) engine::Log::Error("Input for CharacterController is null");
    CharacterController = GetComponent<engine::CharacterController>();
    // This is the only trigger for entering a car by input. OnDestroy removes the subscription,
    // because the callback captures this walker and must not outlive it.
    if (CharacterInput* input = Input.Get()) input->OnEntrerInCar.Subscribe([this] { TryEnterCar(); }, this);
    // Only a camera found here is moved into the head; one assigned beforehand keeps the parent
    // and pose it has.
    if (!Camera) {
        Camera = CameraController::FindOrCreateMainCamera(GetObject().GetScene(), CameraParent.Get());
        Hold(CameraParent.Get());
    }
    SoundHelper::TryAddAudioListiner(GetObject());
    engine::Telemetry::AddProvider([this](engine::Telemetry::Record& record) { AddTelemetry(record); }, this);
}

void SimpleCharacterController::OnDestroy() {
    if (CharacterInput* input = Input.Get()) input->OnEntrerInCar.UnsubscribeAll(this);
    if (PlayerController* player = PlayerControllerForCar.Get()) player->OnExitAction.UnsubscribeAll(this);
}

void SimpleCharacterController::OnEnable() {
    // An input on the walker's own object already follows the walker's active state, so only a
    // separate object is switched.
    if (CharacterInput* input = Input.Get(); input != nullptr && &input->GetObject() != &GetObject()) {
        input->GetObject().SetActive(true);
    }
}

void SimpleCharacterController::OnDisable() {
    if (CharacterInput* input = Input.Get(); input != nullptr && &input->GetObject() != &GetObject()) {
        input->GetObject().SetActive(false);
    }
    // Matches the zero rotation that Hold gives the camera when the walker comes back; a leftover
    // angle would tilt the view again on the next update.
    CameraVerticlaAngle = 0;
}

void SimpleCharacterController::OnUpdate() {
    const CharacterInput* input = Input.Get();
    const engine::Vector2 move = input ? input->MoveInput : engine::Vector2(0.f);
    const engine::Vector2 view = input ? input->ViewInput : engine::Vector2(0.f);
    engine::Transform& transform = GetTransform();
    const float deltaTime = engine::Time::DeltaTime();

    // 1: walk, and fall while nothing holds the walker up.
    if (engine::CharacterController* body = CharacterController.Get()) {
        // Uses the heading from before this frame's turn, which is applied in step 2.
        const Vector3 velocity = (transform.Forward() * move.y + transform.Right() * move.x) * MaxSpeed;
        // Only the strength of gravity is used; the fall below is along world down whatever
        // direction gravity has.
        const float gravity = glm::length(engine::PhysicsWorld::Of(GetObject().GetScene()).Gravity());
        // A fall builds up from the grounded speed: leaving the ground at 2 m/s with gravity 9.81
        // and a 0.02 s frame gives about 2.2 m/s.
        _FallSpeed = body->IsGrounded() ? GroundedFallSpeed : _FallSpeed + gravity * deltaTime;
        body->Move((velocity + Vector3(0, -_FallSpeed, 0)) * deltaTime);
    }
    // 2: turn about the walker's own up.
    transform.SetRotation(transform.Rotation() * engine::math::AngleAxis(view.x, Vector3(0, 1, 0)));
    // 3: tilt the camera.
    CameraVerticlaAngle = engine::math::Clamp(CameraVerticlaAngle - view.y, -MaxPitch, MaxPitch);
    if (engine::Camera* camera = Camera.Get()) {
        camera->GetTransform().SetLocalRotation(engine::math::AngleAxis(CameraVerticlaAngle, Vector3(1, 0, 0)));
    }
}

CarController* SimpleCharacterController::CarInReach() const {
    // Without a camera the head serves as the eye, so the reach test still works.
    const engine::Transform* eye = Camera ? &Camera->GetTransform() : CameraParent.Get();
    if (eye == nullptr) return nullptr;
    const auto hit = engine::PhysicsWorld::Of(GetObject().GetScene()).Raycast(eye->Position(), eye->Forward(), EnterReach);
    if (!hit) return nullptr;
    // The collider hit may belong to a child part, so the car is searched for upwards from it. A
    // hit on anything that is not part of a car gives null.
    return hit->Collider->GetObject().GetComponentInParent<CarController>();
}

void SimpleCharacterController::TryEnterCar() {
    // Runs before the reach test, so the controller is resolved on the first attempt even when no
    // car is ahead.
    if (!PlayerControllerForCar) PlayerControllerForCar = PlayerController::GetOrCreatePlayerController();
    PlayerController* player = PlayerControllerForCar.Get();
    if (!CameraParentInCar && player != nullptr) {
        if (const CameraController* rig = player->GetComponentInChildren<CameraController>(true)) {
            CameraParentInCar = rig->CameraParentTransform;
        }
    }
    CarController* car = CarInReach();
    if (car == nullptr || player == nullptr) return;
    // The car has already been found by now: the reach test looks through the walker's camera,
    // which is about to move to the rig.
    GetObject().SetActive(false);
    player->EnterInCar(car);
    // Subscribed anew on each entry and removed in OnExitFromCar; without that pairing, a second
    // trip would run the exit handler twice.
    player->OnExitAction.Subscribe([this](CarController* left) { OnExitFromCar(left); }, this);
    Hold(CameraParentInCar.Get());
}

void SimpleCharacterController::OnExitFromCar(CarController* car) {
    if (PlayerController* player = PlayerControllerForCar.Get()) player->OnExitAction.UnsubscribeAll(this);
    if (car != nullptr) {
        const engine::Transform& carTransform = car->GetTransform();
        const float radius = CharacterController ? CharacterController->Radius() : 0.f;
        const float height = CharacterController ? CharacterController->Height() : 0.f;
        // The driver sits on the steering wheel's side: the left one when it is left of centre.
        const bool leftHandDrive = car->SteerWheel && car->SteerWheel->LocalPosition().x < 0.f;
        const Vector3 side = carTransform.Right() * (leftHandDrive ? -1.f : 1.f);
        // Clears the car's side by the walker's own radius: with a radius of 0.4 and a bounds
        // extent of 0.9, the walker stands 1.3 m from the car's centre line.
        const Vector3 offset = side * (radius + car->Bounds.Extents().x);
        Vector3 forward = carTransform.Forward();
        // Flattening the direction keeps the walker upright when the car stands on a slope.
        forward.y = 0;
        GetTransform().SetPosition(carTransform.Position() + offset + Vector3(0, height * 0.5f, 0));
        // A car pointing almost straight up or down has no usable heading, and normalising a zero
        // vector would divide by zero, so the walker keeps its old rotation.
        if (glm::length(forward) > 1e-4f) GetTransform().SetRotation(engine::math::LookRotation(glm::normalize(forward)));
    }
    // Speed gathered before the drive must not carry over into the first step after it.
    _FallSpeed = 0;
    GetObject().SetActive(true);
    // The camera lent to the car may be gone by now, in which case the scene's main camera takes
    // its place.
    if (!Camera) Camera = engine::Camera::Main();
    Hold(CameraParent.Get());
}

void SimpleCharacterController::Hold(engine::Transform* holder) {
    engine::Camera* camera = Camera.Get();
    // With no holder the camera stays where it is, for example when the rig has no camera parent.
    if (camera == nullptr || holder == nullptr) return;
    engine::Transform& eye = camera->GetTransform();
    eye.SetParent(holder, false);
    eye.SetLocalPositionAndRotation(Vector3(0.f), engine::math::Identity());
}

void SimpleCharacterController::AddTelemetry(engine::Telemetry::Record& record) const {
    const engine::Transform& transform = GetTransform();
    const Vector3 position = transform.Position();
    // A hidden walker casts no ray, since its camera is lent to the car; "looking_at" is then
    // null, as it is when no car is in reach.
    const CarController* ahead = GetObject().ActiveInHierarchy() ? CarInReach() : nullptr;
    record["walker"] = {
        {"active", GetObject().ActiveInHierarchy()},
        {"pos", {position.x, position.y, position.z}},
        {"yaw", transform.EulerAngles().y},
        {"pitch", CameraVerticlaAngle},
        {"grounded", CharacterController && CharacterController->IsGrounded()},
        {"looking_at", ahead ? nlohmann::json(ahead->GetObject().Name) : nlohmann::json()},
    };
}

} // namespace game
