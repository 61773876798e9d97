/*
 * Keeps one standing per registered driver and updates it every physics step. Drivers enter
 * through Register; each step first brings distance, laps and stuck time up to date and then
 * ranks, so positions rest on the distances of the same step. Standings are appended and not
 * erased here, which lets the reset callbacks address them by index. An entry whose driver or car
 * is gone is passed over by the step and by the telemetry.
 */
#include "game/ai/RaceTracker.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/ai/BaseAIControl.h"
#include "game/ai/PositioningAIControl.h"
#include "game/ai/PursuitAIControl.h"
#include "game/core/CarController.h"

namespace game {

namespace {
// Seconds with two decimals, whatever the locale.
std::string Seconds(double seconds) {
    // to_chars writes no terminating zero, so the string is cut at result.ptr. 83.456 becomes
    // "83.46".
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}
} // namespace

void RaceTracker::Register(BaseAIControl& driver) {
    RaceTracker* tracker = Instance();
    if (tracker == nullptr) {
        engine::SceneObject& object = driver.GetObject().GetScene().CreateObject("Race Tracker");
        tracker = &object.AddComponent<RaceTracker>();
        // A component that did not become the scene's instance gets no driver, since lookups
        // through Instance would not find the standing there.
        if (tracker != Instance()) return;
    }
    tracker->Add(driver);
}

void RaceTracker::AwakeSingleton() {
    engine::Telemetry::AddProvider([this](engine::Telemetry::Record& record) { AddTelemetry(record); }, this);
}

void RaceTracker::Add(BaseAIControl& driver) {
    if (Find(&driver) != nullptr) return;
    Standing standing;
    standing.Driver = &driver;
    standing.Path = dynamic_cast<PositioningAIControl*>(&driver);
    standing.Pursuit = dynamic_cast<PursuitAIControl*>(&driver);
    if (standing.Path != nullptr && standing.Path->AIPath && standing.Path->AIPath->LoopedPath) {
        const float length = standing.Path->AIPath->Length();
        // On a 1000 m lap a car starting at 950 gets an offset of 1000, so its race distance is
        // -50 and it waits on lap 0. One starting at 100 gets no offset and is on lap 1 at once.
        // The progress must already be right when the driver registers.
        standing.LineOffset = standing.Path->ProgressDistance() > length * 0.5f ? length : 0.f;
    }
    if (CarController* car = driver.Car()) {
        // The callback keeps an index and not a reference, because a later push_back may move the
        // standings in memory. The size before the push is the place this standing gets.
        const std::size_t index = _Standings.size();
        car->AfterResetVehicleAction.Subscribe([this, index] { ++_Standings[index].Resets; }, this);
    }
    _Standings.push_back(std::move(standing));
    // Reserved here so that Rank can fill the list during a physics step without allocating.
    _Order.reserve(_Standings.size());
}

// The pointer returned holds until the next driver is added, which may move the standings.
const RaceTracker::Standing* RaceTracker::Find(const BaseAIControl* driver) const {
    for (const Standing& standing : _Standings) {
        if (standing.Driver.Get() == driver) return &standing;
    }
    return nullptr;
}

PositioningAIControl* RaceTracker::Leader() const {
    for (const Standing& standing : _Standings) {
        if (standing.Position == 1 && standing.Driver) return standing.Path;
    }
    return nullptr;
}

void RaceTracker::OnFixedUpdate() {
    const double now = engine::Time::GameTime();
    // The race clock starts with the tracker's first physics step; finishing times count from
    // here.
    if (_StartedAt < 0) _StartedAt = now;
    const float dt = engine::Time::DeltaTime();
    for (Standing& standing : _Standings) {
        const BaseAIControl* driver = standing.Driver.Get();
        const CarController* car = driver ? driver->Car() : nullptr;
        if (car == nullptr) continue;
        // A disabled driver keeps its last distance, lap and stuck time but is still ranked.
        if (standing.Path != nullptr && driver->IsActiveAndEnabled()) {
            standing.StuckFor = car->CurrentSpeed < StuckSpeed ? standing.StuckFor + dt : 0.f;
            standing.LongestStuck = std::max(standing.LongestStuck, standing.StuckFor);
            CountLaps(standing, now);
        }
    }
    Rank();
}

void RaceTracker::CountLaps(Standing& standing, double now) {
    const AIPath* path = standing.Path->AIPath.Get();
    // Written as a negated comparison so that a length that is not a number is turned away too.
    // Without a looped path the race distance stays 0.
    if (path == nullptr || !path->LoopedPath || !(path->Length() > 0.f)) return;
    standing.RaceDistance = standing.Path->ProgressDistance() - standing.LineOffset;
    // With a 1000 m lap, -50 gives lap 0, 0 gives lap 1 and 2300 gives floor(2.3) + 1 = 3.
    const int lap = standing.RaceDistance < 0.f ? 0 : static_cast<int>(std::floor(standing.RaceDistance / path->Length())) + 1;
    if (lap == standing.Lap) return;
    // Leaving lap 0 means the car has just reached the line from the grid, so there is no lap time
    // to record.
    if (standing.Lap >= 1) {
        const float time = static_cast<float>(now - standing.LapStartedAt);
        standing.LapTimes.push_back(time);
        const std::string& name = standing.Driver->GetObject().Name;
        engine::Log::Info(name + " lap " + std::to_string(standing.LapTimes.size()) + ": " + Seconds(time) + " s");
        // Laps go on being timed after the finish; the flag keeps the announcement and the
        // finishing count to one per driver.
        if (!standing.Finished && static_cast<int>(standing.LapTimes.size()) >= Laps) {
            standing.Finished = true;
            engine::Log::Info(name + " finished " + std::to_string(Laps) + " laps in " + Seconds(now - _StartedAt) +
                              " s, position " + std::to_string(++_FinishedCount));
        }
    }
    // Crossing the line (or starting past it) begins a lap.
    standing.LapStartedAt = now;
    standing.Lap = lap;
}

void RaceTracker::Rank() {
    _Order.clear();
    for (Standing& standing : _Standings) {
        standing.Position = 0;
        if (standing.Path != nullptr && standing.Driver) _Order.push_back(&standing);
    }
    // Insertion sort: the order barely changes from step to step, ties keep the drivers'
    // order, and nothing is allocated (a stable sort may take a buffer).
    for (std::size_t i = 1; i < _Order.size(); ++i) {
        Standing* standing = _Order[i];
        std::size_t j = i;
        // The strict comparison leaves equal distances in place. Distances 120, 300, 250 end up as
        // 300, 250, 120.
        for (; j > 0 && _Order[j - 1]->RaceDistance < standing->RaceDistance; --j) _Order[j] = _Order[j - 1];
        _Order[j] = standing;
    }
    for (std::size_t i = 0; i < _Order.size(); ++i) _Order[i]->Position = static_cast<int>(i) + 1;
}

void RaceTracker::AddTelemetry(engine::Telemetry::Record& record) const {
    engine::Telemetry::Record& list = record["ai"];
    // A list that is already there is kept and added to.
    if (!list.is_array()) list = engine::Telemetry::Record::array();
    for (const Standing& standing : _Standings) {
        const BaseAIControl* driver = standing.Driver.Get();
        const CarController* car = driver ? driver->Car() : nullptr;
        if (car == nullptr) continue;
        engine::Telemetry::Record entry = {{"car", car->GetObject().Name}, {"speed", car->CurrentSpeed}, {"resets", standing.Resets}};
        if (standing.Path != nullptr) {
            entry["driver"] = "path";
            entry["progress"] = standing.Path->ProgressDistance();
            entry["lap"] = standing.Lap;
            entry["position"] = standing.Position;
            entry["lap_times"] = standing.LapTimes;
            entry["stuck"] = standing.StuckFor;
            entry["longest_stuck"] = standing.LongestStuck;
        } else if (standing.Pursuit != nullptr) {
            entry["driver"] = "pursuit";
            entry["in_pursuit"] = standing.Pursuit->InPursuit;
            const engine::Rigidbody* target = standing.Pursuit->TargetRB.Get();
            // -1 stands for no target, as a real distance cannot be negative.
            entry["target_distance"] =
                target ? glm::length(target->Position() - car->GetTransform().Position()) : -1.f;
        }
        list.push_back(std::move(entry));
    }
}

} // namespace game
