#pragma once
// A speed-dependent force on a vehicle (down-force by default): at the component's place,
// along its own up and forward axes, growing linearly from nothing at rest to the full force
// at MaxSpeed and held there above it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace game {

class VehicleController;

class AerodynamicForce : public engine::Component {
public:
    // ---- designer fields
    float MaxForvardForce = 0; // N along the component's forward axis at MaxSpeed
    float MaxUpForce = -1000;  // N along the component's up axis at MaxSpeed (negative pushes down)
    float MaxSpeed = 100;      // m/s where the full force applies

    // ---- run-time state
    engine::Ref<VehicleController> Vehicle; // the nearest vehicle above, from start

    // The force (world, N) at the vehicle's present speed.
    engine::Vector3 CurrentForce() const;

    // Finds the vehicle; without one logs "VehicleController not found" and removes itself.
    void OnStart() override;
    void OnFixedUpdate() override;

    template <class B>
    static void Reflect(B& type) {
        type.Field("MaxForvardForce", &AerodynamicForce::MaxForvardForce);
        type.Field("MaxUpForce", &AerodynamicForce::MaxUpForce);
        type.Field("MaxSpeed", &AerodynamicForce::MaxSpeed);
    }
};

} // namespace game
