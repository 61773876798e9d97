#pragma once
// The cockpit's speedometer and tachometer: turns the two needles about their local forward
// (0, 0, 1) axis from the car's speed and engine rpm. It is a damageable part: a dead
// dashboard freezes its needles where they were; disabled, they go back to their zero angles.
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/damage/DamageableObject.h"

namespace game {

class CarController;

class DashboardInsideCar : public DamageableObject {
public:
    // ---- designer fields
    engine::Ref<engine::Transform> SpeedArrow; // speedometer needle
    float MaxSpeed = 280;                      // m/s (the car's CurrentSpeed) at the end of the scale
    float MinSpeedAngle = 30;                  // degrees at standstill
    float MaxSpeedAngle = 240;                 // degrees at MaxSpeed and above
    engine::Ref<engine::Transform> RPMArrow;   // tachometer needle
    float MinRPMAngle = 30;                    // degrees at 0 rpm
    float MaxRPMAngle = 240;                   // degrees at the engine's MaxRPM and above

    // ---- run-time state
    engine::Ref<CarController> Car; // the car on this object or above it, from start

    // The needle angle for `value` on a scale ending at `max` (0 when max is 0), clamped.
    static float NeedleAngle(float value, float max, float minAngle, float maxAngle);

    // Finds the car; without one logs "Car in parent not found" and destroys its object.
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

    template <class B>
    static void Reflect(B& type) {
        DamageableObject::Reflect(type);
        type.Field("SpeedArrow", &DashboardInsideCar::SpeedArrow);
        type.Field("MaxSpeed", &DashboardInsideCar::MaxSpeed);
        type.Field("MinSpeedAngle", &DashboardInsideCar::MinSpeedAngle);
        type.Field("MaxSpeedAngle", &DashboardInsideCar::MaxSpeedAngle);
        type.Field("RPMArrow", &DashboardInsideCar::RPMArrow);
        type.Field("MinRPMAngle", &DashboardInsideCar::MinRPMAngle);
        type.Field("MaxRPMAngle", &DashboardInsideCar::MaxRPMAngle);
    }

private:
    static void SetNeedle(engine::Transform* needle, float degrees);
};

} // namespace game
