// How the cost of a whole content car grows with the crowd: 25 and 225 cars (damage, sounds
// and effects on the null back ends) on one box ground, in a grid 5 m apart, all at full
// throttle in the same direction, so the timed steps are steady driving with no contact
// between cars. Each count runs as a fresh scene a few times in this process; the median run
// counts. Figures: microseconds per car per fixed step and the growth from the smallest crowd
// to the largest (1.0: a car costs the same however many share the scene).
//
// For cache misses, run one count under callgrind's cache simulation with only the timed
// steps collected and a short run (CROWD_GROWTH_STEPS=10 CROWD_GROWTH_RUNS=1):
//   valgrind --tool=callgrind --cache-sim=yes --toggle-collect='*TimedCrowdSteps*'
//       build/bench/CrowdGrowthBenchmark --benchmark_filter=/225 (one command line)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "game/core/B.h"
#include "game/core/CarController.h"
#include "game/game/GameTypes.h"
#include "game/player/ScriptedCarControl.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float Step = 0.02f;
constexpr int WarmUpSteps = 75; // 1.5 s: engines started, first gear in, rolling
constexpr float Spacing = 5.f;  // m between neighbours, sideways and lengthways
int TimedSteps = 100;
int Runs = 5;

void PlaceCars(engine::Scene& scene, int cars) {
    engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/GroundDetection"));
    engine::SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition({0.f, -0.5f, 0.f});
    ground.AddComponent<engine::BoxCollider>().SetSize({800.f, 1.f, 800.f});
    scene.CreateObject("Listener").AddComponent<engine::AudioListener>();
    const auto* prefab = engine::Resources::Load<engine::Prefab>("prefabs/Car");
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(cars))));
    for (int i = 0; i < cars; ++i) {
        const float x = Spacing * (static_cast<float>(i % columns) - (columns - 1) * 0.5f);
        const float z = Spacing * 2.f * static_cast<float>(i / columns) - 200.f;
        engine::SceneObject* root = engine::Instantiate(prefab);
        root->GetTransform().SetPosition({x, 0.05f, z});
        auto& driver = root->AddComponent<game::ScriptedCarControl>();
        game::ScriptedControlEntry fullThrottle;
        fullThrottle.Acceleration = 1;
        driver.Entries = {fullThrottle};
        root->GetComponent<game::CarController>()->CarControl = &driver;
    }
}

// The measured steps, a function of their own so that callgrind can collect them alone.
[[gnu::noinline]] void TimedCrowdSteps(engine::Runtime& runtime, int steps) { runtime.RunFrames(steps, Step); }

double Drive(int cars) {
    engine::Runtime& runtime = engine::Runtime::Get();
    runtime.Reset();
    game::B::Reset();
    PlaceCars(runtime.ActiveScene(), cars);
    runtime.RunFrames(WarmUpSteps, Step);
    const auto begin = Clock::now();
    TimedCrowdSteps(runtime, TimedSteps);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    runtime.Reset();
    game::B::Reset();
    return seconds;
}

std::map<int, double>& MicrosecondsPerCar() {
    static std::map<int, double> results;
    return results;
}

void BM_CrowdGrowth(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<double> runs;
        for (int run = 0; run < Runs; ++run) runs.push_back(Drive(cars));
        std::sort(runs.begin(), runs.end());
        const double median = runs[runs.size() / 2];
        state.SetIterationTime(median);
        const double perCar = median * 1e6 / TimedSteps / cars;
        MicrosecondsPerCar()[cars] = perCar;
        state.counters["us_per_car_step"] = perCar;
    }
}
BENCHMARK(BM_CrowdGrowth)->Arg(25)->Arg(225)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintSummary() {
    std::printf("\nsteady driving, microseconds per car per fixed step (median of %d runs of %d steps)\n", Runs, TimedSteps);
    for (const auto& [cars, perCar] : MicrosecondsPerCar()) std::printf(" %4d cars: %7.2f\n", cars, perCar);
    const auto fewest = MicrosecondsPerCar().find(25), most = MicrosecondsPerCar().find(225);
    if (fewest != MicrosecondsPerCar().end() && most != MicrosecondsPerCar().end()) {
        std::printf("growth of the cost per car from 25 to 225 cars: %.2f times\n", most->second / fewest->second);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (const char* steps = std::getenv("CROWD_GROWTH_STEPS")) TimedSteps = std::max(1, std::atoi(steps));
    if (const char* runs = std::getenv("CROWD_GROWTH_RUNS")) Runs = std::max(1, std::atoi(runs));
    engine::Log::SetEchoToStderr(false);
    engine::AudioSystem::SetDefaultConfig({.Output = engine::AudioOutput::Null});
    game::RegisterGameTypes();
    engine::Resources::SetContentFolders({WHEELHOUSE_SOURCE_DIR "/content", WHEELHOUSE_GENERATED_CONTENT_DIR});
    return bench::RunThenSummarise(argc, argv, PrintSummary);
}
