/*
 * Turns the device's sideways tilt into a smoothed steering target in late update, with the sensor
 * enabled and disabled along with the component.
 */
#include "game/player/AccelerometerControls.h"

#include <cmath>

#include "engine/core/Time.h"
#include "game/player/InputHelper.h"

namespace game {

float AccelerometerControls::TiltSteer(float degrees) const {
    if (std::abs(degrees) <= DeadZone) return 0.f;
    // Taking off the dead zone with the tilt's own sign lets steering grow from 0 at its edge: -14
    // degrees becomes -9, which over 45 gives -0.2.
    const float past = degrees - std::copysign(DeadZone, degrees);
    return engine::math::Clamp(past / std::max(MaxAngle, 1e-3f), -1.f, 1.f);
}

void AccelerometerControls::OnEnable() { InputHelper::EnableAccelerometer(); }

void AccelerometerControls::OnDisable() { InputHelper::DisableAccelerometer(); }

void AccelerometerControls::OnLateUpdate() {
    CarControllerInput* input = UserInput();
    if (input == nullptr) return;
    float tilt = TiltSteer(InputHelper::GetAccelerometerData().x * 90.f) * 90.f;
    if (const CarController* car = input->Car();
        car != nullptr && !car->InHandBrake() && car->VehicleDirection() >= 0 && car->CurrentSpeed > 1) {
        tilt += car->VelocityAngle;
    }
    // At 500 per second, a frame of 2 ms or longer closes the whole gap.
    const float share = engine::math::Clamp01(engine::Time::DeltaTime() * AccelerometerLerpSpeed);
    HorizontalAxis = engine::math::Lerp(HorizontalAxis, engine::math::Clamp(tilt, -90.f, 90.f) / 90.f, share);
    input->SetSteer(HorizontalAxis);
}

} // namespace game
