#pragma once
// The racing driver. It follows its path (PositioningAIControl), steers at a target point
// ahead on it, slows before bends by the angle to a turn-prediction point further ahead and
// by the path's speed limits, keeps its distance to a vehicle ahead, and moves sideways
// within the path's overtake zones to pass vehicles that block it. Three forward rays
// (front left, front right, front centre) find vehicles ahead every MainHitDellayTime; two
// rear side rays tell every AdditionalHitDellayTime whether it is safe to move back to the
// line. The rays see only the AI-detection layer, so they see vehicles and nothing else. At
// the end of an open path it stops with the hand brake on.
#include <array>

#include "engine/core/Ref.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "game/ai/PositioningAIControl.h"
#include "game/ai/RaceAIConfig.h"
#include "game/ai/RoutePoint.h"

namespace game {

class RaceAIControl : public PositioningAIControl {
public:
    // The race settings in use: the asset's when it is a RaceAIConfigAsset, else defaults.
    const game::RaceAIConfig* RaceAIConfig = nullptr;
    float TargetDist = 0; // public value; the driving does not use it

    const RoutePoint& TargetPoint() const { return _TargetPoint; }
    const RoutePoint& TurnPredictionPoint() const { return _TurnPredictionPoint; }
    float CurrentHorizontalOffset() const { return _CurrentHorizontalOffset; }
    void SetCurrentHorizontalOffset(float offset) { _CurrentHorizontalOffset = offset; }

    engine::Vector3 HorizontalOffset{0.f};     // the offset as a world vector
    engine::Ref<engine::Rigidbody> AheadRB;    // body of the nearest forward hit, if it has one
    float DistanceToAheadCollider = 0;         // m to the nearest forward hit
    std::array<engine::RaycastHit, 3> MainHits{};       // 0 front left, 1 front right, 2 front centre; no collider: no hit
    std::array<engine::RaycastHit, 2> AdditionalHits{}; // 0 left, 1 right
    std::array<engine::Vector3, 3> MainHitPoints{};     // ray origins in the car's frame
    std::array<engine::Vector3, 2> AdditionalHitPoints{};
    float LastMainHitsTime = 0;       // game time of the last casts
    float LastAdditionalHitsTime = 0;

    // ---- the race settings' values
    float Aggressiveness() const { return RaceAIConfig->Aggressiveness; }
    float ObstacleHitDistance() const { return RaceAIConfig->ObstacleHitDistance; }
    float HitPointHeight() const { return RaceAIConfig->HitPointHeight; }
    float ChangeHorizontalOffsetSpeed() const { return RaceAIConfig->ChangeHorizontalOffsetSpeed; }
    float OffsetForMainHitPoints() const { return RaceAIConfig->OffsetForMainHitPoints; }
    float OffsetForMainHitDirections() const { return RaceAIConfig->OffsetForMainHitDirections; }
    float OffsetForAdditionalHitPoints() const { return RaceAIConfig->OffsetForAdditionalHitPoints; }
    float MainHitDellayTime() const { return RaceAIConfig->MainHitDellayTime; }
    float AdditionalHitDellayTime() const { return RaceAIConfig->AdditionalHitDellayTime; }

    void OnStart() override;
    void OnFixedUpdate() override;
    // Look-ahead, target speed, throttle and brake, sideways offset, steering, stuck test.
    void ForwardMove();
    // The ray origins in the car's frame, from the vehicle's bounds.
    void StartHits();
    // The forward rays, at most every MainHitDellayTime; returns at once otherwise.
    void UpdateMainHits();
    // The rear side rays, at most every AdditionalHitDellayTime.
    void UpdateAdditionalHits();

private:
    // The sideways offset the rays ask for, from the current one.
    float WantedOffset() const;

    RoutePoint _TargetPoint;
    RoutePoint _TurnPredictionPoint;
    float _CurrentHorizontalOffset = 0;
    game::RaceAIConfig _Defaults; // used when the asset is not a race asset
};

} // namespace game
