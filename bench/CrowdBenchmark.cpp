// Many whole content cars in one scene, as the game runs them: every car with its damage
// controller, sounds and effects (on the null back ends), on one box ground like the shipped
// scenes. The cars stand in two facing blocks and drive at each other at full throttle, so the
// timed steps hold a driving phase and a crash phase (dents, loose parts, collision effects).
// The sound is heard from a listener at the origin. Each count runs a few times in this
// process; the median run counts. Figures: milliseconds per fixed step for each phase,
// microseconds per car, and heap allocations per step in the driving phase.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/B.h"
#include "game/core/CarController.h"
#include "game/game/GameTypes.h"
#include "game/player/ScriptedCarControl.h"
#include "tests/fixtures/allocations/HeapAllocations.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif


namespace {

using Clock = std::chrono::steady_clock;

constexpr float Step = 0.02f;
constexpr int WarmUpSteps = 75;   // 1.5 s: engines started, first gear in, rolling
constexpr int DrivingSteps = 50;  // 1 s of driving before the blocks meet
constexpr int CrashSteps = 150;   // 3 s in which the fronts meet and pile up
constexpr float Lane = 4.f;       // m between cars side by side
constexpr float Row = 7.f;        // m between rows
constexpr float Gap = 36.f;       // m between the two blocks' fronts

// 225 cars on the build before the crash phase's dents went local: medians of three runs, and
// callgrind's instruction counts over the phase divided by its steps.
constexpr double BeforeCrashMs = 30.19, BeforeDrivingMs = 8.61;
constexpr double BeforeCrashInstructions = 136.39e6, BeforeDrivingInstructions = 19.84e6;

// Half the cars face +Z south of the line, half face -Z north of it.
void PlaceCars(engine::Scene& scene, int cars) {
    engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/GroundDetection"));
    engine::SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition({0.f, -0.5f, 0.f});
    ground.AddComponent<engine::BoxCollider>().SetSize({600.f, 1.f, 600.f});
    // Heard from the middle of the field, as a game scene always has a listener; without one
    // the audio system searches the whole scene for a camera every frame.
    scene.CreateObject("Listener").AddComponent<engine::AudioListener>();
    const auto* prefab = engine::Resources::Load<engine::Prefab>("prefabs/Car");
    const int perSide = (cars + 1) / 2;
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(perSide)))));
    for (int i = 0; i < cars; ++i) {
        const bool north = i % 2 == 1;
        const int slot = i / 2;
        const float x = Lane * (static_cast<float>(slot % columns) - (columns - 1) * 0.5f);
        const float z = (Gap * 0.5f + Row * static_cast<float>(slot / columns)) * (north ? 1.f : -1.f);
        engine::SceneObject* root = engine::Instantiate(prefab);
        root->GetTransform().SetPositionAndRotation({x, 0.05f, z},
                                                    engine::math::Euler(engine::Vector3(0.f, north ? 180.f : 0.f, 0.f)));
        auto& driver = root->AddComponent<game::ScriptedCarControl>();
        game::ScriptedControlEntry fullThrottle;
        fullThrottle.Acceleration = 1;
        driver.Entries = {fullThrottle};
        root->GetComponent<game::CarController>()->CarControl = &driver;
    }
}

struct Run {
    double Driving = 0; // s over the driving steps
    double Crash = 0;   // s over the crash steps
    long DrivingAllocations = 0;
};

// The two timed phases, each a function of its own so that an instruction count can be taken
// over one phase alone: valgrind --tool=callgrind --toggle-collect='*RunCrashSteps*'.
[[gnu::noinline]] void RunDrivingSteps(engine::Runtime& runtime) { runtime.RunFrames(DrivingSteps, Step); }
[[gnu::noinline]] void RunCrashSteps(engine::Runtime& runtime) { runtime.RunFrames(CrashSteps, Step); }

Run Drive(int cars) {
    engine::Runtime& runtime = engine::Runtime::Get();
    runtime.Reset();
    game::B::Reset();
    PlaceCars(runtime.ActiveScene(), cars);
    runtime.RunFrames(WarmUpSteps, Step);
    Run run;
    const long allocationsBefore = testing_support::HeapAllocations();
    auto begin = Clock::now();
    RunDrivingSteps(runtime);
    run.Driving = std::chrono::duration<double>(Clock::now() - begin).count();
    run.DrivingAllocations = testing_support::HeapAllocations() - allocationsBefore;
    begin = Clock::now();
    RunCrashSteps(runtime);
    run.Crash = std::chrono::duration<double>(Clock::now() - begin).count();
    runtime.Reset();
    game::B::Reset();
    return run;
}

// Under valgrind one run is enough: its instruction counts repeat exactly, and it is slow.
int Repeats(int cars) { return RUNNING_ON_VALGRIND ? 1 : cars >= 200 ? 3 : 5; }

struct Figures {
    double DrivingMs = 0, CrashMs = 0;
    double AllocationsPerStep = 0;
};
std::map<int, Figures>& Results() {
    static std::map<int, Figures> results;
    return results;
}

void BM_CrowdOfCars(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<Run> runs;
        for (int repeat = 0; repeat < Repeats(cars); ++repeat) runs.push_back(Drive(cars));
        auto median = [&](auto member) {
            std::vector<double> values;
            for (const Run& run : runs) values.push_back(static_cast<double>(run.*member));
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        Figures figures;
        figures.DrivingMs = median(&Run::Driving) * 1e3 / DrivingSteps;
        figures.CrashMs = median(&Run::Crash) * 1e3 / CrashSteps;
        figures.AllocationsPerStep = median(&Run::DrivingAllocations) / DrivingSteps;
        Results()[cars] = figures;
        state.SetIterationTime(median(&Run::Driving) + median(&Run::Crash));
        state.counters["ms_per_step_driving"] = figures.DrivingMs;
        state.counters["ms_per_step_crash"] = figures.CrashMs;
        state.counters["us_per_car_step"] = std::max(figures.DrivingMs, figures.CrashMs) * 1e3 / cars;
        state.counters["allocations_per_step"] = figures.AllocationsPerStep;
    }
}
BENCHMARK(BM_CrowdOfCars)->Arg(25)->Arg(100)->Arg(225)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintSummary() {
    std::printf("\nwhole cars in one scene, ms per fixed step (median of runs)\n");
    std::printf(" cars | driving | crash | us per car (worse phase) | allocations per driving step\n");
    for (const auto& [cars, figures] : Results()) {
        std::printf(" %4d | %7.2f | %5.2f | %24.1f | %.1f\n", cars, figures.DrivingMs, figures.CrashMs,
                    std::max(figures.DrivingMs, figures.CrashMs) * 1e3 / cars, figures.AllocationsPerStep);
    }
    const auto most = Results().find(225);
    if (most != Results().end()) {
        std::printf("225 cars: %.2f ms per step in the worse phase (goal: under 6)\n",
                    std::max(most->second.DrivingMs, most->second.CrashMs));
        // The reference for the work on the crash phase: the figures of the build before dents
        // looked up their vertices and redid normals near the dent only (same machine, loaded).
        std::printf("225 cars before the local dents: crash %.2f ms per step (%.1f us per car), driving %.2f ms;\n"
                    "  instructions per step (callgrind --toggle-collect='*RunCrashSteps*'): crash %.1f M (%.0f k per car),"
                    " driving %.1f M (%.0f k per car)\n",
                    BeforeCrashMs, BeforeCrashMs * 1e3 / 225, BeforeDrivingMs, BeforeCrashInstructions / 1e6,
                    BeforeCrashInstructions / 225e3, BeforeDrivingInstructions / 1e6, BeforeDrivingInstructions / 225e3);
    }
}

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetEchoToStderr(false);
    // Sounds are mixed on the null output: a benchmark must not open the machine's device.
    engine::AudioSystem::SetDefaultConfig({.Output = engine::AudioOutput::Null});
    game::RegisterGameTypes();
    engine::Resources::SetContentFolders({WHEELHOUSE_SOURCE_DIR "/content", WHEELHOUSE_GENERATED_CONTENT_DIR});
    return bench::RunThenSummarise(argc, argv, PrintSummary);
}
