/*
 * Adds the bike's help on top of the car simulation by overriding its creation, fixed step, late
 * update and reset. Each fixed step runs the car first, then compares the velocity in the bike's
 * frame with the last step's and stops there on a crash. Otherwise it works out the lean error,
 * gathers air control or shifts the centre of mass, helps with reversing, and sets the roll rate
 * and wheel offsets. The late update poses handlebar and forks from the rest poses recorded at
 * creation.
 */
#include "game/core/BikeController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Wheel.h"

namespace game {

namespace {
const engine::Vector3 Up{0, 1, 0};
} // namespace

// ---------------------------------------------------------------- set-up

void BikeController::OnCreate() {
    CarController::OnCreate();
    // Decided once here; the fixed step and the visuals test this flag and then use both wheels
    // without a null check.
    _HasWheels = FrontWheel() != nullptr && RearWheel() != nullptr;
    if (!_HasWheels) {
        engine::Log::Error("[BikeController] " + GetObject().Name +
                           ": Wheels needs the front wheel and then the rear wheel; it rides without the bike's help");
        return;
    }
    SetUpRearFork();
    if (Handlebar) HandlebarAwakeRotation = Handlebar->LocalRotation();
    if (FrontFork) FrontForkAwakePosition = FrontFork->LocalPosition();
}

void BikeController::SetUpRearFork() {
    if (!RearFork) return;
    if (!RearForkParent) {
        engine::Transform& fork = *RearFork;
        engine::SceneObject& pivot =
            GetObject().GetScene().CreateObject(fork.GetObject().Name + "_Parent", fork.Parent());
        // The pivot takes the fork's position but no rotation, so the wheel's direction measured
        // in its space does not change as the fork itself turns.
        pivot.GetTransform().SetLocalPositionAndRotation(fork.LocalPosition(), engine::math::Identity());
        fork.SetParent(&pivot.GetTransform(), true);
        RearForkParent = &pivot.GetTransform();
    }
    const engine::Vector3 toWheel = RearForkParent->InverseTransformPoint(RearWheel()->GetTransform().Position());
    const engine::Vector3 aim = engine::math::EulerAngles(engine::math::LookRotation(-toWheel, Up));
    // With the wheel straight behind the pivot in side view, aim is pure pitch. Negating it
    // cancels the look rotation AnimateForks computes at rest, so the product there is identity.
    RearForkAwakeLockRotation = engine::math::Euler(engine::Vector3(-aim.x, aim.y, aim.z));
}

void BikeController::ResetVehicle() {
    CarController::ResetVehicle();
    InCrash = false;
    BlockControl = false;
    // Keeps the speed from before the reset from being compared with the speed after it, which
    // could count as a jolt.
    PrevVelocity = engine::Vector3(0.f);
}

// ---------------------------------------------------------------- lean

float BikeController::LeanAngle(const engine::Vector3& groundNormal) const {
    const engine::Transform& transform = GetTransform();
    return engine::math::SignedAngle(groundNormal, transform.Up(), transform.Forward());
}

float BikeController::LeanTarget() const {
    const Wheel* front = FrontWheel();
    const float command = front != nullptr && front->IsGrounded()
                              ? engine::math::Clamp(VelocityAngle / FullLeanVelocityAngle, -1.f, 1.f)
                              : -HorizontalControl();
    // If the curve gives 40 degrees at this speed, a slide angle of 2.5 makes the command 0.5 and
    // the target 20. With the front wheel up, a steering input of 1 gives -40, a lean to the
    // right.
    return Bike.SpeedRollAngle.Evaluate(CurrentSpeed) * command;
}

// Averages the contact normals of the grounded wheels, so lean is measured against the slope under
// the bike. World up stands in when airborne or when the normals cancel out.
engine::Vector3 BikeController::GroundNormal() const {
    if (!VehicleIsGrounded) return Up;
    engine::Vector3 sum(0.f);
    for (const auto& wheel : Wheels) {
        if (wheel && wheel->IsGrounded()) sum += wheel->Hit.Normal;
    }
    return glm::dot(sum, sum) > 0.f ? glm::normalize(sum) : Up;
}

// ---------------------------------------------------------------- physics step

void BikeController::OnFixedUpdate() {
    CarController::OnFixedUpdate();
    if (RB == nullptr || !_HasWheels) return;
    const engine::Vector3 velocity = GetTransform().InverseTransformDirection(RB->Velocity());
    const engine::Vector3 previous = PrevVelocity;
    // Stored before the early returns, so it stays current while crashed or with a dead wheel; a
    // stale value could read as a jolt later.
    PrevVelocity = velocity;
    if (InCrash || FrontWheel()->IsDead() || RearWheel()->IsDead()) return;
    if (DetectCrash(velocity, previous)) return;

    const float lean = LeanAngle(GroundNormal());
    const float target = LeanTarget();
    // Cleared each step so that air control from an earlier step is not added again after landing.
    AdditionalYawAngular = 0.f;
    AdditionalPitchAngular = 0.f;
    if (const ICarControl* control = CarControl.Get()) {
        const float dt = engine::Time::DeltaTime();
        // At the default 2 and a 0.02 s step, full steer adds 0.04 rad/s per step.
        if (!FrontWheel()->IsGrounded()) AdditionalYawAngular = Bike.MaxYawAngularInAir * dt * control->Horizontal();
        if (VehicleIsGrounded) {
            ShiftCenterOfMass();
        } else {
            AdditionalPitchAngular = Bike.MaxPitchAngularInAir * dt * control->Pitch();
        }
    }
    if (CurrentGear() == -1) HelpReverse(velocity);
    ControlRoll(target - lean);
    OffsetWheels(lean);
}

bool BikeController::DetectCrash(const engine::Vector3& velocity, const engine::Vector3& previous) {
    const engine::Vector3 change = previous - velocity;
    // The limit is squared: at the default 100, a change of 8 m/s (64) passes and one of 11 m/s
    // (121) is a crash.
    const bool jolt = glm::dot(change, change) > Bike.MaxSqrGForceForCrash;
    const bool rollingBack = velocity.z < -Bike.MaxReverseSpeedForCrash && VehicleIsGrounded;
    if (!jolt && !rollingBack) return false;
    InCrash = true;
    SafeInvoke(OnCrashAction);
    BlockControl = true;
    // Later steps return before ShiftCenterOfMass while crashed, so a shifted centre has to be put
    // back to rest here.
    if (COM) RB->SetCenterOfMass(COM->LocalPosition());
    return true;
}

void BikeController::ShiftCenterOfMass() {
    const ICarControl* control = CarControl.Get();
    if (!COM) return;
    const engine::Vector3 rest = COM->LocalPosition();
    engine::Vector3 center = rest;
    const float height = (FrontWheel()->GetTransform().Position().y - RearWheel()->GetTransform().Position().y) /
                         Bike.MaxHeightDiffWheelsForChangeCom;
    // Leaning towards the higher wheel is cancelled as the bike tilts that way.
    if (control->Pitch() > 0.f && FrontComPosition) {
        // With the front wheel 0.4 m below the rear and the default limit of 1 m, height is -0.4
        // and the centre goes 40% of the way back to rest. With the front wheel higher, the clamp
        // gives 0 and the shift is full.
        center = engine::math::Lerp(FrontComPosition->LocalPosition(), rest, engine::math::Clamp01(-height));
    } else if (control->Pitch() < 0.f && RearComPosition) {
        center = engine::math::Lerp(RearComPosition->LocalPosition(), rest, engine::math::Clamp01(height));
    }
    if (center != RB->CenterOfMass()) RB->SetCenterOfMass(center);
}

void BikeController::HelpReverse(const engine::Vector3& velocity) {
    Wheel* rear = RearWheel();
    // The rear wheel gets no real drive here; the reverse speed is written straight to the body
    // below.
    rear->SetMotorTorque(rear->RPM() == 0.f ? -0.001f : 0.f, false);
    const ICarControl* control = CarControl.Get();
    const float reverse = control != nullptr && !BlockControl ? control->BrakeReverse() : 0.f;
    // From rest at full input, a 0.02 s step changes the speed by 0.1 m/s, reaching the default -3
    // m/s in 0.6 s. Without input it moves toward 0. A target speed beyond MaxReverseSpeedForCrash
    // would make reversing itself a crash.
    const float forward = engine::math::MoveTowards(velocity.z, reverse * -Bike.TargetReverseSpeed,
                                                    ReverseAcceleration * engine::Time::DeltaTime());
    RB->SetVelocity(GetTransform().TransformDirection(engine::Vector3(velocity.x, velocity.y, forward)));
}

void BikeController::ControlRoll(float leanError) {
    const engine::Transform& transform = GetTransform();
    engine::Vector3 angular = transform.InverseTransformDirection(RB->AngularVelocity());
    angular.x += AdditionalPitchAngular;
    // The roll rate is replaced, not added to: an error of -12 reads the curve at 12 and rolls in
    // the negative direction. A curve above 0 at zero error would keep the bike rolling once on
    // target.
    angular.z = std::copysign(Bike.RollAngualrLimit.Evaluate(std::abs(leanError)), leanError);
    engine::Vector3 world = transform.TransformDirection(angular);
    // Yaw is added after the change to world space, so it turns the bike about the vertical
    // however far it leans.
    world.y += AdditionalYawAngular;
    RB->SetAngularVelocity(world);
}

void BikeController::OffsetWheels(float lean) {
    // A lean of 45 degrees with the default 0.1 gives -0.05 m; beyond 90 degrees the offset stays
    // at its maximum.
    const float x = -Bike.WheelOffsetInMaxRoll * engine::math::Clamp(lean / 90.f, -1.f, 1.f);
    for (Wheel* wheel : {FrontWheel(), RearWheel()}) {
        engine::Transform& transform = wheel->GetTransform();
        const engine::Vector3 local = transform.LocalPosition();
        if (local.x != x) transform.SetLocalPosition(engine::Vector3(x, local.y, local.z));
    }
}

// ---------------------------------------------------------------- visuals

void BikeController::OnLateUpdate() {
    if (!_HasWheels || !VehicleIsVisible()) return;
    // Built from the recorded rest rotation rather than the current one, so steering does not
    // accumulate from frame to frame.
    if (Handlebar) Handlebar->SetLocalRotation(HandlebarAwakeRotation * engine::math::AngleAxis(CurrentSteerAngle, Up));
    AnimateForks();
}

void BikeController::AnimateForks() {
    const Wheel* front = FrontWheel();
    if (FrontFork && !front->IsDead()) {
        // Half of the remaining gap closes each frame, so an eighth is left after three; this
        // smoothing depends on the frame rate.
        FrontFork->SetLocalPosition(
            engine::math::Lerp(FrontFork->LocalPosition(), front->LocalPosition + FrontForkAwakePosition, 0.5f));
    }
    const Wheel* rear = RearWheel();
    if (RearFork && RearForkParent && !rear->IsDead()) {
        // Only y and z are used below, so the sideways shift from OffsetWheels does not twist the
        // swing arm.
        const engine::Vector3 r = RearForkParent->InverseTransformPoint(rear->Position);
        const engine::Quaternion target =
            RearForkAwakeLockRotation * engine::math::LookRotation(engine::Vector3(0, -r.y, -r.z), Up);
        RearFork->SetLocalRotation(engine::math::Slerp(RearFork->LocalRotation(), target, 0.5f));
    }
}

} // namespace game
