#pragma once
// Base of every vehicle (cars, trucks, bikes, trailers), on the vehicle's root next to its
// rigid body. It measures the vehicle once at creation (bounds, size and the trigger box by
// which AI drivers see it), keeps speed, drift angle and grounded state every physics step,
// republishes collisions, puts an overturned vehicle back on its wheels and answers, at most
// twice a second, whether anyone can see it, so that cosmetic work can skip hidden vehicles.
//
// Derived vehicles override the virtual operations and call the base operation first.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/render/Bounds.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
class Rigidbody;
}

namespace game {

class Wheel;
class VehicleSFX;

class VehicleController : public engine::Component {
public:
    // Name of the trigger child made at creation.
    static constexpr const char* AiDetectionColliderName = "Collider for AI detection";
    // Seconds a visibility answer stays valid.
    static constexpr double VisibilityCheckInterval = 0.5;

    // ---- designer fields
    bool ShowBoundsGizmo = false; // editor drawing only; kept so content round-trips
    std::string VehicleName;      // designer data; the vehicle code does not read it
    std::vector<engine::Ref<Wheel>> Wheels;                   // every per-wheel loop walks this order
    engine::Ref<engine::Transform> COM;                       // its local position becomes the centre of mass
    std::vector<engine::Ref<engine::MeshRenderer>> BaseViews; // decide visibility; filled at creation when empty
    engine::Ref<engine::Transform> FirstPersonCameraPos;      // anchor for the first-person view

    // ---- run-time state
    engine::Rigidbody* RB = nullptr;
    // Visual bounds: centre in the vehicle's local frame, extents measured unrotated.
    engine::Bounds Bounds;
    float Size = 0; // largest edge of the bounds
    bool IsPlayerVehicle = false;
    double LastCheckVisibleTime = -1e9;
    bool VehicleIsGrounded = false;
    float CurrentSpeed = 0;      // m/s, >= 0
    float VelocityAngle = 0;     // degrees, positive when moving to the vehicle's right
    float PrevVelocityAngle = 0; // VelocityAngle of the previous step
    // Where the vehicle last stood on all its wheels, upright (its first pose until then);
    // a vehicle that falls below the game settings' KillHeight is put back there.
    engine::Vector3 LastSafePosition{0.f};
    float LastSafeYaw = 0; // degrees

    // ---- events
    engine::Event<VehicleController*, const engine::Collision&> CollisionAction;
    engine::Event<VehicleController*, const engine::Collision&> CollisionStayAction;
    engine::Event<> BeforeResetVehicleAction;
    engine::Event<> AfterResetVehicleAction;

    // CurrentSpeed in the game settings' unit per hour (km/h or mph).
    float SpeedInHour() const;
    // 0 below 1 m/s, 1 moving forwards, -1 moving backwards (at 90 degrees and more).
    int VehicleDirection() const;
    // Whether any base view was drawn by a camera; at most VisibilityCheckInterval old.
    bool VehicleIsVisible();

    // The vehicle's sound component among its descendants, looked up once and cached.
    game::VehicleSFX* GetVehicleSFX();

    // Back on its wheels where it stands: zero velocity, 2 m up, pitch and roll cleared.
    virtual void ResetVehicle();
    // Back at LastSafePosition facing LastSafeYaw, upright and stopped (a reset: the reset
    // events are raised around it).
    void ReturnToSafePose();
    // Repairs the vehicle through its damage controller (RestoreCar); logs an error when it has none.
    virtual void RestoreVehicle();

    void OnCreate() override;
    void OnFixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) final;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("ShowBoundsGizmo", &VehicleController::ShowBoundsGizmo);
        type.Field("VehicleName", &VehicleController::VehicleName);
        type.Field("Wheels", &VehicleController::Wheels);
        type.Field("COM", &VehicleController::COM);
        type.Field("BaseViews", &VehicleController::BaseViews);
        type.Field("FirstPersonCameraPos", &VehicleController::FirstPersonCameraPos);
        type.Method("ResetVehicle", &VehicleController::ResetVehicle);
        type.Method("RestoreVehicle", &VehicleController::RestoreVehicle);
    }

private:
    void MeasureBounds();
    // Keeps the safe pose while the vehicle stands on its wheels; returns it there when it
    // has fallen below the world.
    void GuardAgainstFalling(bool allGrounded);
    bool _HasSafePose = false;
    bool _VehicleIsVisible = false;
    engine::Ref<game::VehicleSFX> _VehicleSFX;
};

} // namespace game
