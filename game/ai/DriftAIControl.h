#pragma once
// The drifting driver. It follows its path like the race driver but aims at the midpoint of
// two look-ahead points, and when a bend is sharper than its look angle while the car is not
// yet sliding (drift angle below SlideAngle) it pulls the hand brake instead of braking, so
// the car swings into the bend; once sliding, or on gentler bends, it brakes with the pedal.
// One ray ahead, along the mean of heading and travel, finds a vehicle to slow down for.
#include "engine/core/Ref.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "game/ai/DriftAIConfig.h"
#include "game/ai/PositioningAIControl.h"
#include "game/ai/RoutePoint.h"

namespace game {

class DriftAIControl : public PositioningAIControl {
public:
    // Drift angle (degrees) from which the car counts as sliding and the pedal brakes again.
    static constexpr float SlideAngle = 15.f;

    // The drift settings in use: the asset's when it is a DriftAIConfigAsset, else defaults.
    const game::DriftAIConfig* DriftAIConfig = nullptr;

    const engine::Vector3& TargetPointResult() const { return _TargetPointResult; }
    const RoutePoint& TargetPoint() const { return _TargetPoint; }
    const RoutePoint& TurnPredictionPoint() const { return _TurnPredictionPoint; }
    engine::Ref<engine::Rigidbody> AheadRB; // body hit by the last obstacle cast
    float DistanceToAheadRB = 0;            // m to that hit
    engine::RaycastHit MainHit{};           // the last obstacle cast; no collider: no hit
    float LastMainHitTime = 0;              // game time of the last cast
    float StartPointDistance = 0;           // m ahead of the car's centre where the ray starts

    float ObstacleHitDistance() const { return DriftAIConfig->ObstacleHitDistance; }
    float HitPointHeight() const { return DriftAIConfig->HitPointHeight; }
    float HitDellayTime() const { return DriftAIConfig->HitDellayTime; }

    void OnStart() override;
    void OnFixedUpdate() override;
    void ForwardMove();
    // StartPointDistance from the vehicle's bounds.
    void StartHits();
    // The obstacle ray, at most every HitDellayTime.
    void UpdateMainHit();

private:
    engine::Vector3 _TargetPointResult{0.f};
    RoutePoint _TargetPoint;
    RoutePoint _TurnPredictionPoint;
    game::DriftAIConfig _Defaults;
};

} // namespace game
