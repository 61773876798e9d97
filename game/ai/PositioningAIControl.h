#pragma once
// A driver that follows an AIPath (its own, or the scene's first path) and tracks how far
// along it the car has come: every physics step the progress point moves on while the car
// has passed it, so on a looped path ProgressDistance grows without bound, lap after lap.
// The race and drift drivers derive from it and call its start and step first.
//
// A player's input bound to a car driven by one of these leaves it in control (see
// CarControllerInput::Initialize): an AI race car keeps racing while the player watches it.
//
// Start failures, each one error line, and the driver disables itself (the car then reads
// all-zero inputs and stops driving itself): no path and no path in the scene ("AIPath not
// found"), no configuration on the driver or its path ("AIConfig not found"), or a path that
// cannot be followed (its own error line names it).
#include "engine/core/Ref.h"
#include "game/ai/AIPath.h"
#include "game/ai/BaseAIControl.h"
#include "game/ai/RoutePoint.h"

namespace game {

class PositioningAIControl : public BaseAIControl {
public:
    // Sampling step of the start-distance search along the path (m).
    static constexpr float StartSearchStep = 0.5f;
    // Least the progress point moves per step while the car is past it (m).
    static constexpr float MinProgressStep = 0.5f;

    engine::Ref<game::AIPath> AIPath; // optional: AIPath::FirstPath() when unset
    float SpeedLimit = 0;             // m/s at the progress point, refreshed every step

    float ProgressDistance() const { return _ProgressDistance; }
    void SetProgressDistance(float distance) { _ProgressDistance = distance; }
    const RoutePoint& ProgressPoint() const { return _ProgressPoint; }
    void SetProgressPoint(const RoutePoint& point) { _ProgressPoint = point; }
    // The end of an open path is reached; never on a looped path.
    bool Finished() const;

    void OnStart() override;

    template <class B>
    static void Reflect(B& type) {
        BaseAIControl::Reflect(type);
        type.Field("AIPath", &PositioningAIControl::AIPath);
    }

protected:
    // Progress tracking, the first thing of every derived driver's step.
    void UpdateProgress();
    // The start of a path driver's step: at the end of an open path it holds the hand brake
    // with every other input at 0; otherwise the progress moves on and, while reversing, the
    // reverse step runs. True when the driver's forward step is due.
    bool BeginStep();
    // The route points OffsetToTargetPoint and OffsetTurnPrediction ahead of the progress,
    // each farther by its speed factor times the car's speed.
    void LookAhead(RoutePoint& targetPoint, RoutePoint& turnPredictionPoint);
    // True when the start ran to its end (path and configuration found); derived drivers stop
    // their own start otherwise.
    bool IsReady() const { return BaseAIConfig != nullptr && Enabled(); }

private:
    float _ProgressDistance = 0;
    RoutePoint _ProgressPoint;
};

} // namespace game
