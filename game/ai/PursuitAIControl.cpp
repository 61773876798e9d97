/*
 * Chases one rigid body. Until InPursuit is set the car stands on its hand brake while UpdateHit
 * looks for the target, by distance first and beyond that with a timed ray. Once the target is
 * seen, ForwardMove steers for a point ahead of it on its present course. UpdateHit does not clear
 * the flag, so losing sight of the target does not end the chase.
 */
#include "game/ai/PursuitAIControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/ai/PursuitAIConfigAsset.h"
#include "game/ai/RaceTracker.h"
#include "game/core/CarController.h"
#include "game/game/GameController.h"

namespace game {

void PursuitAIControl::OnStart() {
    BaseAIControl::OnStart();
    const auto* pursuit = dynamic_cast<const PursuitAIConfigAsset*>(AIConfigAsset.Get());
    PursuitAIConfig = pursuit != nullptr ? &pursuit->PursuitAIConfig : &_Defaults;
    // Kept squared so that UpdateHit can compare distances each step without a square root.
    VisibilityAreaIgnoreObstacleSqr = VisibilityAreaIgnoreObstacle() * VisibilityAreaIgnoreObstacle();
    if (const CarController* car = Car()) {
        const engine::Vector3 s = car->Bounds.Size();
        StartHitPointDistance = std::max({s.x, s.y, s.z}) / 2.f + 0.1f;
    }
    if (BaseAIConfig == nullptr) return;
    // The game controller has chosen the player's car by now: it is a scene singleton, and
    // those start first.
    if (!TargetRB && ChasePlayer) {
        const GameController* game = GameController::Instance();
        if (const CarController* player = game ? game->PlayerCar1() : nullptr) TargetRB = player->RB;
    }
    if (!TargetRB) {
        engine::Log::Error("[PursuitAIControl] " + GetObject().Name + ": no TargetRB to chase");
        SetEnabled(false);
        return;
    }
    RaceTracker::Register(*this);
}

void PursuitAIControl::OnFixedUpdate() {
    if (BaseAIConfig == nullptr || Car() == nullptr) return;
    if (Reverse) {
        ReverseMove();
        return;
    }
    // The look comes after the move, so a target found in this step is first chased in the next.
    ForwardMove();
    UpdateHit();
}

void PursuitAIControl::ForwardMove() {
    const engine::Rigidbody* target = TargetRB.Get();
    if (!InPursuit || target == nullptr) {
        SetHorizontal(0.f);
        SetVertical(0.f);
        SetHandBrake(true);
        return;
    }
    SetHandBrake(false);
    const CarController& car = *Car();
    const engine::Vector3 position = target->Position();
    const engine::Vector3 velocity = target->Velocity();
    // The settings act as seconds of the target's travel: with the defaults, 5 + 0.5 = 5.5 s puts
    // the point 55 m ahead of a target doing 10 m/s. A standing target is aimed at directly.
    TargetPoint = position + velocity * OffsetToTargetPoint() + velocity * SpeedFactorToTargetPoint();
    TurnPredictionPoint = position + velocity * OffsetTurnPrediction() + velocity * SpeedFactorToTurnPrediction();

    float u = TargetSpeed(SignedAngleTo(TurnPredictionPoint), MaxSpeed());
    // TargetSpeed rises again for angles beyond the look angle, so without this line the car could
    // speed up with its aim point behind it.
    if (GetTransform().InverseTransformPoint(TargetPoint).z < 0.f) u = MinSpeed();
    SetVertical(SpeedRatio(u, car.CurrentSpeed));

    const float b = SignedAngleTo(TargetPoint);
    // With the default multiplier 2 and a MaxSteerAngle of 30, 6 degrees off gives 0.4 and 15 or
    // more gives full lock.
    SetHorizontal(std::clamp(b / car.Steer.MaxSteerAngle * SetSteerAngleMultiplayer(), -1.f, 1.f));

    CheckStuck(ReverseForm::NegateVertical);
}

void PursuitAIControl::UpdateHit() {
    if (InPursuit) return;
    const engine::Rigidbody* target = TargetRB.Get();
    if (target == nullptr) return;
    const engine::Transform& transform = GetTransform();
    const engine::Vector3 toTarget = target->Position() - transform.Position();
    const float squared = glm::dot(toTarget, toTarget);
    // Tested ahead of the cast timer and without regard to facing, so a target this near is
    // noticed at once, even behind the car.
    if (squared <= VisibilityAreaIgnoreObstacleSqr) {
        InPursuit = true;
        return;
    }
    const float now = static_cast<float>(engine::Time::GameTime());
    if (now - LastHitTime < HitDellayTime()) return;
    LastHitTime = now;
    const float distance = std::sqrt(squared);
    const engine::Vector3 d = distance < 1e-5f ? engine::Vector3(0.f) : toTarget / distance;
    const engine::Vector3 origin = transform.Position() + d * StartHitPointDistance + engine::Vector3(0.f, HitPointHeight(), 0.f);
    Hit = engine::PhysicsWorld::Of(GetObject().GetScene())
              .Raycast(origin, d, VisibilityArea(), ObstacleHitMask())
              .value_or(engine::RaycastHit{});
    // The target must lie in the half space ahead of the car, and the hit must be on its own body.
    // Its collider therefore has to be on a layer in ObstacleHitMask, or the ray cannot find it.
    InPursuit = glm::dot(d, transform.Forward()) > 0.f && Hit.Collider != nullptr && Hit.Rigidbody == target;
}

} // namespace game
