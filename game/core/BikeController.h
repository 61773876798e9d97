#pragma once
// A two-wheeled car. On top of the car's engine, gearbox, brakes and steering it keeps the
// bike upright and leaning into turns by driving its roll rate (lean target: SpeedRollAngle at
// its speed, times a lean command from the slide angle, or from the steering with the front
// wheel in the air), moves the centre of mass forward or back on the rider's pitch input,
// lets the rider pitch and yaw it in the air, helps it reverse slowly, and animates handlebar
// and forks. A violent change of velocity in one step (a hard landing) or rolling backwards
// fast is a crash: the bike is left to physics, control blocked, until it is reset.
//
// Wheels holds the front wheel first and the rear wheel second; a bike with fewer gives one
// error line at creation and rides as a plain car (no bike help).
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/core/BikeConfig.h"
#include "game/core/CarController.h"

namespace game {

class BikeController : public CarController {
public:
    // Lean command at full: the slide angle (degrees) for a full lean with the front wheel down.
    static constexpr float FullLeanVelocityAngle = 5;
    // m/s^2 the reverse help changes the speed by.
    static constexpr float ReverseAcceleration = 5;

    // ---- designer fields
    BikeConfig Bike;
    engine::Ref<engine::Transform> Handlebar;         // turns with the steer angle
    engine::Ref<engine::Transform> FrontFork;         // slides with the front suspension
    engine::Ref<engine::Transform> RearForkParent;    // the swing arm's pivot; made at creation when unset
    engine::Ref<engine::Transform> RearFork;          // the swing arm, aimed at the rear wheel
    engine::Ref<engine::Transform> FrontComPosition;  // centre of mass with the rider leaning forward
    engine::Ref<engine::Transform> RearComPosition;   // centre of mass with the rider leaning back

    // ---- run-time state
    engine::Event<> OnCrashAction;
    bool InCrash = false; // crashed; cleared by a reset
    engine::Quaternion HandlebarAwakeRotation = engine::math::Identity();
    engine::Vector3 FrontForkAwakePosition{0.f};
    engine::Quaternion RearForkAwakeLockRotation = engine::math::Identity();
    engine::Vector3 PrevVelocity{0.f}; // last step's velocity in the bike's frame
    float AdditionalPitchAngular = 0;  // rad/s of pitch rate added this step (air control)
    float AdditionalYawAngular = 0;    // rad/s of yaw rate added this step (air control)

    Wheel* FrontWheel() const { return Wheels.size() > 0 ? Wheels[0].Get() : nullptr; }
    Wheel* RearWheel() const { return Wheels.size() > 1 ? Wheels[1].Get() : nullptr; }
    // Signed lean in degrees about the bike's forward axis, from `groundNormal` to the bike's
    // up: positive leaning left, negative leaning right.
    float LeanAngle(const engine::Vector3& groundNormal) const;
    // The lean the bike steers for: SpeedRollAngle(CurrentSpeed) x the lean command.
    float LeanTarget() const;

    // The car's reset, then the crash is over and the driver has the bike again.
    void ResetVehicle() override;

    void OnCreate() override;
    void OnFixedUpdate() override;
    void OnLateUpdate() override;

    template <class B>
    static void Reflect(B& type) {
        CarController::Reflect(type);
        type.Field("Bike", &BikeController::Bike);
        type.Field("Handlebar", &BikeController::Handlebar);
        type.Field("FrontFork", &BikeController::FrontFork);
        type.Field("RearForkParent", &BikeController::RearForkParent);
        type.Field("RearFork", &BikeController::RearFork);
        type.Field("FrontComPosition", &BikeController::FrontComPosition);
        type.Field("RearComPosition", &BikeController::RearComPosition);
    }

private:
    void SetUpRearFork();
    // Crash checks on the step's change of velocity; true when the bike crashed now.
    bool DetectCrash(const engine::Vector3& velocity, const engine::Vector3& previous);
    engine::Vector3 GroundNormal() const;
    void ShiftCenterOfMass();
    void HelpReverse(const engine::Vector3& velocity);
    void ControlRoll(float leanError);
    void OffsetWheels(float lean);
    void AnimateForks();

    bool _HasWheels = false; // a front and a rear wheel: the bike help runs
};

} // namespace game
