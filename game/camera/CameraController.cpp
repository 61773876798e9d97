/*
 * Moves a camera rig that follows the player's vehicle from a choice of views. The root takes the
 * vehicle's place and orientation, two pivots add the look angles, and a holder carries the view's
 * offset. Physics steps smooth the change in speed; the late update then sets look targets, root,
 * pivots, position, field of view, obstacles, lean and shake in that order. LocalCameraPos and
 * RayDistance link choosing a view with the obstacle test: UpdateActiveCamera sets them at once,
 * the glide step by step. Binding a car subscribes to its events and stores the field of view that
 * unbinding puts back.
 */
#include "game/camera/CameraController.h"

#include <cmath>
#include <span>

#include "engine/core/Preferences.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Instantiate.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/B.h"
#include "game/core/CarController.h"
#include "game/core/TrailerController.h"
#include "game/core/Wheel.h"

namespace game {

namespace {

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

const Vector3 WorldUp(0.f, 1.f, 0.f);
const Vector3 PivotRight(1.f, 0.f, 0.f);

// Positions closer than this count as the same (soft move end, shake goal reached).
constexpr float PositionTolerance = 0.00001f;
// |dot| of two unit rotations above this counts as the same rotation.
constexpr float RotationTolerance = 0.999999f;

// Destroys the marker's whole scene object, so its pose has to be copied first. The reference is
// emptied as well, which makes a second call harmless.
void DestroyMarker(engine::Ref<engine::Transform>& marker) {
    if (engine::Transform* transform = marker.Get()) {
        engine::SceneObject& object = transform->GetObject();
        object.GetScene().Destroy(object);
    }
    marker.Reset();
}

} // namespace

// ---- CameraPreset

void CameraPreset::Init() {
    // First-person views sit at the vehicle's mount and need neither pose.
    if (IsFirstPerson) {
        DestroyMarker(MinCameraLocalPosition);
        DestroyMarker(MaxCameraLocalPosition);
        return;
    }
    // The markers are read once and then removed, so this runs once per preset: a second run would
    // find no max marker and overwrite the stored max pose with the min pose.
    if (const engine::Transform* min = MinCameraLocalPosition.Get()) {
        GetMinLocalPosition = min->LocalPosition();
        GetMinLocalRotation = min->LocalRotation();
        DestroyMarker(MinCameraLocalPosition);
    }
    if (const engine::Transform* max = MaxCameraLocalPosition.Get()) {
        GetMaxLocalPosition = max->LocalPosition();
        GetMaxLocalRotation = max->LocalRotation();
        DestroyMarker(MaxCameraLocalPosition);
    } else {
        // Without a max marker both ends are equal and the vehicle's size no longer changes the
        // view.
        GetMaxLocalPosition = GetMinLocalPosition;
        GetMaxLocalRotation = GetMinLocalRotation;
    }
}

float CameraPreset::SizeFraction(float targetSize) const {
    // InverseLerp clamps to [0, 1] and answers 0 for equal sizes instead of dividing by zero.
    return math::InverseLerp(MinTargetVehicleSize, MaxTargetVehicleSize, targetSize);
}

// With sizes from 4 to 12 a target of size 6 gives a fraction of 0.25, so the camera stands a
// quarter of the way from the min to the max position.
Vector3 CameraPreset::GetLocalPosition(float targetSize) const {
    if (IsFirstPerson) return Vector3(0.f);
    return GetMinLocalPosition + (GetMaxLocalPosition - GetMinLocalPosition) * SizeFraction(targetSize);
}

Quaternion CameraPreset::GetLocalRotation(float targetSize) const {
    if (IsFirstPerson) return math::Identity();
    return math::NlerpComponentwise(GetMinLocalRotation, GetMaxLocalRotation, SizeFraction(targetSize));
}

// ---- binding

std::string CameraController::CameraIndexKey() const {
    // The player's index is part of the key, so each player's chosen view is stored separately.
    return CameraIndexPreference + std::to_string(PlayerIndex);
}

float CameraController::TargetVehicleSize() const {
    const VehicleController* vehicle = Vehicle();
    if (vehicle == nullptr) return 0.f;
    const CarController* car = Car();
    const TrailerController* trailer = car != nullptr ? car->ConnectedTrailer.Get() : nullptr;
    // A connected trailer counts in full: a car of size 5 with a trailer of size 8 is framed as
    // 13.
    return vehicle->Size + (trailer != nullptr ? trailer->Size : 0.f);
}

bool CameraController::FirstPersonMountMissing() const {
    const VehicleController* vehicle = Vehicle();
    // Having no vehicle counts as a missing mount too, so first-person views are skipped until one
    // is bound.
    return vehicle == nullptr || !vehicle->FirstPersonCameraPos;
}

Vector3 CameraController::TargetPoint() {
    const VehicleController* vehicle = Vehicle();
    // Without a body to follow the rig's own position is the answer, which leaves it where it
    // stands.
    if (vehicle == nullptr || vehicle->RB == nullptr) return GetTransform().Position();
    const std::int64_t frame = engine::Time::FrameCount();
    // The point is worked out once per frame, so all callers in a frame agree. The flag is needed
    // beside the frame number: clearing it forces a new point within the same frame, after a new
    // vehicle or a change to or from first person.
    if (_HasTargetPoint && CurrentFrame == frame) return _TargetPoint;
    const engine::Transform* mount = vehicle->FirstPersonCameraPos.Get();
    if (ActivePreset != nullptr && ActivePreset->IsFirstPerson && mount != nullptr) {
        _TargetPoint = mount->Position();
    } else {
        _TargetPoint = vehicle->GetTransform().TransformPoint(vehicle->Bounds.Center());
    }
    CurrentFrame = frame;
    _HasTargetPoint = true;
    return _TargetPoint;
}

void CameraController::SubscribeToCar() {
    // Dropping the old subscriptions first keeps a repeated binding from running each callback
    // twice.
    UnsubscribeFromCar();
    VehicleController* vehicle = Vehicle();
    if (vehicle == nullptr) return;
    if (CarController* car = Car()) car->OnConnectTrailer.Subscribe([this] { SoftMoveCamera(); }, this);
    vehicle->AfterResetVehicleAction.Subscribe([this] { OnResetCar(); }, this);
    // Remembered separately because the bound vehicle may already be a different one when the
    // subscriptions are removed.
    _SubscribedVehicle = vehicle;
}

void CameraController::UnsubscribeFromCar() {
    if (VehicleController* vehicle = _SubscribedVehicle.Get()) {
        vehicle->AfterResetVehicleAction.UnsubscribeAll(this);
        if (auto* car = dynamic_cast<CarController*>(vehicle)) car->OnConnectTrailer.UnsubscribeAll(this);
    }
    _SubscribedVehicle = nullptr;
}

// Takes the current main camera, else a camera tagged MainCamera, else a new instance of the
// configured rig camera. The result is null when there is no such prefab or no parent to put it
// under.
engine::Camera* CameraController::FindOrCreateMainCamera(engine::Scene& scene, engine::Transform* parentForNew) {
    if (engine::Camera* main = engine::Camera::Main()) return main;
    for (engine::Camera* camera : scene.FindAll<engine::Camera>(true)) {
        if (camera->GetObject().CompareTag("MainCamera")) return camera;
    }
    const engine::SceneObject* rigCamera = B::ResourcesSettings().RigMainCamera.Get();
    if (rigCamera == nullptr || parentForNew == nullptr) return nullptr;
    engine::SceneObject* instance = engine::Instantiate(rigCamera, parentForNew);
    if (instance == nullptr) return nullptr;
    // With the tag set, a later search finds this camera instead of making another.
    instance->Tag = "MainCamera";
    instance->GetTransform().SetLocalPositionAndRotation(Vector3(0.f), math::Identity());
    return instance->GetComponentInChildren<engine::Camera>(true);
}

bool CameraController::Initialize(VehicleController* vehicle) {
    const bool bound = InitializePlayer::Initialize(vehicle);
    // A vehicle that is not a car can be bound, but the camera set-up below is left out for it.
    if (!bound || Car() == nullptr) return bound;

    CurrentFrame = 0;
    // The stored point may belong to the previous vehicle, so it has to go before TargetPoint is
    // asked below.
    _HasTargetPoint = false;
    SubscribeToCar();

    TargetHorizontalRotation = 0;
    TargetVerticalRotation = 0;
    if (HorizontalRotation) HorizontalRotation->SetLocalRotation(math::Identity());
    if (VerticalRotation) VerticalRotation->SetLocalRotation(math::Identity());
    // Places the rig at once; blending from its old place would sweep the view across the scene.
    GetTransform().SetPositionAndRotation(TargetPoint(), vehicle->GetTransform().Rotation());

    if (!MainCamera) MainCamera = FindOrCreateMainCamera(GetObject().GetScene(), CameraParentTransform.Get());
    // Read before the late update starts to change the field of view. _CarSetUp tells Uninitialize
    // that there is a value to put back.
    if (MainCamera) PreInitializedFOV = MainCamera->FieldOfView;
    _CarSetUp = true;

    // The stored index may not fit the present list; UpdateActiveCamera turns an index out of
    // range into 0.
    ActivePresetIndex = engine::Preferences::GetInt(CameraIndexKey(), 0);
    UpdateActiveCamera(true);
    return true;
}

void CameraController::Uninitialize() {
    // Comes before the base class lets go of the vehicle, and works on the remembered one.
    UnsubscribeFromCar();
    if (_CarSetUp && MainCamera) MainCamera->FieldOfView = PreInitializedFOV;
    _CarSetUp = false;
    InitializePlayer::Uninitialize();
}

void CameraController::OnCreate() {
    // The poses must be taken from the markers before any view is applied.
    for (CameraPreset& preset : CameraPresets) preset.Init();
    ActivePresetIndex = 0;
    UpdateActiveCamera(true);
    engine::Telemetry::AddProvider(
        [this](engine::Telemetry::Record& record) {
            if (!IsInitialized) return;
            record["camera"] = {{"view", ActivePresetIndex}, {"name", ActivePreset ? ActivePreset->PresetName : ""}};
        },
        this);
}

void CameraController::OnStart() {
    if (CarControllerInput* input = UserControl.Get()) {
        input->OnChangeViewAction.Subscribe([this] { SetNextCamera(); }, this);
    }
    InitializePlayer::OnStart();
}

void CameraController::OnDestroy() {
    // The callbacks capture this rig, so they must be removed before it is gone.
    if (CarControllerInput* input = UserControl.Get()) input->OnChangeViewAction.UnsubscribeAll(this);
    UnsubscribeFromCar();
}

// ---- views

void CameraController::UpdateActiveCamera(bool fastCameraRotation) {
    if (CameraPresets.empty()) {
        ActivePreset = nullptr;
        return;
    }
    if (ActivePresetIndex < 0 || ActivePresetIndex >= static_cast<int>(CameraPresets.size())) ActivePresetIndex = 0;
    const bool wasFirstPerson = ActivePreset != nullptr && ActivePreset->IsFirstPerson;
    // Points into the preset list, so the list must not grow or shrink while a view is active.
    ActivePreset = &CameraPresets[static_cast<std::size_t>(ActivePresetIndex)];
    // Entering or leaving first person moves the target point within the frame.
    if (ActivePreset->IsFirstPerson != wasFirstPerson) _HasTargetPoint = false;

    if (ActivePreset->IsFirstPerson && FirstPersonMountMissing()) {
        // One round through the list at most: a list of first-person views only would loop.
        if (_SkippedFirstPersonViews < static_cast<int>(CameraPresets.size())) {
            // SetNextCamera comes back into this method through SoftMoveCamera, so the counter
            // measures how deep the calls are nested. With three first-person views and no mount
            // it stops after three skips.
            ++_SkippedFirstPersonViews;
            SetNextCamera();
            --_SkippedFirstPersonViews;
        }
        // The nested call has already applied the next usable view; going on here would overwrite
        // it with the skipped one.
        return;
    }
    // Without the fast form the holder keeps its pose, which is where the glide then starts.
    if (!fastCameraRotation) return;

    if (ActivePreset->EnableRotation) {
        TargetHorizontalRotation = 0;
        TargetVerticalRotation = 0;
        if (HorizontalRotation) HorizontalRotation->SetLocalRotation(math::Identity());
        if (VerticalRotation) VerticalRotation->SetLocalRotation(math::Identity());
    }
    engine::Transform* holder = CameraParentTransform.Get();
    if (ActivePreset->IsFirstPerson) {
        if (holder != nullptr) holder->SetLocalPositionAndRotation(Vector3(0.f), math::Identity());
        LocalCameraPos = Vector3(0.f);
        // Zero leaves no length for the obstacle ray, so nothing pushes the camera away from the
        // mount.
        RayDistance = 0;
    } else {
        const float size = TargetVehicleSize();
        if (holder != nullptr) {
            holder->SetLocalPositionAndRotation(ActivePreset->GetLocalPosition(size),
                                                ActivePreset->GetLocalRotation(size));
            LocalCameraPos = holder->LocalPosition();
        } else {
            LocalCameraPos = ActivePreset->GetLocalPosition(size);
        }
        RayDistance = glm::length(LocalCameraPos);
    }
}

void CameraController::SetNextCamera() {
    if (CameraPresets.empty()) return;
    ActivePresetIndex = ActivePresetIndex + 1 >= static_cast<int>(CameraPresets.size()) ? 0 : ActivePresetIndex + 1;
    LimitedHorizontalRotation = 0;
    // UpdatePivots sets this pivot's position in first person only, so a sideways slide left from
    // looking back would otherwise shift the next outside view.
    if (HorizontalRotation) HorizontalRotation->SetLocalPosition(Vector3(0.f));
    engine::Preferences::SetInt(CameraIndexKey(), ActivePresetIndex);
    SoftMoveCamera(true);
}

void CameraController::SoftMoveCamera() { SoftMoveCamera(true); }

void CameraController::SoftMoveCamera(bool needCheckObstacles) {
    // The view has to be chosen first, since the glide reads its goal from ActivePreset.
    UpdateActiveCamera(false);
    // Two glides at once would both write the holder's pose.
    StopRoutine(SoftMoveCameraCoroutine);
    SoftMoveCameraCoroutine = {};
    // A hidden rig cannot run routines; binding takes the view at once anyway.
    if (ActivePreset == nullptr || !CameraParentTransform || !GetObject().ActiveInHierarchy()) return;
    engine::RoutineHandle handle = StartRoutine(DoSoftMoveCamera(needCheckObstacles));
    // A glide that is already there ends inside StartRoutine and must not be remembered.
    if (handle.IsRunning()) SoftMoveCameraCoroutine = handle;
}

engine::Routine CameraController::DoSoftMoveCamera(bool needCheckObstacles) {
    const float size = TargetVehicleSize();
    // The goal is read once. A trailer connected during a glide changes the size, and its event
    // starts a new glide with a new goal.
    const Vector3 targetPosition = ActivePreset->GetLocalPosition(size);
    const Quaternion targetRotation = ActivePreset->GetLocalRotation(size);
    // The blend runs on its own copies. The holder itself is also moved by obstacles, shake and
    // lean, and blending from it would feed those back into the glide.
    Vector3 position = CameraParentTransform->LocalPosition();
    Quaternion rotation = CameraParentTransform->LocalRotation();
    // The holder is looked up again on every round, because it may disappear while the routine
    // waits for the next frame.
    while (engine::Transform* holder = CameraParentTransform.Get()) {
        // |dot|: q and -q are the same rotation, and the blend may approach either.
        if (glm::distance(position, targetPosition) <= PositionTolerance &&
            std::abs(glm::dot(rotation, targetRotation)) > RotationTolerance) {
            RayDistance = glm::length(holder->LocalPosition()) + DistanceToObstacle;
            // An empty handle lets the late update take over obstacles and lean again.
            SoftMoveCameraCoroutine = {};
            co_return;
        }
        // Each frame covers a share of the remaining way: 0.02 s at a speed of 5 covers a tenth.
        // This nears the goal without quite landing on it, hence the tolerances above; the clamp
        // prevents overshooting after a long frame.
        const float k = math::Clamp01(engine::Time::DeltaTime() * ChangeCameraSpeed);
        position = math::Lerp(position, targetPosition, k);
        rotation = math::NlerpComponentwise(rotation, targetRotation, k);
        holder->SetLocalPositionAndRotation(position, rotation);
        LocalCameraPos = holder->LocalPosition();
        RayDistance = glm::length(LocalCameraPos) + DistanceToObstacle;
        if (!needCheckObstacles || !CheckObstacles()) ApplyGForce();
        co_await engine::WaitEndOfFrame{};
    }
    SoftMoveCameraCoroutine = {};
}

void CameraController::OnResetCar() {
    GetTransform().SetPosition(TargetPoint());
    // A view the player has turned by hand is kept while its hold time runs; otherwise the camera
    // snaps back behind the car.
    if (ActivePreset != nullptr && ActivePreset->EnableRotation && TimerAfterMouseMove <= 0) UpdateActiveCamera(true);
}

// ---- per frame

void CameraController::OnFixedUpdate() {
    const CarController* car = Car();
    if (car == nullptr || ActivePreset == nullptr) return;
    // This is the change of speed per physics step, not per second. With a GForceLerp of 0.1, a
    // jump of 1 moves the smoothed value from 0 to 0.1 in the first step.
    CarSpeedDelta = math::Lerp(CarSpeedDelta, car->CurrentSpeed - PrevCarSpeed, math::Clamp01(ActivePreset->GForceLerp));
    PrevCarSpeed = car->CurrentSpeed;
}

// Sets the yaw and pitch the pivots aim for. Manual input comes first, then the hold after it, and
// the automatic view applies when neither is active.
void CameraController::UpdateLookTargets(const Vector3& flatVelocity) {
    const CarController& car = *Car();
    const CameraPreset& preset = *ActivePreset;
    const CarControllerInput* input = UserControl.Get();
    const engine::Vector2 viewDelta = input != nullptr ? input->ViewDelta : engine::Vector2(0.f);
    ManualRotation = input != nullptr && input->ManualCameraRotation;

    if (ManualRotation) {
        // A drag continues the held direction; after the hold it starts from straight ahead.
        const bool holding = TimerAfterMouseMove > 0;
        const float baseYaw = holding ? TargetHorizontalRotation : 0.f;
        const float basePitch = holding ? TargetVerticalRotation : 0.f;
        TargetHorizontalRotation = baseYaw + viewDelta.x;
        // Pitch is kept within the preset's limits, while yaw may turn all the way round.
        TargetVerticalRotation = math::Clamp(basePitch - viewDelta.y, preset.MinVerticalAngle, preset.MaxVerticalAngle);
        TimerAfterMouseMove = DellayAfterMouseMove;
        return;
    }
    if (TimerAfterMouseMove > 0) {
        // The hold is measured in driving time: a parked car keeps the player's view.
        if (car.CurrentSpeed > 1) TimerAfterMouseMove -= engine::Time::DeltaTime();
        return;
    }

    TargetVerticalRotation = 0;
    const float flatSpeedSqr = glm::dot(flatVelocity, flatVelocity);
    // The speed is squared, so the limit is about 0.32 m/s. Below it, or in the air, the direction
    // of travel is too unsteady to look along.
    if (flatSpeedSqr <= 0.1f || !car.VehicleIsGrounded) {
        TargetHorizontalRotation = 0;
    } else if (car.CurrentGear() < 0) {
        // Looking back over the shoulder away from the driver's side.
        const engine::Transform* mount = car.FirstPersonCameraPos.Get();
        TargetHorizontalRotation =
            preset.IsFirstPerson && mount != nullptr && mount->LocalPosition().x > 0 ? -180.f : 180.f;
    } else if (car.CurrentSpeed > 1) {
        // Turn into a slide by a share of its angle; past 90 degrees the share grows to all of it.
        const float angle = car.VelocityAngle;
        // With a multiplier of 0.5, a slide of 60 degrees turns the view by 30. At 135 the share
        // is 67.5 and half of the rest is added, giving 101.25; at 180 the view turns the full
        // 180.
        const float share = angle * preset.AdditionalRotationMultiplier;
        const float beyondSide = math::Clamp01((std::abs(angle) - 90.f) / 90.f);
        TargetHorizontalRotation = share + (angle - share) * beyondSide;
    }
}

// Chooses the orientation the root eases towards; the first case that applies wins: the mount in
// first person, the flat heading, the flight direction, then the ground under the wheels.
Quaternion CameraController::RootOrientationGoal(const Vector3& flatVelocity) const {
    const CarController& car = *Car();
    const CameraPreset& preset = *ActivePreset;
    const engine::Transform& carTransform = car.GetTransform();
    if (preset.IsFirstPerson) {
        const engine::Transform* mount = car.FirstPersonCameraPos.Get();
        return mount != nullptr ? mount->Rotation() : carTransform.Rotation();
    }
    if (preset.OnlyYRotation) {
        Vector3 forward = carTransform.Forward();
        // Dropping the vertical part keeps the car's pitch and roll out of the view.
        forward.y = 0;
        return math::LookRotation(forward, WorldUp);
    }
    if (!car.VehicleIsGrounded && car.CurrentSpeed > 1 && glm::dot(flatVelocity, flatVelocity) > 0.1f &&
        car.RB != nullptr) {
        // In the air the full velocity is used, including its vertical part, so the view tips down
        // as the car falls.
        return math::LookRotation(car.RB->Velocity(), WorldUp);
    }
    Vector3 normal(0.f);
    int grounded = 0;
    for (const engine::Ref<Wheel>& wheelRef : car.Wheels) {
        const Wheel* wheel = wheelRef.Get();
        if (wheel == nullptr || !wheel->IsGrounded()) continue;
        normal += wheel->Hit.Normal;
        ++grounded;
    }
    // The average runs over the wheels that touch the ground; with none the rig stays upright
    // instead of dividing by zero.
    normal = grounded > 0 ? normal / static_cast<float>(grounded) : WorldUp;
    // Gentle slopes keep the horizon level; from 90 degrees on the rig follows the ground.
    const float slope = math::Angle(normal, WorldUp);
    // 30 degrees gives 0, 60 gives 0.5 and 90 gives 1.
    const float follow = math::Clamp01((slope - 30.f) / 60.f);
    return math::LookRotation(carTransform.Forward(), WorldUp + (normal - WorldUp) * follow);
}

void CameraController::UpdatePivots() {
    const CameraPreset& preset = *ActivePreset;
    // Unscaled time: the pivots keep their pace in slow motion.
    const float fraction = math::Clamp01(engine::Time::UnscaledDeltaTime() * preset.SetRotationSpeed);
    if (engine::Transform* yaw = HorizontalRotation.Get()) {
        if (preset.IsFirstPerson) {
            const float limit = preset.LookingBackLimitAngle;
            if (std::abs(TargetHorizontalRotation) != limit) {
                const float limited = math::Clamp(TargetHorizontalRotation, -std::abs(limit), std::abs(limit));
                // First person blends a plain angle, not a rotation. The sign therefore decides
                // over which shoulder the view turns, whereas -180 and 180 degrees are the same
                // rotation.
                LimitedHorizontalRotation = math::Lerp(LimitedHorizontalRotation, limited, fraction);
            }
            // The head slides sideways in step with the turn: an offset of 0.3 at 60 of 120
            // degrees gives 0.15. A limit of 0 gives no slide.
            const float slide = limit != 0 ? preset.LookingBackXOffset * LimitedHorizontalRotation / limit : 0.f;
            yaw->SetLocalPositionAndRotation(Vector3(slide, 0.f, 0.f),
                                             math::AngleAxis(LimitedHorizontalRotation, WorldUp));
        } else {
            yaw->SetLocalRotation(math::NlerpComponentwise(
                yaw->LocalRotation(), math::AngleAxis(TargetHorizontalRotation, WorldUp), fraction));
        }
    }
    if (engine::Transform* pitch = VerticalRotation.Get()) {
        pitch->SetLocalRotation(math::NlerpComponentwise(
            pitch->LocalRotation(), math::AngleAxis(TargetVerticalRotation, PivotRight), fraction));
    }
}

void CameraController::OnLateUpdate() {
    CarController* car = Car();
    if (car == nullptr || ActivePreset == nullptr) return;
    const CameraPreset& preset = *ActivePreset;
    const float deltaTime = engine::Time::DeltaTime();
    engine::Transform& root = GetTransform();

    // 1-2: look targets and the root's orientation.
    if (!preset.EnableRotation) {
        // A view without rotation ignores the car's heading: the root eases to the world's axes
        // and the pivots return to straight ahead.
        ManualRotation = false;
        TargetHorizontalRotation = 0;
        TargetVerticalRotation = 0;
        root.SetRotation(math::NlerpComponentwise(root.Rotation(), math::Identity(), preset.SetRotationSpeed * deltaTime));
    } else {
        Vector3 flatVelocity = car->RB != nullptr ? car->RB->Velocity() : Vector3(0.f);
        flatVelocity.y = 0;
        UpdateLookTargets(flatVelocity);
        root.SetRotation(math::NlerpComponentwise(root.Rotation(), RootOrientationGoal(flatVelocity),
                                                  preset.SetRotationSpeed * deltaTime));
    }

    // 3: pivots.
    UpdatePivots();

    // 4: position.
    const float speedShare = math::Clamp01(car->CurrentSpeed / 100.f);
    Vector3 position = TargetPoint();
    // At a speed of 50 the share is 0.5, so a multiplier of 2 moves the rig 1 m ahead of the
    // target point. From 100 on the shift no longer grows.
    if (preset.VelocityMultiplier > 0) position += car->GetTransform().Forward() * preset.VelocityMultiplier * speedShare;
    root.SetPosition(position);

    // 5: field of view.
    if (engine::Camera* camera = MainCamera.Get()) {
        // With 60 as the standard angle, 80 in boost, a speed offset of 10, full acceleration in
        // boost and a speed of 50, the goal is 60 + 20 + 5 = 85.
        const float boost = car->InBoost ? math::Clamp01(car->CurrentAcceleration) : 0.f;
        const float goal =
            preset.StandardFOV + (preset.BoostFOV - preset.StandardFOV) * boost + speedShare * preset.SpeedFOVOffset;
        camera->FieldOfView = math::Lerp(camera->FieldOfView, goal, math::Clamp01(preset.ChangeFovSpeed * deltaTime));
    }

    // 6-7: obstacles and lean (the soft move does them itself), then the shake.
    if (!SoftMoveCameraCoroutine.IsRunning() && !CheckObstacles()) ApplyGForce();
    // The new shake offset reaches the holder when CheckObstacles next puts it in its free
    // position.
    UpdateEffects();
}

// Places the holder and reports whether something blocks the view: true after pulling it in front
// of an obstacle, false after putting it at its normal offset.
bool CameraController::CheckObstacles() {
    engine::Transform* holder = CameraParentTransform.Get();
    if (holder == nullptr || ActivePreset == nullptr) return false;
    if (ActivePreset->CheckObstacles) {
        const Vector3 rootPosition = GetTransform().Position();
        const Vector3 toHolder = holder->Position() - rootPosition;
        const float length = glm::length(toHolder);
        const Vector3 direction = length < PositionTolerance ? Vector3(0.f) : toHolder / length;
        // The length comes from the view's full distance, not from where the holder is now. A
        // holder already pulled in would otherwise cast too short a ray to find the same wall
        // again. A distance of 6 with a start offset of 1 casts 5 m.
        const float rayLength = RayDistance - ObstacleRayStartOffset;
        Hit = engine::RaycastHit{};
        int count = 0;
        if (length >= PositionTolerance && rayLength > 0) {
            const engine::PhysicsWorld& world = engine::PhysicsWorld::Of(GetObject().GetScene());
            count = world.RaycastAll(rootPosition + direction * ObstacleRayStartOffset, direction, rayLength,
                                     std::span<engine::RaycastHit>(Hits), ObstacleMask, engine::QueryTriggers::Ignore);
        }
        for (int i = 0; i < count; ++i) {
            const engine::RaycastHit& candidate = Hits[static_cast<std::size_t>(i)];
            // Moving bodies (other cars) pass through the view instead of pushing the camera.
            if (candidate.Collider == nullptr || candidate.Collider->IsTrigger() || candidate.Rigidbody != nullptr) continue;
            // The nearest hit is picked here, so the order in which the hits arrive does not
            // matter.
            if (Hit.Collider == nullptr || candidate.Distance < Hit.Distance) Hit = candidate;
        }
        if (Hit.Collider != nullptr) {
            // Steps back from the hit towards the root; when the hit is nearer than
            // DistanceToObstacle the holder stops at the root and does not pass it.
            holder->SetPosition(math::MoveTowards(Hit.Point, rootPosition, DistanceToObstacle));
            return true;
        }
    }
    // Starting again from LocalCameraPos removes the previous frame's lean, which ApplyGForce then
    // adds anew.
    holder->SetLocalPosition(LocalCameraPos + CurrentShakeCameraPos);
    return false;
}

void CameraController::ApplyGForce() {
    engine::Transform* holder = CameraParentTransform.Get();
    if (holder == nullptr || ActivePreset == nullptr || !ActivePreset->EnableGForceOffset) return;
    const float multiplier =
        CarSpeedDelta > 0 ? ActivePreset->AccelerationGForceMultiplier : ActivePreset->BrakeGForceMultiplier;
    Vector3 position = holder->LocalPosition();
    // Subtracts from the present position, so it must follow a fresh placement of the holder or
    // the lean would add up frame by frame. A smoothed change of 0.2 with a multiplier of 1.5
    // lowers z by 0.3; braking has a negative change and raises it.
    position.z -= CarSpeedDelta * multiplier;
    holder->SetLocalPosition(position);
}

void CameraController::UpdateEffects() {
    const CarController* car = Car();
    if (ActivePreset == nullptr || car == nullptr || !ActivePreset->EnableShake) {
        // Both are cleared so that no leftover offset shifts a view without shake.
        CurrentShakeCameraPos = Vector3(0.f);
        TargetShakeCameraPos = Vector3(0.f);
        return;
    }
    const CameraPreset& preset = *ActivePreset;
    const float speed = car->CurrentSpeed;
    const float range = preset.MaxSpeedForMaxShake - preset.MinSpeedForStartShake;
    // Speeds of 20 to start and 60 for full shake give 0.5 at 40. When the range is empty the
    // shake is at full strength at once, which avoids dividing by zero.
    float strength = range > 0 ? math::Clamp01((speed - preset.MinSpeedForStartShake) / range) : 1.f;
    if (speed < preset.MinSpeedForStartShake) {
        // Settle back at full pace.
        TargetShakeCameraPos = Vector3(0.f);
        strength = 1;
    } else if (glm::distance(CurrentShakeCameraPos, TargetShakeCameraPos) <= PositionTolerance) {
        engine::Random& random = engine::Random::Global();
        const float x = random.Range(-preset.ShakeCameraRadius.x, preset.ShakeCameraRadius.x);
        const float y = random.Range(-preset.ShakeCameraRadius.y, preset.ShakeCameraRadius.y);
        TargetShakeCameraPos = Vector3(strength * x, strength * y, 0.f);
    }
    // Strength scales the pace as well as the radius, so a weak shake is both smaller and slower.
    CurrentShakeCameraPos = math::MoveTowards(CurrentShakeCameraPos, TargetShakeCameraPos,
                                              strength * preset.ShakeSpeed * engine::Time::DeltaTime());
}

} // namespace game
