#pragma once
// Base of every AI driver: a component on a car's root that makes itself the car's control
// source at start, so the car reads its throttle, brake, steering, hand brake and boost from
// it every physics step exactly as from the player's input. It holds the control outputs,
// the shared configuration asset, the layer the drivers' rays see vehicles on, the boost
// triggers the car is inside, and the stuck recovery every driver runs at the end of its
// forward step: stuck for ReverseWaitTime it reverses for ReverseTime with opposite
// steering; stuck again within BetweenReverseTimeForReset of that it resets the car.
//
// Without a configuration asset the driver logs "AIConfigAsset is Null" and disables
// itself: the car then reads all-zero inputs and stops driving itself.
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/ai/AITrigger.h"
#include "game/ai/BaseAIConfigAsset.h"
#include "game/player/ICarControl.h"

namespace game {

class CarController;

class BaseAIControl : public engine::Component, public ICarControl {
public:
    engine::Ref<BaseAIConfigAsset> AIConfigAsset; // this driver's configuration
    // The configuration in use: the asset's record (shared with every driver of that asset),
    // taken at start; null until then or without an asset.
    const game::BaseAIConfig* BaseAIConfig = nullptr;
    engine::Ref<AITrigger> ActiveTrigger; // the boost trigger the car is inside

    // Stuck recovery state.
    bool Reverse = false;      // reversing now
    float ReverseTimer = 0;    // s
    float PrevSpeed = 0;       // m/s, reference speed of the stuck test (nothing changes it)
    float LastReverseTime = 0; // game time at which the last reverse ended

    // ---- control outputs (ICarControl)
    float Acceleration() const override { return _Acceleration; }
    float BrakeReverse() const override { return _BrakeReverse; }
    float Horizontal() const override { return _Horizontal; }
    float Pitch() const override { return _Pitch; }
    bool HandBrake() const override { return _HandBrake; }
    bool Boost() const override { return _Boost; }
    void SetAcceleration(float value) { _Acceleration = value; }
    void SetBrakeReverse(float value) { _BrakeReverse = value; }
    void SetHorizontal(float value) { _Horizontal = value; }
    void SetPitch(float value) { _Pitch = value; }
    void SetHandBrake(bool value) { _HandBrake = value; }
    void SetBoost(bool value) { _Boost = value; }
    // Setting v stores Acceleration = max(v, 0) and BrakeReverse = max(-v, 0); reading gives
    // their sum (the magnitude of the last v set), not their difference.
    float Vertical() const { return _Acceleration + _BrakeReverse; }
    void SetVertical(float value);

    CarController* Car() const { return _Car.Get(); }
    engine::LayerMask AiDetectionMask() const { return _AiDetectionMask; }

    // ---- the configuration's values (only while BaseAIConfig is set)
    float MaxSpeed() const { return BaseAIConfig->MaxSpeed; }
    float MinSpeed() const { return BaseAIConfig->MinSpeed; }
    float ReverseWaitTime() const { return BaseAIConfig->ReverseWaitTime; }
    float ReverseTime() const { return BaseAIConfig->ReverseTime; }
    float BetweenReverseTimeForReset() const { return BaseAIConfig->BetweenReverseTimeForReset; }
    float OffsetToTargetPoint() const { return BaseAIConfig->OffsetToTargetPoint; }
    float SpeedFactorToTargetPoint() const { return BaseAIConfig->SpeedFactorToTargetPoint; }
    float OffsetTurnPrediction() const { return BaseAIConfig->OffsetTurnPrediction; }
    float SpeedFactorToTurnPrediction() const { return BaseAIConfig->SpeedFactorToTurnPrediction; }
    float LookAngleSppedFactor() const { return BaseAIConfig->LookAngleSppedFactor; }
    float SetSteerAngleMultiplayer() const { return BaseAIConfig->SetSteerAngleMultiplayer; }

    // Leaves the trigger the car was in (switching a boost it gave off) and enters `trigger`
    // (none: no trigger), drawing once for its boost.
    void SetActiveTrigger(AITrigger* trigger);

    void OnStart() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    template <class B>
    static void Reflect(B& type) {
        type.Field("AIConfigAsset", &BaseAIControl::AIConfigAsset);
    }

protected:
    // How the stuck recovery reverses: the race and pursuit drivers negate Vertical, the drift
    // driver sets full reverse.
    enum class ReverseForm { NegateVertical, FullReverse };
    // The stuck test, run after a forward step set this step's inputs.
    void CheckStuck(ReverseForm form);
    // One step of reversing: counts ReverseTimer up to ReverseTime, then ends the reverse.
    void ReverseMove();

    // The car's frame, flattened: the signed angle (degrees, positive to the right) from the
    // car's forward direction to `point`, with the height in the car's frame set to 0.
    float SignedAngleTo(const engine::Vector3& point) const;
    // The target speed for a bend `angle` degrees off the nose: `top` straight ahead, MinSpeed
    // at LookAngleSppedFactor and rising again beyond it, kept within MinSpeed..MaxSpeed.
    float TargetSpeed(float angle, float top) const;
    // 0 when the target speed ratio cannot be formed (standing still and nowhere to go),
    // else min(target, limit) / speed - 1, clamped to -1..1.
    static float SpeedRatio(float target, float speed);

private:
    engine::Ref<CarController> _Car;
    engine::LayerMask _AiDetectionMask{};
    float _Acceleration = 0, _BrakeReverse = 0, _Horizontal = 0, _Pitch = 0;
    bool _HandBrake = false, _Boost = false;
};

} // namespace game
