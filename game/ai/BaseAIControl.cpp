/*
 * Gives the path and pursuit drivers their common parts: binding to the car at start, the boost
 * draw, angle and speed arithmetic, and stuck recovery. A derived forward step sets its inputs and
 * then calls CheckStuck; once that sets Reverse, the driver's steps call ReverseMove instead until
 * it clears the flag. Both phases count in the one ReverseTimer, so each hands it over at 0.
 */
#include "game/ai/BaseAIControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/core/B.h"
#include "game/core/CarController.h"
#include "game/core/GameSettings.h"

namespace game {

void BaseAIControl::SetVertical(float value) {
    _Acceleration = std::max(value, 0.f);
    _BrakeReverse = std::max(-value, 0.f);
}

void BaseAIControl::OnStart() {
    _Car = GetComponent<CarController>();
    if (CarController* car = _Car.Get()) car->CarControl = this;
    _AiDetectionMask = engine::LayerMask::Of(B::GameSettings().LayerForAiDetection);
    if (!AIConfigAsset) {
        engine::Log::Error("AIConfigAsset is Null");
        BaseAIConfig = nullptr;
        SetEnabled(false);
        return;
    }
    BaseAIConfig = &AIConfigAsset->AIConfig;
}

// A driver that could not start does not boost either.
void BaseAIControl::OnTriggerEnter(engine::Collider& other) {
    if (!Enabled()) return;
    AITrigger* trigger = other.GetObject().GetComponent<AITrigger>();
    if (trigger != nullptr && trigger != ActiveTrigger.Get()) SetActiveTrigger(trigger);
}

void BaseAIControl::OnTriggerExit(engine::Collider& other) {
    const AITrigger* active = ActiveTrigger.Get();
    // With overlapping triggers, entering B while in A makes B active, so leaving A afterwards
    // must not end B.
    if (active != nullptr && &other.GetObject() == &active->GetObject()) SetActiveTrigger(nullptr);
}

void BaseAIControl::SetActiveTrigger(AITrigger* trigger) {
    // Has to run before ActiveTrigger is replaced, because the old trigger's probability decides
    // whether the boost is switched off.
    if (const AITrigger* previous = ActiveTrigger.Get(); previous != nullptr && _Boost && previous->BoostProbability > 0.f) {
        _Boost = false;
    }
    ActiveTrigger = trigger;
    if (trigger != nullptr && trigger->BoostProbability > 0.f &&
        engine::Random::Global().Value() < trigger->BoostProbability) {
        _Boost = true;
    }
}

void BaseAIControl::CheckStuck(ReverseForm form) {
    const float speed = Car()->CurrentSpeed;
    // With PrevSpeed at 0 the car must be within 1 m/s of standstill; Vertical sums both pedals,
    // so braking counts as well as throttle.
    const bool stuck = Vertical() > 0.1f && std::abs(speed - PrevSpeed) < 1.f && speed < 10.f;
    if (!stuck) {
        ReverseTimer = 0.f;
        return;
    }
    if (ReverseTimer < ReverseWaitTime()) {
        ReverseTimer += engine::Time::DeltaTime();
        return;
    }
    // With the default 6 s, a reverse that ended at 20 s leads to a reset at 25 s but to another
    // reverse at 27 s.
    if (engine::Time::GameTime() - LastReverseTime > BetweenReverseTimeForReset()) {
        _Horizontal = -_Horizontal;
        if (form == ReverseForm::NegateVertical) {
            SetVertical(-Vertical());
        } else {
            _Acceleration = 0.f;
            _BrakeReverse = 1.f;
        }
        ReverseTimer = 0.f;
        Reverse = true;
    } else {
        _Horizontal = 0.f;
        SetVertical(0.f);
        Car()->ResetVehicle();
        ReverseTimer = 0.f;
    }
}

// Sets no inputs itself: the pedals and steering CheckStuck left stay in force until the time is
// up.
void BaseAIControl::ReverseMove() {
    if (ReverseTimer < ReverseTime()) {
        ReverseTimer += engine::Time::DeltaTime();
        return;
    }
    LastReverseTime = static_cast<float>(engine::Time::GameTime());
    ReverseTimer = 0.f;
    Reverse = false;
}

float BaseAIControl::SignedAngleTo(const engine::Vector3& point) const {
    engine::Vector3 local = GetTransform().InverseTransformPoint(point);
    local.y = 0.f;
    if (glm::dot(local, local) < 1e-10f) return 0.f;
    return engine::math::SignedAngle(engine::Vector3(0, 0, 1), glm::normalize(local), engine::Vector3(0, 1, 0));
}

float BaseAIControl::TargetSpeed(float angle, float top) const {
    // With the defaults and top 80, 0 degrees gives k = 1 and 80 m/s, 15 gives 0.5 and 43, 30
    // gives 0 and 6, and 45 gives 43 again.
    const float k = std::min(std::abs(1.f - std::abs(angle) / LookAngleSppedFactor()), 1.f);
    return std::clamp(MinSpeed() + k * (top - MinSpeed()), MinSpeed(), MaxSpeed());
}

float BaseAIControl::SpeedRatio(float target, float speed) {
    // Standing still: go when there is somewhere to go, else hold (a full brake would
    // engage reverse).
    if (speed <= 1e-3f) return target > 0.f ? 1.f : 0.f;
    return std::clamp(target / speed - 1.f, -1.f, 1.f);
}

} // namespace game
