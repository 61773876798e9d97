#pragma once
// The player's camera rig, bound to the driven car together with the input and the HUD.
// Once per rendered frame, after all other per-frame work, it follows a target point on the
// car, turns toward the car's heading (or the player's manual look direction), widens the
// field of view with speed and boost, keeps the camera in front of walls, leans it with
// acceleration and shakes it at speed. The player cycles through CameraPresets with the
// input's change-view command; the choice is kept in the preference "CameraIndex0".
//
// The rig is a chain of transforms in the template: this object (the root, placed on the
// target point) > HorizontalRotation (yaw pivot; slides sideways in first person) >
// VerticalRotation (pitch pivot) > CameraParentTransform (holder; its local pose is the
// active view's camera offset) > the camera. A camera the rig creates itself goes under the
// holder.
//
// Limits: views with no defined outcome are handled defensively: an empty list leaves the rig
// idle, a stored index outside the list takes view 0, and a list of first-person views only,
// for a car without a mount, stops after one round of skipping.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "game/camera/CameraPreset.h"
#include "game/player/CarControllerInput.h"
#include "game/player/InitializePlayer.h"

namespace game {

class CameraController : public InitializePlayer {
public:
    using CameraPreset = game::CameraPreset;

    // Preference key prefix; PlayerIndex is appended.
    static constexpr const char* CameraIndexPreference = "CameraIndex";
    static constexpr int MaxObstacleHits = 4;
    // The obstacle ray starts this far out from the root, clear of the car's own shape.
    static constexpr float ObstacleRayStartOffset = 0.2f;

    // ---- settings
    engine::Ref<CarControllerInput> UserControl; // manual look input and the change-view event
    std::vector<CameraPreset> CameraPresets;     // the views, in cycling order
    engine::Ref<engine::Transform> HorizontalRotation;
    engine::Ref<engine::Transform> VerticalRotation;
    engine::Ref<engine::Transform> CameraParentTransform;
    engine::Ref<engine::Camera> MainCamera;  // may be left empty: found or created at binding
    float ChangeCameraSpeed = 5;             // 1/s, rate of the soft move between views
    float DellayAfterMouseMove = 5;          // s of driving a manual look direction is held
    engine::LayerMask ObstacleMask = engine::LayerMask::Default(); // layers that block the camera
    float DistanceToObstacle = 0.1f;         // m kept between the camera and an obstacle
    // Split-screen layout, kept for content; split screen is never on.
    engine::Vector2 CameraRectSize{1.f, 0.5f};
    engine::Vector2 CameraRectPosP1{0.f, 0.5f};
    engine::Vector2 CameraRectPosP2{0.f, 0.f};
    int PlayerIndex = 0; // suffix of the preference key; not loadable, never changed

    // ---- run-time state
    int ActivePresetIndex = -1;
    CameraPreset* ActivePreset = nullptr; // points into CameraPresets; re-take the view after editing the list
    std::int64_t CurrentFrame = 0;        // frame number of the cached target point
    float TimerAfterMouseMove = 0;        // s left of the manual-look hold
    float TargetHorizontalRotation = 0;   // degrees, yaw pivot target
    float TargetVerticalRotation = 0;     // degrees, pitch pivot target
    float LimitedHorizontalRotation = 0;  // degrees, first-person yaw actually applied
    engine::RoutineHandle SoftMoveCameraCoroutine;
    float CarSpeedDelta = 0;              // m/s per physics step, smoothed
    float PrevCarSpeed = 0;               // m/s
    float PreInitializedFOV = 60;         // degrees, the camera's before binding
    engine::Vector3 LocalCameraPos{0.f};  // holder local position set by the view
    engine::Vector3 CurrentShakeCameraPos{0.f};
    engine::Vector3 TargetShakeCameraPos{0.f};
    float RayDistance = 0;                // m, length of the obstacle ray
    engine::RaycastHit Hit;               // the obstacle hit in use; Collider null without one
    std::array<engine::RaycastHit, MaxObstacleHits> Hits; // reused by every obstacle cast
    bool ManualRotation = false;          // manual look active this frame

    // Where the rig looks from: the first-person mount in first person, else the centre of
    // the car's bounds; the root's own position without a car. Computed once per frame.
    engine::Vector3 TargetPoint();
    // "CameraIndex" followed by PlayerIndex.
    std::string CameraIndexKey() const;
    // The car's size for the views; a hitched trailer will add its own size here.
    float TargetVehicleSize() const;

    // Binds like the base, then (for a car) snaps the rig onto it, finds or creates the
    // camera and takes the stored view.
    bool Initialize(VehicleController* vehicle) override;
    // Unsubscribes from the car, gives the camera its field of view back, unbinds.
    void Uninitialize() override;

    // The next view (wrapping), remembered in the preference, reached by a soft move.
    void SetNextCamera();
    // SoftMoveCamera(true); for the trailer hitch.
    void SoftMoveCamera();
    // Re-takes the active view and glides the holder to its pose (restarting a running glide).
    void SoftMoveCamera(bool needCheckObstacles);
    // Takes the view at ActivePresetIndex; with fastCameraRotation also snaps the rig to it.
    // A first-person view on a car without a mount is skipped for the next one.
    void UpdateActiveCamera(bool fastCameraRotation);
    // For views that check obstacles: puts the holder in front of the nearest static obstacle
    // between root and holder and answers true; otherwise places the holder on its view
    // position plus the shake offset and answers false.
    bool CheckObstacles();
    // Leans the holder back while the car speeds up and forward while it slows down.
    void ApplyGForce();
    // Moves the shake offset; it shows at the next obstacle check.
    void UpdateEffects();
    // The car was put back on its wheels: jump to it.
    void OnResetCar();

    // The scene's main camera; else the first camera tagged "MainCamera", inactive ones
    // included; else a new one from the resource settings' RigMainCamera, tagged
    // "MainCamera", under `parentForNew` at zero local pose (none without either).
    static engine::Camera* FindOrCreateMainCamera(engine::Scene& scene, engine::Transform* parentForNew);

    void OnCreate() override;
    void OnStart() override;
    void OnFixedUpdate() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        InitializePlayer::Reflect(type);
        type.Field("UserControl", &CameraController::UserControl);
        type.Field("CameraPresets", &CameraController::CameraPresets);
        type.Field("HorizontalRotation", &CameraController::HorizontalRotation);
        type.Field("VerticalRotation", &CameraController::VerticalRotation);
        type.Field("CameraParentTransform", &CameraController::CameraParentTransform);
        type.Field("MainCamera", &CameraController::MainCamera);
        type.Field("ChangeCameraSpeed", &CameraController::ChangeCameraSpeed);
        type.Field("DellayAfterMouseMove", &CameraController::DellayAfterMouseMove);
        type.Field("ObstacleMask", &CameraController::ObstacleMask);
        type.Field("DistanceToObstacle", &CameraController::DistanceToObstacle);
        type.Field("CameraRectSize", &CameraController::CameraRectSize);
        type.Field("CameraRectPosP1", &CameraController::CameraRectPosP1);
        type.Field("CameraRectPosP2", &CameraController::CameraRectPosP2);
        type.Method("SetNextCamera", &CameraController::SetNextCamera);
        type.Method("SoftMoveCamera", static_cast<void (CameraController::*)()>(&CameraController::SoftMoveCamera));
        type.Method("OnResetCar", &CameraController::OnResetCar);
    }

private:
    engine::Routine DoSoftMoveCamera(bool needCheckObstacles);
    void SubscribeToCar();
    void UnsubscribeFromCar();
    void UpdateLookTargets(const engine::Vector3& flatVelocity);
    engine::Quaternion RootOrientationGoal(const engine::Vector3& flatVelocity) const;
    void UpdatePivots();
    bool FirstPersonMountMissing() const;

    engine::Vector3 _TargetPoint{0.f};
    bool _HasTargetPoint = false;
    bool _CarSetUp = false;          // bound to a car: the camera and its field of view were taken
    int _SkippedFirstPersonViews = 0; // guards the skip chain of first-person views
    engine::Ref<VehicleController> _SubscribedVehicle;
};

} // namespace game
