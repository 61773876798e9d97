/*
 * Reads the car's speed and rpm every frame and turns each needle to an angle proportional to its
 * value. The car is looked up once at start, and updates are skipped without it.
 */
#include "game/fx/DashboardInsideCar.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/core/CarController.h"

namespace game {

float DashboardInsideCar::NeedleAngle(float value, float max, float minAngle, float maxAngle) {
    // Value 140 on a scale to 280 gives 0.5, so angles 30 to 240 yield 135. Values below zero or
    // past the end stay at the scale's ends.
    const float ratio = max != 0.f ? engine::math::Clamp01(value / max) : 0.f;
    return minAngle + (maxAngle - minAngle) * ratio;
}

void DashboardInsideCar::SetNeedle(engine::Transform* needle, float degrees) {
    if (needle != nullptr) needle->SetLocalRotation(engine::math::AngleAxis(degrees, engine::Vector3(0, 0, 1)));
}

void DashboardInsideCar::OnStart() {
    Car = GetComponentInParent<CarController>();
    if (!Car) {
        engine::Log::Error("Car in parent not found");
        GetObject().GetScene().Destroy(GetObject());
    }
}

void DashboardInsideCar::OnUpdate() {
    const CarController* car = Car.Get();
    if (car == nullptr || IsDead()) return;
    SetNeedle(SpeedArrow.Get(), NeedleAngle(car->CurrentSpeed, MaxSpeed, MinSpeedAngle, MaxSpeedAngle));
    SetNeedle(RPMArrow.Get(), NeedleAngle(car->EngineRPM, car->MaxRPM(), MinRPMAngle, MaxRPMAngle));
}

void DashboardInsideCar::OnDisable() {
    // The zero angles are written directly, so this works without a car too.
    SetNeedle(SpeedArrow.Get(), MinSpeedAngle);
    SetNeedle(RPMArrow.Get(), MinRPMAngle);
}

} // namespace game
