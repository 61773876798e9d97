/*
 * Pushes the vehicle's rigid body at this component's own position in each fixed step, so a force
 * applied off the centre of mass also turns the body. OnStart finds the vehicle, and CurrentForce
 * scales the force by its speed.
 */
#include "game/core/AerodynamicForce.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/VehicleController.h"

namespace game {

void AerodynamicForce::OnStart() {
    Vehicle = GetComponentInParent<VehicleController>();
    if (!Vehicle) {
        engine::Log::Error("VehicleController not found");
        GetObject().GetScene().Destroy(*this);
    }
}

engine::Vector3 AerodynamicForce::CurrentForce() const {
    const VehicleController* vehicle = Vehicle.Get();
    if (vehicle == nullptr) return engine::Vector3(0.f);
    // At the default MaxSpeed of 100, a speed of 25 gives a share of 0.25, so -250 N along up. A
    // MaxSpeed of zero or less avoids the division and applies the full force at any speed.
    const float share = MaxSpeed > 0.f ? engine::math::Clamp01(vehicle->CurrentSpeed / MaxSpeed) : 1.f;
    return GetTransform().TransformDirection(engine::Vector3(0.f, MaxUpForce, MaxForvardForce)) * share;
}

void AerodynamicForce::OnFixedUpdate() {
    const VehicleController* vehicle = Vehicle.Get();
    if (vehicle == nullptr || vehicle->RB == nullptr) return;
    vehicle->RB->AddForceAtPosition(CurrentForce(), GetTransform().Position());
}

} // namespace game
