/*
 * Keeps a driver's place on its path. The start settles path and configuration, takes the path
 * sample nearest to the car as the first progress and registers the driver with the race tracker;
 * a start that fails returns before registering. Later, BeginStep advances the progress and
 * decides whether the derived driver goes on, and LookAhead samples the path from that progress.
 */
#include "game/ai/PositioningAIControl.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/ai/RaceTracker.h"
#include "game/core/CarController.h"

namespace game {

bool PositioningAIControl::Finished() const {
    const game::AIPath* path = AIPath.Get();
    return path != nullptr && !path->LoopedPath && _ProgressDistance >= path->Length();
}

void PositioningAIControl::OnStart() {
    if (!AIPath) AIPath = game::AIPath::FirstPath();
    if (!AIPath) {
        engine::Log::Error("AIPath not found");
        SetEnabled(false);
        return;
    }
    if (!AIConfigAsset) {
        if (!AIPath->AIConfigAsset) {
            engine::Log::Error("AIConfig not found");
            SetEnabled(false);
            return;
        }
        // Must be filled in before the base start, which disables a driver that has no asset.
        AIConfigAsset = AIPath->AIConfigAsset;
    }
    BaseAIControl::OnStart();
    if (BaseAIConfig == nullptr) return;
    // The path named its own fault when it was created.
    if (!AIPath->IsUsable()) {
        // BaseAIConfig is already set at this point, which is why IsReady tests Enabled as well.
        SetEnabled(false);
        return;
    }

    game::AIPath& path = *AIPath;
    _ProgressPoint = path.GetRoutePoint(0.f);
    // The sample nearest to the car, every StartSearchStep up to the first one at or beyond
    // the length; the earliest wins a tie.
    const engine::Vector3 car = GetTransform().Position();
    float bestDistance = 0.f;
    float bestSquared = std::numeric_limits<float>::max();
    float left = 0.f, right = 0.f, limit = 0.f;
    for (int i = 0;; ++i) {
        const float sample = static_cast<float>(i) * StartSearchStep;
        const engine::Vector3 position = path.GetRoutePosition(sample, left, right, limit);
        const engine::Vector3 delta = position - car;
        const float squared = glm::dot(delta, delta);
        if (squared < bestSquared) {
            bestSquared = squared;
            bestDistance = sample;
        }
        if (sample >= path.Length()) break;
    }
    _ProgressDistance = bestDistance;
    _ProgressPoint = path.GetRoutePoint(bestDistance);
    RaceTracker::Register(*this);
}

void PositioningAIControl::UpdateProgress() {
    game::AIPath* path = AIPath.Get();
    const CarController* car = Car();
    if (path == nullptr || car == nullptr) return;
    const engine::Vector3 position = GetTransform().Position();
    // At 30 m/s and a 0.02 s step this is 0.6 m; at 10 m/s the 0.2 m is raised to 0.5, so a slow
    // car's progress still catches up.
    const float step = std::max(car->CurrentSpeed * engine::Time::DeltaTime(), MinProgressStep);
    // One lap of steps at most: the car has always passed a point of a lap, and a NaN pose
    // must not hang the step.
    const int limit = static_cast<int>(path->Length() / MinProgressStep) + 2;
    // The product is negative while the point lies behind the car along the path's direction. The
    // point only moves forward here, so a car pushed back keeps its progress.
    for (int i = 0; i < limit && glm::dot(_ProgressPoint.Position - position, _ProgressPoint.Direction) < 0.f; ++i) {
        _ProgressDistance += step;
        _ProgressPoint = path->GetRoutePoint(_ProgressDistance);
    }
    SpeedLimit = _ProgressPoint.SpeedLimit;
}

bool PositioningAIControl::BeginStep() {
    if (!IsReady() || Car() == nullptr) return false;
    const bool finished = Finished();
    // Written before the reverse check, so a hand brake pulled by the last forward step does not
    // hold the car while it reverses.
    SetHandBrake(finished);
    if (finished) {
        SetHorizontal(0.f);
        SetVertical(0.f);
        return false;
    }
    // Runs while reversing too, so SpeedLimit stays current.
    UpdateProgress();
    if (Reverse) {
        ReverseMove();
        return false;
    }
    return true;
}

void PositioningAIControl::LookAhead(RoutePoint& targetPoint, RoutePoint& turnPredictionPoint) {
    game::AIPath& path = *AIPath;
    const float p = _ProgressDistance;
    const float v = Car()->CurrentSpeed;
    // With the default settings at 20 m/s the points lie 5 + 0.5 * 20 = 15 m and 11 + 0.6 * 20 =
    // 23 m ahead.
    targetPoint = path.GetRoutePoint(p + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v);
    turnPredictionPoint = path.GetRoutePoint(p + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * v);
}

} // namespace game
