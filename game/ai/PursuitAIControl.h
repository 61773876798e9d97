#pragma once
// The chasing driver: no path, a target body. It waits with the hand brake on until it sees
// the target (nearer than VisibilityAreaIgnoreObstacle through anything, or farther along a
// clear sight ray while the target is ahead), then chases it for the rest of its life,
// aiming at where the target will be (its position plus its velocity times the look-ahead
// values, read as seconds of the target's travel).
//
// ChasePlayer (a designer field of this game) gives a driver without TargetRB the player's
// car as its target, which a prefab instance in a scene cannot name by reference. Without
// either the driver logs one error line and disables itself.
#include "engine/core/Ref.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "game/ai/BaseAIControl.h"
#include "game/ai/PursuitAIConfig.h"

namespace game {

class PursuitAIControl : public BaseAIControl {
public:
    engine::Ref<engine::Rigidbody> TargetRB; // the body to chase (required, unless ChasePlayer finds one)
    bool ChasePlayer = false;                // without TargetRB: chase the player's car of the scene
    // The pursuit settings in use: the asset's when it is a PursuitAIConfigAsset, else defaults.
    const game::PursuitAIConfig* PursuitAIConfig = nullptr;
    engine::Vector3 TargetPoint{0.f};          // predicted points of the target
    engine::Vector3 TurnPredictionPoint{0.f};
    float VisibilityAreaIgnoreObstacleSqr = 0; // m^2
    float LastHitTime = 0;                     // game time of the last sight cast
    float StartHitPointDistance = 0;           // m from the car's centre where the sight ray starts
    engine::RaycastHit Hit{};                  // the last sight cast; no collider: no hit
    bool InPursuit = false;                    // the target has been seen

    engine::LayerMask ObstacleHitMask() const { return PursuitAIConfig->ObstacleHitMask; }
    float HitPointHeight() const { return PursuitAIConfig->HitPointHeight; }
    float VisibilityArea() const { return PursuitAIConfig->VisibilityArea; }
    float VisibilityAreaIgnoreObstacle() const { return PursuitAIConfig->VisibilityAreaIgnoreObstacle; }
    float HitDellayTime() const { return PursuitAIConfig->HitDellayTime; }

    void OnStart() override;
    void OnFixedUpdate() override;
    void ForwardMove();
    // Looks for the target until it is seen (at most one sight ray every HitDellayTime).
    void UpdateHit();

    template <class B>
    static void Reflect(B& type) {
        BaseAIControl::Reflect(type);
        type.Field("TargetRB", &PursuitAIControl::TargetRB);
        type.Field("ChasePlayer", &PursuitAIControl::ChasePlayer);
    }

private:
    game::PursuitAIConfig _Defaults;
};

} // namespace game
