/*
 * Turns the driver's place on its path and the results of five rays into throttle, brake and
 * steering, once per physics step. A step drives first and casts afterwards, so speed and steering
 * work with hits from an earlier step. Those hits, the nearest distance and the body ahead are the
 * state that casting and driving share. The sideways offset is carried from step to step and
 * slides towards the side the rays ask for. OnStart has to run first, because it picks the
 * settings and places the ray origins that every step reads.
 */
#include "game/ai/RaceAIControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/ai/RaceAIConfigAsset.h"
#include "game/core/CarController.h"

namespace game {

namespace {
bool IsHit(const engine::RaycastHit& hit) { return hit.Collider != nullptr; }
} // namespace

void RaceAIControl::OnStart() {
    PositioningAIControl::OnStart();
    const auto* race = dynamic_cast<const RaceAIConfigAsset*>(AIConfigAsset.Get());
    // The cast gives null for another kind of asset, and then the defaults apply. This must come
    // before StartHits, which reads its distances through this pointer.
    RaceAIConfig = race != nullptr ? &race->RaceAIConfig : &_Defaults;
    StartHits();
}

void RaceAIControl::StartHits() {
    const CarController* car = Car();
    if (car == nullptr) return;
    const engine::Vector3 c = car->Bounds.Center();
    const engine::Vector3 s = car->Bounds.Size();
    const float h = HitPointHeight();
    // With a 2 m wide, 4 m long car and an offset of 0.7 the side rays start at x = -1.7 and 1.7,
    // z = 2. The centre ray starts 1 m further forward.
    MainHitPoints[0] = engine::Vector3(-(OffsetForMainHitPoints() + s.x / 2.f), h, s.z / 2.f);
    MainHitPoints[1] = engine::Vector3(OffsetForMainHitPoints() + s.x / 2.f, h, s.z / 2.f);
    MainHitPoints[2] = engine::Vector3(c.x, h, s.z / 2.f + 1.f);
    AdditionalHitPoints[0] = engine::Vector3(-(s.x / 2.f + OffsetForAdditionalHitPoints()), h, -s.z / 2.f);
    AdditionalHitPoints[1] = engine::Vector3(s.x / 2.f + OffsetForAdditionalHitPoints(), h, -s.z / 2.f);
}

void RaceAIControl::OnFixedUpdate() {
    if (!BeginStep()) return;
    ForwardMove();
    UpdateMainHits();
    UpdateAdditionalHits();
}

void RaceAIControl::ForwardMove() {
    const CarController& car = *Car();
    const float v = car.CurrentSpeed;
    LookAhead(_TargetPoint, _TurnPredictionPoint);
    float u = TargetSpeed(SignedAngleTo(_TurnPredictionPoint.Position), SpeedLimit);

    if (const engine::Rigidbody* ahead = AheadRB.Get()) {
        // Full target speed u returns as the gap grows. With u = 30, a vehicle ahead at 10,
        // aggressiveness 0.5, a gap of 9.5 m and a ray length of 15, the inner blend gives 20, t
        // is 0.5 and the result is 25.
        const float w = glm::length(ahead->Velocity());
        const float g = std::clamp(Aggressiveness(), 0.f, 1.f);
        const float t = std::clamp((DistanceToAheadCollider - 2.f) / ObstacleHitDistance(), 0.f, 1.f);
        const float blended = engine::math::LerpUnclamped(engine::math::LerpUnclamped(w, u, g), u, t);
        // The minimum keeps a faster vehicle ahead from raising the target speed.
        u = std::min(u, blended);
    }
    SetVertical(SpeedRatio(std::min(SpeedLimit, u), v));

    const float wanted = WantedOffset();
    // A nearer vehicle makes the car move aside faster: at 3 m of 15 the rate is 0.8, so 2.4 m/s
    // at a base speed of 3. With no body ahead it drifts at a fifth of the base speed.
    const float rate = AheadRB ? 1.f - DistanceToAheadCollider / ObstacleHitDistance() : 0.2f;
    _CurrentHorizontalOffset = engine::math::MoveTowards(
        _CurrentHorizontalOffset, wanted, rate * engine::Time::DeltaTime() * ChangeHorizontalOffsetSpeed());
    _CurrentHorizontalOffset =
        std::clamp(_CurrentHorizontalOffset, -_TargetPoint.OvertakeZoneLeft, _TargetPoint.OvertakeZoneRight);

    // At the end of an open path the direction is zero, so the length test yields no sideways
    // vector instead of dividing by zero.
    engine::Vector3 right = glm::cross(GetTransform().Up(), _TargetPoint.Direction);
    const float rightLength = glm::length(right);
    right = rightLength > 1e-5f ? right / rightLength : engine::Vector3(0.f);
    HorizontalOffset = right * _CurrentHorizontalOffset;

    const float b = SignedAngleTo(_TargetPoint.Position + HorizontalOffset);
    SetHorizontal(std::clamp(b / car.Steer.MaxSteerAngle * SetSteerAngleMultiplayer(), -1.f, 1.f));

    CheckStuck(ReverseForm::NegateVertical);
}

float RaceAIControl::WantedOffset() const {
    const bool left = IsHit(MainHits[0]);
    const bool right = IsHit(MainHits[1]);
    const bool centre = IsHit(MainHits[2]);
    const float toRight = _TargetPoint.OvertakeZoneRight;
    const float toLeft = -_TargetPoint.OvertakeZoneLeft;
    if (left && right) {
        // With both sides blocked the car heads for the side whose hit is farther away.
        if (OffsetToTargetPoint() != 0.f) return MainHits[0].Distance < MainHits[1].Distance ? toRight : toLeft;
        return engine::Random::Global().Coin() ? toRight : toLeft;
    }
    if (left) return toRight;
    if (right) return toLeft;
    if (centre) return _CurrentHorizontalOffset > 0.f ? toRight : toLeft;
    // A car right of the line returns to it once the left side ray is free, and the other way
    // round. Otherwise it holds its offset.
    if (!IsHit(AdditionalHits[0]) && _CurrentHorizontalOffset > 0.f) return 0.f;
    if (!IsHit(AdditionalHits[1]) && _CurrentHorizontalOffset < 0.f) return 0.f;
    return _CurrentHorizontalOffset;
}

void RaceAIControl::UpdateMainHits() {
    const float now = static_cast<float>(engine::Time::GameTime());
    if (now - LastMainHitsTime < MainHitDellayTime()) return;
    // Cleared before casting, so a vehicle that has left the rays does not go on slowing the car.
    AheadRB.Reset();
    DistanceToAheadCollider = std::numeric_limits<float>::max();
    LastMainHitsTime = now;

    const engine::Transform& transform = GetTransform();
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(GetObject().GetScene());
    for (std::size_t i = 0; i < MainHits.size(); ++i) {
        const engine::Vector3& local = MainHitPoints[i];
        const engine::Vector3 origin = transform.TransformPoint(local);
        // The sideways part has the opposite sign of the origin's x, which slants the side rays
        // inward: x = -1.7 with a slant of 0.8 gives 1.36 to the right over 15 forward.
        engine::Vector3 direction(-local.x * OffsetForMainHitDirections(), 0.f, ObstacleHitDistance());
        const float length = glm::length(direction);
        direction = length > 1e-5f ? transform.TransformDirection(direction / length) : engine::Vector3(0.f);
        const float reach = i < 2 ? ObstacleHitDistance() : ObstacleHitDistance() * 0.5f;
        MainHits[i] = world.Raycast(origin, direction, reach, AiDetectionMask()).value_or(engine::RaycastHit{});
    }
    for (const engine::RaycastHit& hit : MainHits) {
        if (!IsHit(hit) || hit.Distance >= DistanceToAheadCollider) continue;
        DistanceToAheadCollider = hit.Distance;
        AheadRB = hit.Rigidbody;
    }
}

void RaceAIControl::UpdateAdditionalHits() {
    const float now = static_cast<float>(engine::Time::GameTime());
    if (now - LastAdditionalHitsTime < AdditionalHitDellayTime()) return;
    LastAdditionalHitsTime = now;
    const engine::Transform& transform = GetTransform();
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(GetObject().GetScene());
    // These rays start at the car's rear, so adding its length makes them end ObstacleHitDistance
    // beyond its front: 15 + 4 = 19 m from z = -2 reaches z = 17.
    const float reach = ObstacleHitDistance() + Car()->Bounds.Size().z;
    for (std::size_t i = 0; i < AdditionalHits.size(); ++i) {
        const engine::Vector3 origin = transform.TransformPoint(AdditionalHitPoints[i]);
        AdditionalHits[i] = world.Raycast(origin, transform.Forward(), reach, AiDetectionMask()).value_or(engine::RaycastHit{});
    }
}

} // namespace game
