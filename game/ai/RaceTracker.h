#pragma once
// The race around the AI drivers of a scene (a scene singleton; the first driver that starts
// makes one when the scene has none). Every physics step it counts each path driver's laps
// on its looped path, ranks the drivers by how far they have come, times each lap ("<car>
// lap <n>: <seconds> s", an information line), counts the resets of every AI car and how
// long each has been stuck, and adds one entry per AI car to the telemetry record's "ai"
// list. The start/finish line is distance 0 of the path: a car placed in the second half of
// the lap (a grid behind the line) starts on lap 0 and begins lap 1 when it crosses the line.
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Telemetry.h"
#include "game/core/Singleton.h"

namespace game {

class BaseAIControl;
class PositioningAIControl;
class PursuitAIControl;

class RaceTracker : public Singleton<RaceTracker> {
public:
    // Below this speed (m/s) a racing car counts as stuck.
    static constexpr float StuckSpeed = 1.f;

    int Laps = 3; // laps of a race: a car that completes them is announced as finished

    // What the tracker knows of one AI car.
    struct Standing {
        engine::Ref<BaseAIControl> Driver;
        PositioningAIControl* Path = nullptr;     // the driver as a path follower, or null
        PursuitAIControl* Pursuit = nullptr;      // the driver as a chaser, or null
        float LineOffset = 0;                     // subtracted from the progress: distance 0 is the line
        float RaceDistance = 0;                   // m past the start/finish line (negative on the grid)
        int Lap = 0;                              // 0 before the line, then the lap being driven
        double LapStartedAt = 0;                  // game time the current lap began
        std::vector<float> LapTimes;              // s, completed laps in order
        int Position = 0;                         // 1 leads; 0 for drivers without a path
        int Resets = 0;                           // resets of the car, by its driver or by falling
        float StuckFor = 0;                       // s below StuckSpeed, now
        float LongestStuck = 0;                   // s, the longest time stuck so far
        bool Finished = false;
    };

    // Adds a driver that has started (once; a repeated call does nothing). Makes the scene's
    // tracker when it has none.
    static void Register(BaseAIControl& driver);

    const std::vector<Standing>& Standings() const { return _Standings; }
    // The standing of `driver`, or null.
    const Standing* Find(const BaseAIControl* driver) const;
    // The path driver in the lead, or null when there is none.
    PositioningAIControl* Leader() const;

    void AwakeSingleton() override;
    void OnFixedUpdate() override;

    template <class B>
    static void Reflect(B& type) {
        Singleton<RaceTracker>::Reflect(type);
        type.Field("Laps", &RaceTracker::Laps);
    }

private:
    void Add(BaseAIControl& driver);
    void CountLaps(Standing& standing, double now);
    void Rank();
    void AddTelemetry(engine::Telemetry::Record& record) const;

    std::vector<Standing> _Standings;
    std::vector<Standing*> _Order; // scratch for ranking, kept to avoid allocating per step
    double _StartedAt = -1;
    int _FinishedCount = 0;
};

} // namespace game
