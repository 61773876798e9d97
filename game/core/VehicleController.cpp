/*
 * Measures a vehicle at creation and then derives its motion state from the rigid body in each
 * physics step. OnFixedUpdate refreshes speed, drift angle and wheel contact, and hands the
 * contact result to GuardAgainstFalling, which either remembers the current pose or uses the
 * remembered one to bring a fallen vehicle back. The speed and direction queries read the values
 * of the last step, so they are only as fresh as that step. Both ways of resetting raise the same
 * pair of events around the move.
 */
#include "game/core/VehicleController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/B.h"
#include "game/core/GameSettings.h"
#include "game/core/Wheel.h"
#include "game/damage/VehicleDamageController.h"
#include "game/fx/VehicleSFX.h"

namespace game {

namespace {
constexpr float MilesPerHourPerMetrePerSecond = 2.2369363f;
}

// For example, 10 m/s reads as 36 in km/h and about 22.4 in mph.
float VehicleController::SpeedInHour() const {
    return B::GameSettings().EnumMeasurementSystem == MeasurementSystem::KM ? CurrentSpeed * 3.6f
                                                                          : CurrentSpeed * MilesPerHourPerMetrePerSecond;
}

int VehicleController::VehicleDirection() const {
    // Tested first, because at a crawl the angle says little about where the vehicle is heading.
    if (CurrentSpeed < 1.f) return 0;
    return std::abs(VelocityAngle) < 90.f ? 1 : -1;
}

bool VehicleController::VehicleIsVisible() {
    const double now = engine::Time::GameTime();
    // LastCheckVisibleTime starts far in the past, so the first call does a real check. Calls
    // within the interval return the stored answer without touching the views.
    if (now - LastCheckVisibleTime > VisibilityCheckInterval) {
        _VehicleIsVisible = false;
        for (const auto& view : BaseViews) {
            if (view && view->IsVisible()) {
                _VehicleIsVisible = true;
                break;
            }
        }
        LastCheckVisibleTime = now;
    }
    return _VehicleIsVisible;
}

game::VehicleSFX* VehicleController::GetVehicleSFX() {
    // Only a successful lookup is kept; while there is no such component, each call searches the
    // descendants again.
    if (!_VehicleSFX) _VehicleSFX = GetObject().GetComponentInChildren<game::VehicleSFX>();
    return _VehicleSFX.Get();
}

void VehicleController::OnCreate() {
    RB = GetComponent<engine::Rigidbody>();
    if (RB == nullptr) engine::Log::Error("[VehicleController] " + GetObject().Name + ": no Rigidbody on the vehicle");
    if (RB && COM) RB->SetCenterOfMass(COM->LocalPosition());
    else if (!COM) engine::Log::Error("[VehicleController] " + GetObject().Name + ": COM is not set");
    MeasureBounds();
}

void VehicleController::MeasureBounds() {
    engine::Transform& transform = GetTransform();
    const engine::Quaternion rotation = transform.Rotation();
    // Renderer bounds are aligned to the world's axes, so they fit the vehicle only while it is
    // unrotated. A 2 by 4 m body yawed by 45 degrees would measure about 4.2 by 4.2 m. The
    // rotation is put back at the end, so any early return added in between must restore it too.
    transform.SetRotation(engine::math::Identity());

    std::vector<engine::MeshRenderer*> renderers;
    GetObject().GetComponentsInChildren(renderers);
    engine::Bounds world;
    engine::MeshRenderer* largest = nullptr;
    // Starts below zero so that even a renderer of zero size can become the largest.
    float largestSize = -1.f;
    for (engine::MeshRenderer* renderer : renderers) {
        const engine::Bounds bounds = renderer->Bounds();
        world.Encapsulate(bounds);
        const engine::Vector3 size = bounds.Size();
        const float sizeSquared = glm::dot(size, size);
        if (sizeSquared > largestSize) {
            largestSize = sizeSquared;
            largest = renderer;
        }
    }
    if (renderers.empty()) engine::Log::Error("[VehicleController] " + GetObject().Name + ": no mesh renderer");

    const engine::Vector3 extents = world.Extents();
    // Converted while the vehicle is still unrotated, the same pose the bounds were taken in;
    // being local, the centre stays valid once the rotation returns.
    const engine::Vector3 localCenter = transform.InverseTransformPoint(world.Center());
    Bounds = engine::Bounds::FromCenterSize(localCenter, extents * 2.f);
    Size = std::max({extents.x, extents.y, extents.z}) * 2.f;

    engine::SceneObject& trigger = GetObject().GetScene().CreateObject(AiDetectionColliderName, &transform);
    trigger.GetTransform().SetLocalPositionAndRotation(engine::Vector3(0.f), engine::math::Identity());
    trigger.SetLayer(B::GameSettings().LayerForAiDetection);
    auto& box = trigger.AddComponent<engine::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize(extents * 2.f);
    box.SetCenter(localCenter);

    // Views chosen by the designer win; otherwise the renderer with the longest bounds diagonal
    // alone decides visibility.
    if (BaseViews.empty() && largest != nullptr) BaseViews.emplace_back(largest);
    transform.SetRotation(rotation);
}

void VehicleController::OnFixedUpdate() {
    // Without a body the motion state keeps its last values and the fall guard does not run.
    if (RB == nullptr) return;
    const engine::Vector3 velocity = RB->Velocity();
    CurrentSpeed = glm::length(velocity);
    // Saved before VelocityAngle is overwritten below.
    PrevVelocityAngle = VelocityAngle;
    engine::Vector3 local = GetTransform().InverseTransformDirection(velocity);
    local.y = 0.f;
    // The squared length is tested, so under 0.1 m/s of horizontal motion the angle is 0. This
    // also keeps normalize away from a zero vector.
    VelocityAngle = glm::dot(local, local) > 0.01f
                        ? engine::math::SignedAngle(engine::Vector3(0, 0, 1), glm::normalize(local), engine::Vector3(0, 1, 0))
                        : 0.f;
    VehicleIsGrounded = false;
    // A vehicle without wheels never counts as all grounded, so its safe pose stays the one from
    // its first step.
    bool allGrounded = !Wheels.empty();
    for (const auto& wheel : Wheels) {
        if (!wheel) continue;
        VehicleIsGrounded = VehicleIsGrounded || wheel->IsGrounded();
        allGrounded = allGrounded && wheel->IsGrounded();
    }
    GuardAgainstFalling(allGrounded);
}

void VehicleController::GuardAgainstFalling(bool allGrounded) {
    const engine::Transform& transform = GetTransform();
    // Upright: the vehicle's up within about 35 degrees of the world's.
    constexpr float UprightCosine = 0.8f;
    // The first step stores the pose unconditionally, so there is always one to return to. After
    // that, airborne, tilted or partly grounded steps leave it alone. Only yaw is kept, since the
    // return is upright.
    if (!_HasSafePose || (allGrounded && transform.Up().y > UprightCosine)) {
        _HasSafePose = true;
        LastSafePosition = transform.Position();
        LastSafeYaw = transform.EulerAngles().y;
    }
    if (transform.Position().y < B::GameSettings().KillHeight) {
        engine::Log::Warning(GetObject().Name + " fell below the world; put back where it last stood");
        ReturnToSafePose();
    }
}

void VehicleController::ReturnToSafePose() {
    SafeInvoke(BeforeResetVehicleAction);
    if (RB) {
        // Cleared so that the speed of the fall is not carried over to the restored pose.
        RB->SetVelocity(engine::Vector3(0.f));
        RB->SetAngularVelocity(engine::Vector3(0.f));
    }
    // A little above where it stood, so it settles onto its wheels rather than into the ground.
    GetTransform().SetPositionAndRotation(LastSafePosition + engine::Vector3(0, 0.1f, 0),
                                          engine::math::Euler(engine::Vector3(0.f, LastSafeYaw, 0.f)));
    SafeInvoke(AfterResetVehicleAction);
}

void VehicleController::ResetVehicle() {
    SafeInvoke(BeforeResetVehicleAction);
    if (RB) {
        RB->SetVelocity(engine::Vector3(0.f));
        RB->SetAngularVelocity(engine::Vector3(0.f));
    }
    engine::Transform& transform = GetTransform();
    // Read before the pose is overwritten, so the vehicle keeps its heading while pitch and roll
    // go to 0.
    const float yaw = transform.EulerAngles().y;
    transform.SetPositionAndRotation(transform.Position() + engine::Vector3(0, 2, 0),
                                     engine::math::Euler(engine::Vector3(0.f, yaw, 0.f)));
    SafeInvoke(AfterResetVehicleAction);
}

void VehicleController::RestoreVehicle() {
    if (auto* damage = GetComponent<VehicleDamageController>()) damage->RestoreCar();
    else engine::Log::Error("VehicleDamageController component not found");
}

void VehicleController::OnCollisionEnter(const engine::Collision& collision) {
    // Passes this along, so one listener can serve several vehicles and tell them apart.
    SafeInvoke(CollisionAction, this, collision);
}

void VehicleController::OnCollisionStay(const engine::Collision& collision) {
    SafeInvoke(CollisionStayAction, this, collision);
}

} // namespace game
