/*
 * Turns the driver's input into motor torque, brake targets, steer angles and gear changes once
 * per physics step. The engine part runs first and leaves throttle, brake, rpm and turbo in
 * fields; the transmission, brake and steering parts then read them, so a gear picked in one step
 * reaches the rpm model in the next. Creation builds the ratio table and the lists of driven and
 * steering wheels that the steps rely on. The engine start runs as a routine across frames, and
 * trigger contacts track which trailer can be hitched.
 */
#include "game/core/CarController.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/TrailerController.h"
#include "game/core/Wheel.h"
#include "game/damage/DamageableObject.h"
#include "game/player/PlayerController.h"

namespace game {

namespace {
// Throttle and gear ratios within this distance of zero count as zero; the ratio test also guards
// the divisions by a ratio.
constexpr float FloatTolerance = 1e-6f;

bool IsZero(float value) { return std::abs(value) <= FloatTolerance; }
} // namespace

// ---------------------------------------------------------------- properties

void CarController::SetCurrentGear(int gear) {
    if (gear == _CurrentGear) return;
    // Stored before the event, so a listener that reads CurrentGear already sees the new gear.
    _CurrentGear = gear;
    SafeInvoke(OnChangeGearAction, gear);
}

bool CarController::InHandBrake() const {
    const ICarControl* control = CarControl.Get();
    return control != nullptr && control->HandBrake() && !BlockControl;
}

// A car without an engine part counts as fully healthy, so scaling the throttle by this leaves it
// unchanged.
float CarController::EngineHealth() const {
    const DamageableObject* engine = EngineDamageableObject.Get();
    return engine ? engine->HealthPercent : 1.f;
}

float CarController::HorizontalControl() const {
    const ICarControl* control = CarControl.Get();
    return control == nullptr || BlockControl ? 0.f : control->Horizontal();
}

// Reverse (-1) reads index 0, neutral index 1 and first gear index 2. The 0 for a gear outside the
// table means no drive, as in neutral.
float CarController::GearRatio(int gear) const {
    const int index = gear + 1;
    return index >= 0 && index < static_cast<int>(AllGearsRatio.size()) ? AllGearsRatio[static_cast<std::size_t>(index)]
                                                                         : 0.f;
}

float CarController::DriveTorque() const {
    float sum = 0.f;
    for (const auto& wheel : DriveWheels) {
        if (wheel && wheel->WheelCollider != nullptr) sum += wheel->WheelCollider->MotorTorque();
    }
    return sum;
}

float CarController::CurrentMotorTorque() const {
    float speedFactor = 1.f;
    if (Engine.SpeedLimit > 0.f) {
        // Full torque up to half the speed limit, then a straight fall to none at the limit: with
        // a limit of 40, a speed of 30 gives 0.5. A limit of 0 or less switches this off.
        speedFactor = engine::math::Clamp01(engine::math::InverseLerp(Engine.SpeedLimit, Engine.SpeedLimit * 0.5f, CurrentSpeed));
    }
    // The curve is keyed in thousands of rpm, so 3000 rpm is read at 3. Turbo adds its share on
    // top: turbo 0.5 with an additional torque of 0.3 multiplies by 1.15.
    return Engine.MotorTorqueFromRpmCurve.Evaluate(EngineRPM * 0.001f) *
           (1.f + CurrentTurbo * Engine.TurboAdditionalTorque) * (InBoost ? 1.f + Engine.BoostAdditionalPower : 1.f) *
           (Steer.TCS > 0.f ? TCSMultiplayer : 1.f) * speedFactor;
}

// ---------------------------------------------------------------- operations

void CarController::StartEngine() {
    // A call during the start sequence is ignored, so the sequence isn't restarted from zero rpm.
    if (_StartRoutine.IsRunning()) return;
    _StartRoutine = StartRoutine(DoStartEngine());
}

engine::Routine CarController::DoStartEngine() {
    SafeInvoke(OnStartEngineAction, StartEngineDellay);
    float elapsed = 0.f;
    EngineRPM = 0.f;
    while (elapsed < StartEngineDellay) {
        co_await engine::WaitFrame{};
        elapsed += engine::Time::DeltaTime();
        const float progress = StartEngineDellay > 0.f ? engine::math::Clamp01(elapsed / StartEngineDellay) : 0.f;
        // The rpm climbs with the square of the progress: 0.25 s into a 0.5 s start it stands at a
        // quarter of idle. FixedUpdateEngine leaves the rpm alone while this routine runs and the
        // engine is still off.
        EngineRPM = MinRPM() * std::min(1.f, progress * progress);
    }
    EngineRPM = MinRPM();
    // A damaged engine may fail to catch; the driver's throttle retries.
    const DamageableObject* engine = EngineDamageableObject.Get();
    // Without an engine part the first test settles it and no random number is drawn, so such a
    // car doesn't advance the shared random sequence here.
    EngineIsOn = engine == nullptr || engine->HealthPercent >= engine::Random::Global().Value();
}

// Only the flag and the rpm are reset here. The next physics step clears turbo, throttle and brake
// unless a start sequence is running, and a throttle above half then starts the engine again.
void CarController::StopEngine() {
    EngineIsOn = false;
    EngineRPM = 0.f;
    SafeInvoke(OnStopEngineAction);
}

void CarController::NextGear() {
    // A shift in progress blocks another one. In top gear nothing happens at all: no timer, no
    // event and no backfire roll.
    if (ChangeGearTimer > 0.f) return;
    if (_CurrentGear < ForwardGearCount()) {
        SetCurrentGear(_CurrentGear + 1);
        ChangeGearTimer = Gearbox.ChangeUpGearTime;
        PlayBackfireWithProbability();
    }
}

void CarController::PrevGear() {
    if (ChangeGearTimer > 0.f) return;
    // Neutral may still go down to reverse, which is the lowest gear.
    if (_CurrentGear >= 0) {
        SetCurrentGear(_CurrentGear - 1);
        ChangeGearTimer = Gearbox.ChangeDownGearTime;
    }
}

void CarController::PlayBackfireWithProbability() { PlayBackfireWithProbability(Engine.ProbabilityBackfire); }

void CarController::PlayBackfireWithProbability(float probability) {
    // The roll is drawn, counted and hashed before it is compared, so the telemetry covers rolls
    // that don't fire too.
    const float roll = engine::Random::Global().Value();
    ++BackfireRolls;
    // FNV-1a over the roll's bits: equal for equal runs, apart for any different roll.
    const auto bits = std::bit_cast<std::uint32_t>(roll);
    // Takes the low byte first. The product wraps modulo 2^32, which is well defined for an
    // unsigned type.
    for (int shift = 0; shift < 32; shift += 8) BackfireRollHash = (BackfireRollHash ^ ((bits >> shift) & 0xffu)) * 16777619u;
    if (roll > probability) return;
    ++Backfires;
    SafeInvoke(BackFireAction);
}

void CarController::ResetVehicle() {
    VehicleController::ResetVehicle();
    EngineRPM = MinRPM();
    // Goes through the setter so listeners hear of the return to neutral. EngineIsOn is not
    // touched here.
    SetCurrentGear(0);
}

void CarController::EnterInCar() {
    if (PlayerController* player = PlayerController::GetOrCreatePlayerController()) player->EnterInCar(this);
}

void CarController::ExitFromCar() {
    if (PlayerController* player = PlayerController::Instance()) player->ExitFromCar();
}

// ---------------------------------------------------------------- trailer hitch

void CarController::TryConnectDisconnectTrailer() {
    if (TrailerController* trailer = ConnectedTrailer.Get()) {
        // ConnectedTrailer still points at the trailer during this call and is cleared afterwards.
        trailer->ConnectVehicle(nullptr);
        ConnectedTrailer = nullptr;
    } else if (TrailerController* nearest = CanConnectTrailer ? NearestTrailer.Get() : nullptr;
               nearest != nullptr && nearest->CanBeHitched() && TrailerConnectorPosition) {
        // Set before the trailer is told, so code reached from ConnectVehicle already finds it
        // hitched.
        ConnectedTrailer = nearest;
        nearest->ConnectVehicle(this);
    } else {
        return;
    }
    SafeInvoke(OnConnectTrailer);
}

void CarController::OnTriggerEnter(engine::Collider& other) {
    if (!TrailerConnectorMask.Contains(other.GetObject().Layer())) return;
    const engine::Rigidbody* body = other.AttachedRigidbody();
    if (body == nullptr) return;
    // Each of the car's colliders reports its own contact. With two inside the zone the count is
    // 2, and the first one to leave doesn't take the trailer out of reach.
    ++_HitchZoneContacts;
    CanConnectTrailer = true;
    // Null when the body carries no TrailerController; TryConnectDisconnectTrailer then does
    // nothing.
    NearestTrailer = body->GetObject().GetComponent<TrailerController>();
}

void CarController::OnTriggerExit(engine::Collider& other) {
    if (!TrailerConnectorMask.Contains(other.GetObject().Layer())) return;
    // Held at zero, so an exit without a counted entry can't make later entries come up short.
    _HitchZoneContacts = std::max(0, _HitchZoneContacts - 1);
    if (ConnectedTrailer || _HitchZoneContacts > 0) return;
    CanConnectTrailer = false;
    NearestTrailer = nullptr;
}

// ---------------------------------------------------------------- set-up

void CarController::OnCreate() {
    VehicleController::OnCreate();
    // A driver assigned beforehand wins over the one on this object.
    if (!CarControl) CarControl = GetObject().GetComponent<ICarControl>();
    // Must come before AwakeEngine, which divides the torque by the number of drive wheels
    // collected here.
    AwakeTransmition();
    AwakeEngine();
    AwakeSteering();
    engine::Telemetry::AddProvider([this](engine::Telemetry::Record& record) { AddTelemetry(record); }, this);
}

void CarController::AddTelemetry(engine::Telemetry::Record& record) const {
    const engine::Transform& transform = GetTransform();
    const engine::Vector3 position = transform.Position();
    const ICarControl* control = CarControl.Get();
    int grounded = 0;
    engine::Telemetry::Record wheels = engine::Telemetry::Record::array();
    for (const auto& wheel : Wheels) {
        // An empty slot adds no entry, so positions in the health list match Wheels only when no
        // slot is empty.
        if (!wheel) continue;
        grounded += wheel->IsGrounded() ? 1 : 0;
        wheels.push_back(wheel->HealthPercent);
    }
    // The driver's raw input, before BlockControl, the pedal swap in reverse and the engine's
    // health change it.
    const engine::Telemetry::Record inputs = {
        {"throttle", control ? control->Acceleration() : 0.f}, {"brake", control ? control->BrakeReverse() : 0.f},
        {"steer", control ? control->Horizontal() : 0.f},      {"handbrake", control != nullptr && control->HandBrake()},
        {"boost", control != nullptr && control->Boost()},
    };
    engine::Telemetry::Record entry = {
        {"car", GetObject().Name},
        {"pos", {position.x, position.y, position.z}},
        {"yaw", transform.EulerAngles().y},
        {"speed", CurrentSpeed},
        {"rpm", EngineRPM},
        {"gear", _CurrentGear},
        {"engine_on", EngineIsOn},
        {"grounded", VehicleIsGrounded},
        {"grounded_wheels", grounded},
        {"inputs", inputs},
        {"steer_angle", CurrentSteerAngle},
        {"drive_torque", DriveTorque()},
        {"abs", ABSIsActive},
        {"backfires", {{"rolls", BackfireRolls}, {"fired", Backfires}, {"roll_hash", BackfireRollHash}}},
        {"health", {{"engine", EngineHealth()}, {"wheels", wheels}}},
    };
    // The player's car also fills the record's top level, which end-to-end checks read; a
    // car a level has hidden (its player controller hidden with it) no longer does.
    if (IsPlayerVehicle && GetObject().ActiveInHierarchy()) {
        for (auto it = entry.begin(); it != entry.end(); ++it) record[it.key()] = it.value();
    }
    // The entry is moved from, so this has to follow the copy into the top level.
    record["cars"].push_back(std::move(entry));
}

void CarController::AwakeTransmition() {
    if (Gearbox.GearsRatio.empty()) engine::Log::Error("[CarController] " + GetObject().Name + ": no gear ratios");
    AllGearsRatio.clear();
    AllGearsRatio.reserve(Gearbox.GearsRatio.size() + 2);
    // The minus sign makes torque and rpm come out backwards in reverse. With a main ratio of 4, a
    // reverse ratio of 3 and gears 3 and 2, the table is -12, 0, 12, 8.
    AllGearsRatio.push_back(Gearbox.MainRatio * -Gearbox.ReversGearRatio);
    AllGearsRatio.push_back(0.f);
    for (float ratio : Gearbox.GearsRatio) AllGearsRatio.push_back(ratio * Gearbox.MainRatio);
    DriveWheels.clear();
    for (const auto& wheel : Wheels) {
        if (wheel && wheel->DriveWheel) DriveWheels.push_back(wheel);
    }
}

void CarController::AwakeEngine() {
    if (DriveWheels.empty()) engine::Log::Error("[CarController] " + GetObject().Name + ": no drive wheel");
    if (Engine.MotorTorqueFromRpmCurve.Keys.empty()) {
        engine::Log::Error("[CarController] " + GetObject().Name + ": Engine.MotorTorqueFromRpmCurve has no keys");
    }
    // The configured torque is shared equally: 400 over four drive wheels gives 100 each. The
    // minimum of 1 avoids a division by zero when there is none, which has only been logged.
    MaxMotorTorque = Engine.MaxMotorTorque / static_cast<float>(std::max<std::size_t>(1, DriveWheels.size()));
    BoostAmount = Engine.BoostAmount;
    // Skips the start routine, so OnStartEngineAction isn't raised and damage can't prevent this
    // start.
    if (StartEngineInAwake) {
        EngineIsOn = true;
        EngineRPM = MinRPM();
    }
}

void CarController::AwakeSteering() {
    SteeringWheels.clear();
    WheelMaxSteerAngle = 0.f;
    for (const auto& wheel : Wheels) {
        if (!wheel || !wheel->IsSteeringWheel()) continue;
        SteeringWheels.push_back(wheel);
        // The absolute value lets a wheel that steers the opposite way, with a negative share,
        // count by its size.
        WheelMaxSteerAngle = std::max(WheelMaxSteerAngle, std::abs(wheel->SteerPercent));
    }
    if (SteerWheel) SteerWheelStartXAngle = SteerWheel->LocalEulerAngles().x;
}

// ---------------------------------------------------------------- physics step

void CarController::OnFixedUpdate() {
    VehicleController::OnFixedUpdate();
    FixedUpdateEngine();
    FixedUpdateTransmition();
    FixedUpdateBrakeLogic();
    FixedUpdateSteering();
    UpdateSteerWheel();
}

void CarController::FixedUpdateEngine() {
    const float dt = engine::Time::DeltaTime();
    const ICarControl* control = CarControl.Get();
    if (!EngineIsOn) {
        // While the start routine runs it owns the rpm, so nothing is cleared and no second start
        // is asked for.
        if (!_StartRoutine.IsRunning()) {
            // The zero throttle sends the transmission to ApplyEngineBrake, which sets zero torque
            // while the engine is off.
            EngineRPM = CurrentTurbo = CurrentBrake = CurrentAcceleration = 0.f;
            // Pressing the throttle starts the engine, and retries after a failed start.
            if (control != nullptr && control->Acceleration() > 0.5f) StartEngine();
        }
        return;
    }

    if (control == nullptr || BlockControl) {
        CurrentAcceleration = CurrentBrake = 0.f;
    } else if (Gearbox.AutomaticGearBox && _CurrentGear < 0) {
        // Reversing: the brake pedal drives and the throttle brakes.
        CurrentAcceleration = control->BrakeReverse();
        CurrentBrake = control->Acceleration();
    } else {
        CurrentAcceleration = control->Acceleration();
        CurrentBrake = control->BrakeReverse();
    }

    TCSMultiplayer = 1.f;
    if (Steer.TCS > 0.f && CurrentAcceleration > 0.1f && !DriveWheels.empty()) {
        float slip = 0.f;
        for (const auto& wheel : DriveWheels) slip += wheel ? wheel->ForwardSlipNormalized : 0.f;
        slip /= static_cast<float>(DriveWheels.size());
        // Works out as 4 - TCS - 2 * slip, held to 0..1. At TCS 1 torque is full up to an average
        // slip of 1, half at 1.25 and gone at 1.5; a lower TCS lets the wheels slip further first.
        TCSMultiplayer = engine::math::Clamp01(-2.f * (0.5f * Steer.TCS + slip - 2.f));
    }

    // Scales whichever pedal drives, so it follows the reverse swap; the brake keeps its full
    // strength. It also comes after the traction-control test, which looks at the unscaled pedal.
    CurrentAcceleration *= EngineHealth();

    // While the limiter is active the rpm sinks towards TargetCutOffRPM and the normal model below
    // is skipped. Clearing the flag here, ahead of that model, lets it resume in the step in which
    // the time has run out.
    if (InCutOff) {
        if (CutOffTimer > 0.f) {
            CutOffTimer -= dt;
            EngineRPM = engine::math::Lerp(EngineRPM, Engine.TargetCutOffRPM, Engine.RPMEngineToRPMWheelsFast * dt);
        } else {
            EngineRPM = Engine.TargetCutOffRPM;
            InCutOff = false;
        }
    }

    float wheelRpm = 0.f;
    int turning = 0;
    for (const auto& wheel : DriveWheels) {
        if (!wheel || !wheel->Enabled()) continue;
        wheelRpm += wheel->RPM();
        ++turning;
    }
    // With no enabled drive wheel the idle rpm stands in, which also avoids dividing by zero.
    wheelRpm = turning > 0 ? wheelRpm / static_cast<float>(turning) : MinRPM();

    EngineLoad = 0.f;
    if (!InCutOff) {
        float raw;
        if (!Gearbox.HasRGear && _CurrentGear == -1) {
            raw = 0.f;
        } else if (wheelRpm * static_cast<float>(_CurrentGear) > 0.f || InHandBrake()) {
            // Wheels at 300 rpm with a ratio of 12 ask for 3600. With the hand brake on in neutral
            // the ratio is 0, so the target falls to idle.
            raw = std::abs(wheelRpm) * std::abs(GearRatio(_CurrentGear)); // tied to the wheels
        } else {
            // Also the case for a standing car, whose wheel rpm is 0. Full throttle keeps the
            // target ahead of the engine, while a part throttle settles: at 0.8 the rpm levels off
            // at 4000, as (4000 + 1000) * 0.8 = 4000.
            raw = (EngineRPM + 1000.f) * CurrentAcceleration; // revving freely
        }
        TargetRPM = engine::math::Clamp(raw, MinRPM(), MaxRPM());
        const float rate = std::abs(CurrentAcceleration) > 0.1f && TargetRPM > EngineRPM ? Engine.RPMEngineToRPMWheelsFast
                                                                                        : Engine.RPMEngineToRPMWheelsSlow;
        // Taken before the rpm moves, while the gap is still whole. A gap of 150 rpm at half
        // throttle gives 0.25, and gaps beyond 300 count as 300.
        EngineLoad = engine::math::Clamp(TargetRPM - EngineRPM, -300.f, 300.f) / 300.f * CurrentAcceleration;
        EngineRPM = engine::math::Lerp(EngineRPM, TargetRPM, rate * dt);
    }

    if (EngineRPM >= Engine.CutOffRPM) {
        PlayBackfireWithProbability();
        InCutOff = true;
        CutOffTimer = Engine.CutOffTime;
    }

    if (Engine.EnableTurbo) {
        // The pressure is both the target and the spool-up rate, so turbo builds slowly at low
        // rpm: at half the cut-off rpm it aims for 0.5 at half of TurboIncreaseSpeed. Shifting, or
        // a throttle below 0.2, lets it fall at its own speed.
        const float pressure = engine::math::Clamp01(EngineRPM / Engine.CutOffRPM);
        const float target = InChangeGear() || CurrentAcceleration < 0.2f ? 0.f : pressure;
        const float rate = target > CurrentTurbo ? pressure * Engine.TurboIncreaseSpeed : Engine.TurboDecreaseSpeed;
        CurrentTurbo = engine::math::Lerp(CurrentTurbo, target, rate * dt);
    }

    InBoost = Engine.EnableBoost && control != nullptr && control->Boost() && BoostAmount > 0.f && !BlockControl;
    // The store is in seconds and drains while boost is held, whether or not the throttle is
    // pressed.
    if (InBoost) BoostAmount = std::max(0.f, BoostAmount - dt);
}

// Off the throttle in gear, the engine drags the drive wheels back. The drag follows the rpm
// each wheel would turn the engine at, so it fades to nothing as the wheel slows towards idle
// and never turns a wheel backwards; in neutral, while shifting or with the engine off the
// wheels roll free.
void CarController::ApplyEngineBrake() {
    const float ratio = GearRatio(_CurrentGear);
    // The MaxRPM test keeps the division by the rpm range below from being one by zero.
    const bool engaged = EngineIsOn && !IsZero(ratio) && ChangeGearTimer <= 0.f && Engine.EngineBrakeTorque > 0.f &&
                         Engine.MaxRPM > Engine.MinRPM && !DriveWheels.empty();
    // Lower gears drag harder, as the ratio multiplies the torque: 50 with a ratio of 12 over two
    // wheels is 300 each.
    const float perWheel = engaged ? Engine.EngineBrakeTorque * std::abs(ratio) / static_cast<float>(DriveWheels.size()) : 0.f;
    for (const auto& wheel : DriveWheels) {
        if (!wheel) continue;
        float torque = 0.f;
        // Only while the wheel turns the way the gear drives it.
        if (engaged && wheel->RPM() * ratio > 0.f) {
            const float rpm = std::abs(wheel->RPM() * ratio);
            // A wheel at 250 rpm with a ratio of 12 would turn the engine at 3000. Between 1000
            // and 6000 that is a share of 0.4, so 300 becomes 120, set against the gear's
            // direction.
            const float share = engine::math::Clamp01((rpm - Engine.MinRPM) / (Engine.MaxRPM - Engine.MinRPM));
            torque = -std::copysign(perWheel * share, ratio);
        }
        // Written even when zero, so it replaces the torque set under throttle.
        wheel->SetMotorTorque(torque, false);
    }
}

void CarController::FixedUpdateTransmition() {
    const float dt = engine::Time::DeltaTime();
    if (!Gearbox.HasRGear && _CurrentGear < 0) {
        for (const auto& wheel : DriveWheels) {
            if (wheel) wheel->SetMotorTorque(0.f, false);
        }
    } else if (IsZero(CurrentAcceleration)) {
        ApplyEngineBrake();
    } else {
        const float ratio = GearRatio(_CurrentGear);
        const float torque =
            ChangeGearTimer > 0.f ? 0.f : CurrentAcceleration * CurrentMotorTorque() * MaxMotorTorque * ratio;
        // A wheel spinning beyond what the engine can drive in this gear is held back.
        const float engineWheelRpm = IsZero(ratio) ? 0.f : EngineRPM / ratio;
        // A tolerance of 400 engine rpm, converted to wheel rpm in this gear.
        const float margin = IsZero(ratio) ? 0.f : std::abs(400.f / ratio);
        for (const auto& wheel : DriveWheels) {
            if (!wheel) continue;
            float wheelTorque = torque;
            const float rpm = wheel->RPM();
            // A wheel rolling against the gear keeps the full torque, which is what brings it
            // round.
            if (engineWheelRpm != 0.f && (rpm == 0.f || (rpm > 0.f) == (engineWheelRpm > 0.f))) {
                const float k = std::abs(rpm) / (margin + std::abs(engineWheelRpm));
                // At 6000 rpm and a ratio of 12 the engine matches 500 wheel rpm, with a margin of
                // 33. A wheel at 600 gives k of about 1.125, so the torque turns into a light pull
                // the other way, an eighth of its size.
                if (k >= 1.f) wheelTorque *= 1.f - k;
            }
            wheel->SetMotorTorque(wheelTorque, false);
        }
    }

    // Counted down after the torque was set, so the step in which the shift ends still has no
    // drive, though the automatic gearbox may already choose again.
    if (ChangeGearTimer > 0.f) ChangeGearTimer -= dt;
    if (ChangeGearTimer > 0.f || !Gearbox.AutomaticGearBox) return;

    bool anySlips = false;
    bool anyGrounded = false;
    float rpmSum = 0.f;
    for (const auto& wheel : DriveWheels) {
        if (!wheel) continue;
        // One spinning drive wheel is enough to hold back an upshift, since its rpm says little
        // about the car's speed.
        anySlips = anySlips || wheel->ForwardSlipNormalized > 0.9f;
        anyGrounded = anyGrounded || wheel->IsGrounded();
        rpmSum += wheel->RPM();
    }

    // Only while the wheels turn the way the gear drives: an engine revving freely against
    // wheels that still roll backwards would otherwise shift straight through every gear.
    const bool tiedToWheels = rpmSum * static_cast<float>(_CurrentGear) > 0.f || _CurrentGear == 0;
    if (!anySlips && anyGrounded && tiedToWheels && EngineRPM > Engine.RPMToNextGear && _CurrentGear >= 0 &&
        _CurrentGear < ForwardGearCount()) {
        NextGear();
    } else if (_CurrentGear >= 1 && (_CurrentGear != 1 || EngineRPM + 10.f <= MinRPM())) {
        const float ratio = GearRatio(_CurrentGear);
        // The rpm the engine would reach one gear lower: 2500 at ratio 8 becomes 3750 at ratio 12.
        // With RPMToNextGear 5500 and a difference of 1000 it shifts down, as 5500 > 4750. The
        // difference keeps the lower gear from calling for an upshift straight away.
        const float predicted = IsZero(ratio) ? 0.f : EngineRPM / ratio * GearRatio(_CurrentGear - 1);
        if (Engine.RPMToNextGear > predicted + Engine.RPMToPrevGearDiff) PrevGear();
    }

    if (_CurrentGear == 0) {
        // The brake is tested first, so both pedals together choose reverse. These changes bypass
        // NextGear and PrevGear, so no shift time cuts the drive.
        if (CurrentBrake > 0.f) {
            SetCurrentGear(-1);
            return;
        }
        if (CurrentAcceleration > 0.f) {
            SetCurrentGear(1);
            return;
        }
    }

    // Neutral is the way between forward and reverse. Braking in first below 1 m/s lands here, the
    // next step's held brake selects reverse, and the step after that FixedUpdateEngine reads the
    // brake pedal as throttle.
    if (IsZero(CurrentAcceleration) && ((_CurrentGear < 0 && rpmSum >= 0.f) || CurrentSpeed < 1.f)) SetCurrentGear(0);
}

void CarController::FixedUpdateBrakeLogic() {
    // Cleared ahead of the early returns, so it stays true only when ApplyAbs limits a wheel in
    // this step.
    ABSIsActive = false;
    if (InHandBrake()) {
        for (const auto& wheel : Wheels) {
            if (wheel) wheel->SetHandBrake(true);
        }
        return;
    }
    if (CurrentAcceleration > 0.f && CurrentBrake > 0.f && CurrentSpeed < 5.f) {
        // Both pedals at a standstill: hold the free wheels and let the driven ones spin.
        for (const auto& wheel : Wheels) {
            if (wheel) wheel->SetBrakeTorque(wheel->DriveWheel ? 0.f : CurrentBrake);
        }
        return;
    }
    if (Steer.ABS > 0.f && CurrentBrake > 0.f && CurrentSpeed >= AbsMinSpeed) {
        ApplyAbs();
        return;
    }
    for (const auto& wheel : Wheels) {
        if (wheel) wheel->SetBrakeTorque(CurrentBrake);
    }
}

// ABS holds each wheel's slip near a target rather than releasing the brake at a threshold
// and re-applying it: releasing and ramping back lost a third of the stopping power, so a car
// with ABS stopped 25 % beyond its tyres' limit. Each wheel's brake torque is the torque its
// tyre passes to the road at the target slip under its present load (so the wheel turns at
// that slip as the car decelerates), corrected in proportion to how far the last step's slip
// was off the target. The target sits just below the tyre's peak at strength 1, where the
// hold is stable, and moves out to 2.8 peaks as the strength falls to 0, as the release
// threshold did.
void CarController::ApplyAbs() {
    const float strength = std::min(Steer.ABS, 1.f);
    // Strength 1 gives 0.9 and strength 0.5 gives 1.85, in multiples of the tyre's peak slip.
    const float target = AbsPeakShare + (2.8f - AbsPeakShare) * (1.f - strength); // normalised slip
    for (const auto& wheel : Wheels) {
        if (!wheel) continue;
        const engine::WheelCollider* collider = wheel->WheelCollider;
        // Wheels in the air, or without a collider or brake torque, get the plain pedal value. The
        // last test also protects the division by MaxBrakeTorque below.
        if (!wheel->IsGrounded() || collider == nullptr || !(wheel->MaxBrakeTorque > 0.f)) {
            wheel->SetBrakeTorque(CurrentBrake);
            continue;
        }
        const engine::WheelFrictionCurve& curve = collider->ForwardFriction();
        // Friction at the target slip times the load gives the road force; the radius turns it
        // into a torque about the axle.
        const float held = curve.Evaluate(target * curve.ExtremumSlip) * curve.Stiffness * wheel->Hit.Force *
                           collider->Radius();
        const float slip = std::abs(wheel->Hit.ForwardSlip) / curve.ExtremumSlip;
        // At a target of 0.9, a slip of 1.8 halves the torque, a slip of 2.7 or more releases the
        // brake, and no slip allows 1.5 times the held torque.
        const float torque = held * std::max(0.f, 1.f + AbsGain * (target - slip) / target);
        const float requested = wheel->MaxBrakeTorque * CurrentBrake;
        if (torque < requested) ABSIsActive = true;
        // The driver's request is the upper bound, so ABS can only reduce braking. The torque is
        // turned back into a share of the wheel's maximum, the same scale as CurrentBrake.
        wheel->SetBrakeTorque(std::min(torque, requested) / wheel->MaxBrakeTorque);
    }
}

void CarController::FixedUpdateSteering() {
    if (RB == nullptr) return;
    const float dt = engine::Time::DeltaTime();
    const float va = VelocityAngle;
    const float pva = PrevVelocityAngle;
    const float speed = CurrentSpeed;
    const float maxAngle = Steer.MaxSteerAngle;
    const float horizontal = HorizontalControl();

    const bool help = std::abs(va) > 0.001f && std::abs(va) < Steer.MaxVelocityAngleForHelp &&
                      speed > Steer.MinSpeedForHelp && _CurrentGear > 0;
    const engine::Vector3 angular = RB->AngularVelocity();

    float counterSteer = 0.f;
    if (help) {
        bool steeringWheelGrounded = false;
        for (const auto& wheel : SteeringWheels) steeringWheelGrounded = steeringWheelGrounded || (wheel && wheel->IsGrounded());
        if (steeringWheelGrounded) HelpAngularVelocity();
        // Steers by part of the slide angle: a slide of 20 degrees at an intensity of 0.5 gives 10
        // degrees.
        counterSteer = engine::math::Clamp(va * Steer.HelpDriftIntensity, -maxAngle, maxAngle);
    } else if (speed < Steer.MinSpeedForHelp && CurrentAcceleration > 0.f && CurrentBrake > 0.f) {
        // Both pedals at a standstill: the car pivots on the spot the way it is steered.
        const float yaw =
            angular.y + dt * Steer.HandBrakeAngularHelpCurve.Evaluate(std::abs(angular.y)) * horizontal * 5.f;
        RB->SetAngularVelocity(engine::Vector3(angular.x, yaw, angular.z));
    }

    // Near standstill, or when moving sideways or backwards, the velocity angle is left out: no
    // feed-forward and no speed-based limit.
    const bool tracking = speed >= 1.f && std::abs(va) < 90.f;
    const float feedForward = tracking ? (va - pva) * (maxAngle / 90.f) : 0.f;
    const float limit = Steer.EnableSteerLimit && tracking ? Steer.SteerLimitCurve.Evaluate(speed) : 1.f;
    // The speed limit scales only the driver's part. With 40 degrees at most, a limit of 0.5 and
    // full input, 20 degrees come from the driver and the counter-steer is added whole.
    const float target = engine::math::Clamp(counterSteer + limit * horizontal * maxAngle, -maxAngle, maxAngle);

    // Judges the last step's movement, so PrevSteerAngle may only be overwritten after this.
    const bool movingTowardsDrift = (CurrentSteerAngle < PrevSteerAngle && CurrentSteerAngle > va) ||
                                    (CurrentSteerAngle > PrevSteerAngle && CurrentSteerAngle < va);
    const engine::AnimationCurve& rateCurve =
        !help || movingTowardsDrift ? Steer.SteerChangeSpeedToVelocity : Steer.SteerChangeSpeedFromVelocity;
    const float rate = rateCurve.Evaluate(std::abs(va - CurrentSteerAngle));

    PrevSteerAngle = CurrentSteerAngle;
    CurrentSteerAngle = engine::math::MoveTowards(CurrentSteerAngle, target, limit * rate * dt);
    // The feed-forward is added after the rate limit, so the wheels follow a change of slide at
    // once: 4 degrees more at a maximum of 45 adds 2. The second clamp is needed because this sum
    // may pass the maximum.
    CurrentSteerAngle = engine::math::Clamp(feedForward + CurrentSteerAngle, -maxAngle, maxAngle);
    for (const auto& wheel : SteeringWheels) {
        if (wheel) wheel->SetSteerAngle(CurrentSteerAngle);
    }
}

// Needs RB to be set, which FixedUpdateSteering has checked before it calls this.
void CarController::HelpAngularVelocity() {
    const float dt = engine::Time::DeltaTime();
    const engine::Vector3 angular = RB->AngularVelocity();
    float yaw = angular.y;
    const float va = VelocityAngle;
    const float horizontal = HorizontalControl();
    const float strength = engine::math::Clamp01(CurrentSpeed / Steer.MaxSpeedForMaxAngularHelp);
    const float step = horizontal * strength * dt;

    float extra = 0.f;
    // Helps only when the steering has the same sign as the slide angle or one of them is 0, and
    // fades in with the slide: half at 30 degrees, full from 60.
    if (horizontal * va >= 0.f && std::abs(va) < 150.f) {
        extra = step * Steer.DriftResistanceCurve.Evaluate(va < 0.f ? yaw : -yaw) * engine::math::Clamp01(std::abs(va) / 60.f);
    }
    if (InHandBrake()) extra += step * Steer.HandBrakeAngularHelpCurve.Evaluate(-std::abs(yaw));
    if (Steer.DriftLimitAngle > 0.f && yaw * -va > 0.f && !Wheels.empty()) {
        int grounded = 0;
        for (const auto& wheel : Wheels) grounded += wheel && wheel->IsGrounded() ? 1 : 0;
        // With a limit of 60 degrees, a slide up to 30 keeps the whole yaw, 45 keeps half and 60
        // none.
        const float keep = engine::math::Clamp01(
            engine::math::InverseLerp(Steer.DriftLimitAngle, Steer.DriftLimitAngle * 0.5f, std::abs(va)));
        const float share = static_cast<float>(grounded) / static_cast<float>(Wheels.size());
        // Wheels in the air weaken the damping. With all grounded and a step of 0.02 s the yaw
        // goes a fifth of the way: from 1 towards 0.5 gives 0.9.
        yaw = engine::math::Lerp(yaw, yaw * keep, share * 10.f * dt);
    }
    // The steering's share is added after the damping, so the drift limit doesn't weaken it; pitch
    // and roll rates pass through unchanged.
    RB->SetAngularVelocity(engine::Vector3(angular.x, yaw + extra, angular.z));
}

void CarController::UpdateSteerWheel() {
    if (!SteerWheel || Steer.MaxSteerAngle == 0.f) return;
    const float turn = CurrentSteerAngle / Steer.MaxSteerAngle * SteerWheelMaxAngle;
    // Built anew from the stored tilt each step, so no error adds up. The turn is the right-hand
    // factor, so it happens about the wheel's own axis before the tilt is applied.
    SteerWheel->SetLocalRotation(engine::math::AngleAxis(SteerWheelStartXAngle, engine::Vector3(1, 0, 0)) *
                                 engine::math::AngleAxis(turn, engine::Vector3(0, 0, -1)));
}

} // namespace game
