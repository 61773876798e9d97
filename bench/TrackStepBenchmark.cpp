// What a vehicle costs in a shipped scene: the test track with its car and truck, every
// service of a game frame on the null back ends (input, audio, rendering, pointers, UI), the
// player's car on full throttle and full lock, frames of 0.02 s. After a warm-up (engines
// started, the font's atlas made, every component started) the timed frames are measured and
// their fixed steps counted (the scene's fixed step need not be the frame's): microseconds
// per fixed step with its share of the frames (the HUD among them), and per vehicle.
//
// For instructions per fixed step, run the fixed count under callgrind with only the timed
// frames collected (one command line), and divide by the fixed steps and vehicles printed:
//   valgrind --tool=callgrind --toggle-collect='*TimedTrackSteps*'
//       build/bench/TrackStepBenchmark --benchmark_filter=Fixed
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench/BenchmarkMain.h"
#include "bench/GameSceneHarness.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "game/core/VehicleController.h"

namespace {

constexpr float Step = 0.02f; // s, a frame
constexpr int WarmUpSteps = 100;
constexpr int TimedSteps = 200;

struct Figures {
    double MicrosecondsPerStep = 0;
    long FixedSteps = 0; // in the timed frames
    int Vehicles = 0;
};
Figures& Last() {
    static Figures figures;
    return figures;
}

// The measured steps, a function of their own so that callgrind can collect them alone.
[[gnu::noinline]] void TimedTrackSteps(engine::Runtime& runtime, int steps) { runtime.RunFrames(steps, Step); }

void BM_TrackStep(benchmark::State& state) {
    bench::UseGameContent();
    engine::Scene* scene = bench::LoadGameScene(state, "TestTrack");
    if (scene == nullptr) return;
    engine::Runtime& runtime = engine::Runtime::Get();
    engine::InputSystem::HoldAxis("Acceleration", 1);
    engine::InputSystem::HoldAxis("Steer", 1);
    runtime.RunFrames(WarmUpSteps, Step);
    const int vehicles = static_cast<int>(scene->FindAll<game::VehicleController>().size());
    long fixedSteps = 0;
    const auto counting = runtime.AfterFixedStep().Subscribe([&fixedSteps] { ++fixedSteps; });
    for (auto _ : state) {
        fixedSteps = 0;
        const auto begin = std::chrono::steady_clock::now();
        TimedTrackSteps(runtime, TimedSteps);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        Last().FixedSteps = fixedSteps;
        Last().MicrosecondsPerStep = seconds * 1e6 / static_cast<double>(std::max(fixedSteps, 1L));
    }
    Last().Vehicles = vehicles;
    state.counters["vehicles"] = vehicles;
    state.counters["us_per_step"] = Last().MicrosecondsPerStep;
    state.counters["us_per_vehicle_step"] = Last().MicrosecondsPerStep / std::max(vehicles, 1);
    runtime.AfterFixedStep().Unsubscribe(counting);
    runtime.Reset();
    engine::InputSystem::Reset();
}
BENCHMARK(BM_TrackStep)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// One run of the timed steps, for instruction counts under callgrind.
BENCHMARK(BM_TrackStep)->Name("BM_TrackStepFixed")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintSummary() {
    const Figures& figures = Last();
    std::printf("\ntest track, %d timed frames of %g s holding %ld fixed steps: %.1f us per fixed step, %d vehicles, "
                "%.1f us per vehicle\n",
                TimedSteps, static_cast<double>(Step), figures.FixedSteps, figures.MicrosecondsPerStep, figures.Vehicles,
                figures.MicrosecondsPerStep / std::max(figures.Vehicles, 1));
}

} // namespace

int main(int argc, char** argv) { return bench::RunThenSummarise(argc, argv, PrintSummary); }
