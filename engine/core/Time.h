#pragma once
// The game's clocks. The runtime advances them; everyone else reads them.
// Inside a fixed step (and in routines resumed after one) DeltaTime() is the fixed step.
#include <cstdint>

namespace engine {

struct TimeState {
    float DeltaTime = 0;              // scaled duration of the current frame (s)
    float UnscaledDeltaTime = 0;      // real duration of the current frame (s)
    float FixedDeltaTime = 0.02f;     // constant fixed step (s)
    float TimeScale = 1;              // 0 freezes fixed steps, wait-seconds and delayed calls
    float MaximumDeltaTime = 1.f / 3; // scaled time one frame may feed the fixed-step loop (s)
    double GameTime = 0;              // scaled time since start, at the start of this frame (s)
    double FixedTime = 0;             // scaled time of the current fixed step (s)
    double RealTime = 0;              // unscaled time since start-up (s)
    double SceneLoadTime = 0;         // GameTime when the active scene was loaded (s)
    std::int64_t FrameCount = 0;
    int TargetFrameRate = -1;         // frames per second the loop aims at; -1 means uncapped
    bool InFixedStep = false;
};

class Time {
public:
    // A due time this close to the clock counts as reached: frame times are floats, so a wait
    // of a whole number of frames (3 s at 0.02 s a frame) must not slip a frame on rounding.
    static constexpr double DueTolerance = 1e-5;

    static float DeltaTime() { return _State.InFixedStep ? _State.FixedDeltaTime : _State.DeltaTime; }
    static float UnscaledDeltaTime() { return _State.UnscaledDeltaTime; }
    static float FixedDeltaTime() { return _State.FixedDeltaTime; }
    static void SetFixedDeltaTime(float seconds);
    static float TimeScale() { return _State.TimeScale; }
    // Negative values are clamped to 0.
    static void SetTimeScale(float scale);
    // Scaled game time since start; inside a fixed step, the time of that step.
    static double GameTime() { return _State.InFixedStep ? _State.FixedTime : _State.GameTime; }
    static double RealTimeSinceStartup() { return _State.RealTime; }
    static double TimeSinceSceneLoad() { return GameTime() - _State.SceneLoadTime; }
    static std::int64_t FrameCount() { return _State.FrameCount; }
    static int TargetFrameRate() { return _State.TargetFrameRate; }
    static void SetTargetFrameRate(int framesPerSecond) { _State.TargetFrameRate = framesPerSecond; }
    static bool InFixedStep() { return _State.InFixedStep; }

    // For the runtime and for tests.
    static TimeState& State() { return _State; }
    static void Reset() { _State = TimeState{}; }

private:
    static inline TimeState _State{};
};

} // namespace engine
