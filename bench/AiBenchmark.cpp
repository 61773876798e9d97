// The race track with 6, 20 and 50 AI race cars, headless (null render and audio back ends),
// the whole game running one fixed step of 0.02 s per frame: microseconds per AI car per
// step (the driver, the car, its wheels, effects and sounds, and its share of the physics
// and the frame), simulated seconds per real second, and the drivers' own share of that. The
// cars stand spread evenly round the lap (the shipped grid holds six), each with the shipped
// race configuration; each scenario warms up before its steps are timed, runs a few times and
// the fastest run counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneSerializer.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "game/ai/RaceAIConfigAsset.h"
#include "game/ai/RaceAIControl.h"
#include "game/core/B.h"
#include "game/core/CarController.h"
#include "game/game/GameTypes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float Step = 0.02f;     // s: the default fixed step, one per frame
constexpr int WarmUpSteps = 150;  // 3 s: engines started, cars rolling
constexpr int TimedSteps = 500;   // 10 s of racing
constexpr int Repeats = 3;

// The race driver with a stopwatch round its physics step.
class TimedRaceAIControl : public game::RaceAIControl {
public:
    static inline double Seconds = 0;
    void OnFixedUpdate() override {
        const auto begin = Clock::now();
        RaceAIControl::OnFixedUpdate();
        Seconds += std::chrono::duration<double>(Clock::now() - begin).count();
    }
};

struct Run {
    double Seconds = 0;   // wall time of the timed steps
    double AiSeconds = 0; // of which in the drivers' steps
    double Progress = 0;  // m, the least any car came during the timed steps
};

// The shipped race scene without its cars, and `cars` race cars spread round the lap.
std::vector<TimedRaceAIControl*> Build(engine::Scene& scene, int cars) {
    engine::SceneSerializer::LoadScene(scene, "scenes/RaceTrack");
    for (auto* car : scene.FindAll<game::CarController>()) car->GetObject().SetActive(false);
    game::AIPath* path = scene.Find("Track")->GetComponent<game::AIPath>();
    auto* config = engine::Resources::Load<game::BaseAIConfigAsset>("ai/RaceAI");
    const char* prefabs[] = {"prefabs/Car", "prefabs/RaceCarRed", "prefabs/RaceCarGreen"};
    std::vector<TimedRaceAIControl*> drivers;
    for (int i = 0; i < cars; ++i) {
        const float distance = path->Length() * static_cast<float>(i) / static_cast<float>(cars);
        const game::RoutePoint point = path->GetRoutePoint(distance);
        const engine::Vector3 right = glm::normalize(glm::cross(engine::Vector3(0, 1, 0), point.Direction));
        engine::SceneObject* root = engine::Instantiate(engine::Resources::Load<engine::Prefab>(prefabs[i % 3]));
        root->Name = "AI " + std::to_string(i);
        root->GetTransform().SetPositionAndRotation(point.Position + right * (3.f * static_cast<float>(i % 3 - 1)) +
                                                        engine::Vector3(0, 0.1f, 0),
                                                    engine::math::LookRotation(point.Direction));
        auto& driver = root->AddComponent<TimedRaceAIControl>();
        driver.AIConfigAsset = config;
        driver.AIPath = path;
        drivers.push_back(&driver);
    }
    return drivers;
}

Run Race(int cars) {
    engine::Runtime& runtime = engine::Runtime::Get();
    runtime.Reset();
    game::B::Reset();
    const std::vector<TimedRaceAIControl*> drivers = Build(runtime.ActiveScene(), cars);
    runtime.RunFrames(WarmUpSteps, Step);
    std::vector<float> before;
    for (const auto* driver : drivers) before.push_back(driver->ProgressDistance());
    TimedRaceAIControl::Seconds = 0;
    const auto begin = Clock::now();
    runtime.RunFrames(TimedSteps, Step);
    Run run;
    run.Seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    run.AiSeconds = TimedRaceAIControl::Seconds;
    run.Progress = 1e30;
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        run.Progress = std::min(run.Progress, static_cast<double>(drivers[i]->ProgressDistance() - before[i]));
    }
    runtime.Reset();
    game::B::Reset();
    return run;
}

struct Figures {
    double MicrosecondsPerCarStep = 0;
    double AiMicrosecondsPerCarStep = 0;
    double SimulatedPerReal = 0;
};
std::map<int, Figures>& Results() {
    static std::map<int, Figures> results;
    return results;
}

void BM_RaceTrack(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Run best;
        best.Seconds = 1e30;
        for (int repeat = 0; repeat < Repeats; ++repeat) {
            const Run run = Race(cars);
            if (run.Seconds < best.Seconds) best = run;
        }
        // 10 s of racing must take every car a good way round, or the figures are of cars
        // that do not drive.
        if (best.Progress < 100.0) {
            state.SkipWithError("a car did not drive");
            break;
        }
        state.SetIterationTime(best.Seconds);
        Figures figures;
        figures.MicrosecondsPerCarStep = best.Seconds * 1e6 / TimedSteps / cars;
        figures.AiMicrosecondsPerCarStep = best.AiSeconds * 1e6 / TimedSteps / cars;
        figures.SimulatedPerReal = TimedSteps * Step / best.Seconds;
        Results()[cars] = figures;
        state.counters["us_per_car_step"] = figures.MicrosecondsPerCarStep;
        state.counters["ai_us_per_car_step"] = figures.AiMicrosecondsPerCarStep;
        state.counters["simulated_per_real"] = figures.SimulatedPerReal;
        state.counters["least_progress_m"] = best.Progress;
    }
}
BENCHMARK(BM_RaceTrack)->Arg(6)->Arg(20)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintSummary() {
    std::printf("\n");
    for (const auto& [cars, figures] : Results()) {
        std::printf("%2d AI cars: %.1f us per car per fixed step, the driver's own %.2f us (%.1f %%); %.1f simulated "
                    "seconds per real second\n",
                    cars, figures.MicrosecondsPerCarStep, figures.AiMicrosecondsPerCarStep,
                    100.0 * figures.AiMicrosecondsPerCarStep / figures.MicrosecondsPerCarStep, figures.SimulatedPerReal);
    }
    const auto fifty = Results().find(50);
    if (fifty != Results().end()) {
        std::printf("50 AI cars at 50 Hz: %.1f times real time (goal: at least 10); the AI's share %.1f %% (goal: under 20)\n",
                    fifty->second.SimulatedPerReal,
                    100.0 * fifty->second.AiMicrosecondsPerCarStep / fifty->second.MicrosecondsPerCarStep);
    }
}

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetEchoToStderr(false);
    game::RegisterGameTypes();
    engine::Resources::SetContentFolders({WHEELHOUSE_SOURCE_DIR "/content", WHEELHOUSE_GENERATED_CONTENT_DIR});
    engine::InputSystem::SetMap(engine::InputMap::Load());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary();
    benchmark::Shutdown();
    return 0;
}
