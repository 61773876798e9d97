/*
 * Follows a path and throws the car into sharp bends with the hand brake. Each physics step
 * BeginStep moves the progress on and says whether a forward step is due; ForwardMove then sets
 * the inputs and UpdateMainHit looks for a vehicle ahead. The cast comes last, so what it finds
 * slows the car from the next step on.
 */
#include "game/ai/DriftAIControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/ai/DriftAIConfigAsset.h"
#include "game/core/CarController.h"

namespace game {

void DriftAIControl::OnStart() {
    PositioningAIControl::OnStart();
    const auto* drift = dynamic_cast<const DriftAIConfigAsset*>(AIConfigAsset.Get());
    DriftAIConfig = drift != nullptr ? &drift->DriftAIConfig : &_Defaults;
    StartHits();
}

void DriftAIControl::StartHits() {
    const CarController* car = Car();
    // OnStart gets here even when the base start has disabled the driver, so the car may be
    // absent.
    if (car == nullptr) return;
    const engine::Vector3 s = car->Bounds.Size();
    StartPointDistance = std::max({s.x, s.y, s.z}) / 2.f + 0.5f;
}

void DriftAIControl::OnFixedUpdate() {
    if (!BeginStep()) return;
    ForwardMove();
    UpdateMainHit();
}

void DriftAIControl::ForwardMove() {
    const CarController& car = *Car();
    const float v = car.CurrentSpeed;
    LookAhead(_TargetPoint, _TurnPredictionPoint);
    _TargetPointResult = (_TargetPoint.Position + _TurnPredictionPoint.Position) * 0.5f;

    const float a = SignedAngleTo(_TargetPointResult);
    float u = TargetSpeed(a, MaxSpeed());
    if (const engine::Rigidbody* ahead = AheadRB.Get()) {
        const float w = glm::length(ahead->Velocity());
        const float t = std::clamp(DistanceToAheadRB / ObstacleHitDistance(), 0.f, 1.f);
        // Blends from the other vehicle's speed at distance 0 to the car's own target at full ray
        // length: own 40, other 20, 7.5 m of 15 gives 30. The min keeps a faster vehicle from
        // raising the target.
        u = std::min(u, w + (u - w) * t);
    }

    // The ratio before clamping decides the hand brake: wanting to lose more than a tenth of
    // the speed in a sharp bend pulls it.
    const float target = std::min(u, SpeedLimit);
    // At 20 m/s a target of 17 gives -0.15, enough to pull the hand brake in a sharp bend; 19
    // gives -0.05, which is not.
    float r = v > 1e-3f ? target / v - 1.f : SpeedRatio(target, v);
    // Sliding either way counts: the drift angle's sign is the side the car slides to.
    if (std::abs(a) > LookAngleSppedFactor() && std::abs(car.VelocityAngle) < SlideAngle) {
        SetHandBrake(r < -0.1f);
        // Drops the negative part, so the brake pedal stays at 0 while the hand brake does the
        // slowing.
        r = std::clamp(r, 0.f, 1.f);
    } else {
        r = std::clamp(r, -1.f, 1.f);
        SetHandBrake(false);
    }
    SetAcceleration(std::max(r, 0.f));
    SetBrakeReverse(std::max(-r, 0.f));
    SetHorizontal(std::clamp(a / car.Steer.MaxSteerAngle * SetSteerAngleMultiplayer(), -1.f, 1.f));

    CheckStuck(ReverseForm::FullReverse);
}

void DriftAIControl::UpdateMainHit() {
    const float now = static_cast<float>(engine::Time::GameTime());
    if (now - LastMainHitTime < HitDellayTime()) return;
    // Cleared only when a new cast is due: between casts the last result holds, and a miss leaves
    // no vehicle to slow for.
    AheadRB.Reset();
    DistanceToAheadRB = std::numeric_limits<float>::max();
    LastMainHitTime = now;

    const engine::Transform& transform = GetTransform();
    const CarController& car = *Car();
    engine::Vector3 velocity = car.RB != nullptr ? car.RB->Velocity() : engine::Vector3(0.f);
    const float speed = glm::length(velocity);
    // Below this speed there is no direction of travel to normalize, and dividing by 0 would give
    // NaN.
    velocity = speed > 1e-5f ? velocity / speed : engine::Vector3(0.f);
    const engine::Vector3 d = (transform.Forward() + velocity) * 0.5f;
    const engine::Vector3 origin = transform.TransformPoint(engine::Vector3(0.f, HitPointHeight(), 0.f)) + d * StartPointDistance;
    MainHit = engine::PhysicsWorld::Of(GetObject().GetScene())
                  .Raycast(origin, d, ObstacleHitDistance(), AiDetectionMask())
                  .value_or(engine::RaycastHit{});
    if (MainHit.Collider != nullptr) {
        DistanceToAheadRB = MainHit.Distance;
        AheadRB = MainHit.Rigidbody;
    }
}

} // namespace game
