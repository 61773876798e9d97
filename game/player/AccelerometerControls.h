#pragma once
// The tilt scheme: the shared pedals and held buttons (BaseControls), steering by tilting the
// device. Every frame (after the updates, like the wheel scheme):
//   a = acceleration x * 90, the sideways tilt in degrees;
//   tilt = 0 within DeadZone, else (a moved towards 0 by DeadZone) / MaxAngle, clamped to
//          -1..1, times 90; so 20 degrees gives a third of full lock and 50 degrees full lock;
//   plus the car's VelocityAngle while it rolls forwards faster than 1 m/s without the hand
//   brake (the car steers into its own slide);
//   HorizontalAxis moves towards tilt / 90 (tilt clamped to +-90) by the share
//   frame time * AccelerometerLerpSpeed (at most all of it) and becomes the steering target.
#include "game/player/BaseControls.h"

namespace game {

class AccelerometerControls : public BaseControls {
public:
    float DeadZone = 5;                // degrees of tilt that steer nothing
    float MaxAngle = 45;               // degrees past the dead zone for full lock
    float AccelerometerLerpSpeed = 500; // per second: share of the gap closed per second

    float HorizontalAxis = 0; // the smoothed steering, -1..1

    // The steering (-1..1, before smoothing) for a tilt of `degrees` with no car assist.
    float TiltSteer(float degrees) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        BaseControls::Reflect(type);
        type.Field("DeadZone", &AccelerometerControls::DeadZone);
        type.Field("MaxAngle", &AccelerometerControls::MaxAngle);
        type.Field("AccelerometerLerpSpeed", &AccelerometerControls::AccelerometerLerpSpeed);
    }
};

} // namespace game
