#pragma once
// A towed vehicle without an engine: wheels, bounds, collisions and reset of every vehicle,
// and a hitch. A car that drove into the trailer's hitch zone hitches it on request: a
// configurable joint ties the trailer's hitch point (TrailerConnectorPosition) to the car's;
// its linear limit starts at the gap between the two and shrinks to nothing, reeling the
// trailer onto the hitch while its velocities are held at zero. Hitched, the support leg
// retracts, the wheels brake as hard as the car does and the lights follow the car's (the
// car's lighting chains the trailer's). Unhitched, every wheel holds its full brake and the
// leg goes down. A joint that breaks under load unhitches the trailer through the car.
//
// A trailer without TrailerConnectorPosition cannot be hitched (one error line at creation).
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Transform.h"
#include "engine/physics/ConfigurableJoint.h"
#include "game/core/ConfigurableJointConfig.h"
#include "game/core/VehicleController.h"
#include "game/fx/CarLighting.h"

namespace game {

class CarController;

class TrailerController : public VehicleController {
public:
    // Linear limit of a new joint's spring and damper (N/m, N s/m): stiff, so the reel-in pulls.
    static constexpr float LimitSpring = 10000000;
    static constexpr float LimitDamper = 1000000;
    // Hitch points this close (m) end the settling after the joint is made.
    static constexpr float SettledDistance = 0.05f;
    // m/s the support leg moves at.
    static constexpr float SupportSpeed = 1;

    // ---- designer fields
    engine::Ref<engine::Transform> TrailerConnectorPosition; // hitch point; a direct child of the root
    engine::Ref<engine::SceneObject> TrailerSupportObject;    // support leg, lowered when unhitched
    engine::Vector3 ConnectedSupportPosition{0.f};            // the leg's local position while hitched
    engine::Vector3 DisconnectedSupportPosition{0.f};         // the leg's local position while unhitched
    float ConnectSpeed = 2;                                   // 1/s the linear limit closes at
    ConfigurableJointConfig JointConfig;
    engine::Ref<game::CarLighting> CarLighting; // the trailer's lights; the one on this object when unset

    // ---- run-time state
    engine::Ref<CarController> ConnectedToCar;                      // the car it is hitched to
    engine::Ref<engine::ConfigurableJoint> ConfigurableJoint;       // the hitch joint while hitched
    engine::Vector3 SupportTargetPos{0.f};                          // where the leg is heading
    bool AfterJointCreate = false; // from the joint's creation until the hitch points meet

    // Whether a car can hitch it: it has its hitch point.
    bool CanBeHitched() const { return static_cast<bool>(TrailerConnectorPosition); }
    // Hitches the trailer to `car`, or unhitches it with null: the previous car's lighting lets
    // go of the trailer's (its lights go off); a new car gets the joint and chains the
    // trailer's lighting behind its own. The leg heads for its hitched or unhitched place.
    void ConnectVehicle(CarController* car);
    // World distance between the trailer's and the car's hitch points; 0 unhitched.
    float HitchGap() const;

    void OnCreate() override;
    void OnFixedUpdate() override;

    template <class B>
    static void Reflect(B& type) {
        VehicleController::Reflect(type);
        type.Field("TrailerConnectorPosition", &TrailerController::TrailerConnectorPosition);
        type.Field("TrailerSupportObject", &TrailerController::TrailerSupportObject);
        type.Field("ConnectedSupportPosition", &TrailerController::ConnectedSupportPosition);
        type.Field("DisconnectedSupportPosition", &TrailerController::DisconnectedSupportPosition);
        type.Field("ConnectSpeed", &TrailerController::ConnectSpeed);
        type.Field("JointConfig", &TrailerController::JointConfig);
        type.Field("CarLighting", &TrailerController::CarLighting);
    }

private:
    void CreateJoint(CarController& car);
    void MoveSupport();
    // Unhitches after a broken joint, drops a joint left without a car, holds the trailer
    // still while it settles onto the hitch.
    void WatchJoint();
    // Shrinks the linear limit while reeling in; gives every wheel its motor torque and brake.
    void ReelInAndBrake();
    void AddTelemetry(engine::Telemetry::Record& record) const;
};

} // namespace game
