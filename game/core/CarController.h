#pragma once
// A vehicle with an engine: cars, trucks and bikes. Every physics step it reads its driver
// (ICarControl) and turns throttle, brake and steering into motor torque, brake targets and a
// steer angle for its wheels, through the engine (start sequence, rpm model, rev limiter with
// backfires, turbo, boost, traction control), the gearbox (manual or automatic, neutral and
// reverse), the brakes (hand brake, ABS, standing-start brake) and the steering (speed limit,
// rate limit, counter-steer into slides, yaw help and drift limit).
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Telemetry.h"
#include "game/core/EngineConfig.h"
#include "game/core/GearboxConfig.h"
#include "game/core/SteerConfig.h"
#include "game/core/VehicleController.h"
#include "game/player/ICarControl.h"

namespace game {

class DamageableObject;
class TrailerController;

class CarController : public VehicleController {
public:
    // ABS works above this speed (m/s); below it the brakes may lock, so a stopping car holds.
    static constexpr float AbsMinSpeed = 2.f;
    // ABS at full strength holds the slip at this share of the tyre's peak slip.
    static constexpr float AbsPeakShare = 0.9f;
    // How hard ABS corrects a slip off its target: the brake torque changes by this share of
    // the relative gap.
    static constexpr float AbsGain = 0.5f;

    // ---- control
    engine::Ref<ICarControl> CarControl; // the driver; at creation the one on this object when unset
    bool BlockControl = false;           // ignore the driver's throttle, brake, hand brake, boost and steering

    // ---- engine
    bool StartEngineInAwake = false; // running from creation, without the start sequence
    float StartEngineDellay = 0.5f;  // s of the start sequence
    EngineConfig Engine;
    engine::Ref<DamageableObject> EngineDamageableObject; // its health scales throttle and start reliability
    bool EngineIsOn = false;
    float EngineRPM = 0;
    float TargetRPM = 0;
    float EngineLoad = 0;     // about -1..1, for sounds
    float MaxMotorTorque = 0; // per drive wheel
    float CutOffTimer = 0;
    bool InCutOff = false;
    float CurrentAcceleration = 0; // effective throttle this step
    float CurrentTurbo = 0;        // 0..1
    float CurrentBrake = 0;        // 0..1
    float BoostAmount = 0;         // s left
    bool InBoost = false;
    float TCSMultiplayer = 1; // traction-control torque factor

    // ---- gearbox
    GearboxConfig Gearbox;
    float ChangeGearTimer = 0;
    // The backfire rolls so far (one a shift up), how many fired, and a hash of the rolled
    // values: the seed's mark on the car, which telemetry shows as `backfires`.
    int BackfireRolls = 0;
    int Backfires = 0;
    std::uint32_t BackfireRollHash = 2166136261u;
    std::vector<float> AllGearsRatio;      // per gear + 1: reverse, neutral, forward gears
    std::vector<engine::Ref<Wheel>> DriveWheels;

    // ---- steering and brakes
    float SteerWheelMaxAngle = 0;                // cabin steering wheel turn at full steer
    engine::Ref<engine::Transform> SteerWheel;   // cabin steering wheel
    float SteerWheelStartXAngle = 0;
    SteerConfig Steer;
    float PrevSteerAngle = 0;
    float CurrentSteerAngle = 0;
    float WheelMaxSteerAngle = 0;
    std::vector<engine::Ref<Wheel>> SteeringWheels;
    bool ABSIsActive = false;

    // ---- trailer hitch
    engine::LayerMask TrailerConnectorMask;                   // layers of the trailers' hitch zones (none by default)
    engine::Ref<engine::Transform> TrailerConnectorPosition;  // the car's hitch point; a direct child of the root
    engine::Event<> OnConnectTrailer;                          // after every hitch and unhitch
    bool CanConnectTrailer = false;                            // a trailer's hitch zone is in reach
    engine::Ref<TrailerController> NearestTrailer;             // the trailer whose hitch zone is in reach
    engine::Ref<TrailerController> ConnectedTrailer;           // the hitched trailer

    // ---- events
    engine::Event<float> OnStartEngineAction; // the start duration
    engine::Event<> OnStopEngineAction;
    engine::Event<> BackFireAction;
    engine::Event<int> OnChangeGearAction; // the new gear

    // ---- derived
    int CurrentGear() const { return _CurrentGear; } // -1 reverse, 0 neutral, 1..N
    // Stores a different gear and announces it; the same gear does nothing.
    void SetCurrentGear(int gear);
    int CurrentGearIndex() const { return _CurrentGear + 1; }
    int ForwardGearCount() const { return static_cast<int>(Gearbox.GearsRatio.size()); }
    bool InChangeGear() const { return ChangeGearTimer > 0.f; }
    bool InHandBrake() const;
    float MaxRPM() const { return Engine.MaxRPM; }
    float MinRPM() const { return Engine.MinRPM; }
    float EngineHealth() const;
    float CurrentMotorTorque() const; // torque factor of this step
    // N m the drive wheels receive in sum this step: positive drives, negative is engine braking.
    float DriveTorque() const;
    float HorizontalControl() const;
    bool EngineIsStarting() const { return _StartRoutine.IsRunning(); }

    // ---- operations
    void StartEngine();
    void StopEngine();
    void NextGear();
    void PrevGear();
    void PlayBackfireWithProbability();
    void PlayBackfireWithProbability(float probability);
    void ResetVehicle() override;
    // The player (its controller made when there is none) gets into this car; one who got in
    // this way may leave again.
    void EnterInCar();
    // The current player controller leaves its car, when there is one.
    void ExitFromCar();
    // Unhitches the hitched trailer, or hitches the one in reach (when it can be hitched);
    // raises OnConnectTrailer either way; nothing without either.
    virtual void TryConnectDisconnectTrailer();
    // The car's colliders meet a trailer's hitch zone (a trigger on a TrailerConnectorMask
    // layer, on the trailer's body): it is in reach until the car's last collider leaves it,
    // and stays the nearest trailer while one is hitched.
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void OnCreate() override;
    void OnFixedUpdate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        VehicleController::Reflect(type);
        type.Field("CarControl", &CarController::CarControl);
        type.Field("BlockControl", &CarController::BlockControl);
        type.Field("StartEngineInAwake", &CarController::StartEngineInAwake);
        type.Field("StartEngineDellay", &CarController::StartEngineDellay);
        type.Field("Engine", &CarController::Engine);
        type.Field("EngineDamageableObject", &CarController::EngineDamageableObject);
        type.Field("Gearbox", &CarController::Gearbox);
        type.Field("SteerWheelMaxAngle", &CarController::SteerWheelMaxAngle);
        type.Field("SteerWheel", &CarController::SteerWheel);
        type.Field("Steer", &CarController::Steer);
        type.Field("TrailerConnectorMask", &CarController::TrailerConnectorMask);
        type.Field("TrailerConnectorPosition", &CarController::TrailerConnectorPosition);
        type.Method("StartEngine", &CarController::StartEngine);
        type.Method("StopEngine", &CarController::StopEngine);
        type.Method("NextGear", &CarController::NextGear);
        type.Method("PrevGear", &CarController::PrevGear);
        type.Method("EnterInCar", &CarController::EnterInCar);
        type.Method("ExitFromCar", &CarController::ExitFromCar);
        type.Method("TryConnectDisconnectTrailer", &CarController::TryConnectDisconnectTrailer);
    }

private:
    void AwakeTransmition();
    void AwakeEngine();
    void AwakeSteering();
    engine::Routine DoStartEngine();
    void FixedUpdateEngine();
    void FixedUpdateTransmition();
    void ApplyEngineBrake();
    void FixedUpdateBrakeLogic();
    void ApplyAbs();
    void FixedUpdateSteering();
    void HelpAngularVelocity();
    void UpdateSteerWheel();
    float GearRatio(int gear) const; // AllGearsRatio at gear + 1, 0 outside the table
    // One entry of the record's "cars" list: pose, speed, engine, gear, inputs, grip.
    void AddTelemetry(engine::Telemetry::Record& record) const;

    int _CurrentGear = 0;
    engine::RoutineHandle _StartRoutine;
    int _HitchZoneContacts = 0; // the car's colliders inside hitch zones
};

} // namespace game
