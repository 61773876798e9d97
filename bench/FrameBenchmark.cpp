// What one frame of the game costs with a crowd in view: the test track as it ships (its car,
// the truck, props, HUD and sounds on the null audio output) and 19 more cars in front of
// the player's car, each turning circles at 70 % throttle and full lock, so the player's
// chase camera sees 20 cars with their smoke, skid marks and lamps. Every quality level
// (settings/QualitySettings), on two back ends:
//   gl:1  OpenGL into a 1280 x 720 offscreen image (here Mesa's llvmpipe, so rasterising is
//         CPU work too); skipped when no GL context can be made;
//   gl:0  the null back end: the engine's and the game's own work alone.
// Each frame is timed on its own after a warm-up; the figures are medians over the timed
// frames: the main thread's CPU time (the goal: at most 3 ms at Medium), the process's CPU time
// (with GL, llvmpipe's threads too), the wall clock (each frame waits for the driver) and the
// heap allocations of the frame (this program's operator new counts them; the driver's own
// mallocs are not seen), as the median frame's and in all over the timed frames.
// Each row draws with the render system's levels of detail and small-object culling; two more
// rows draw Medium with every mesh whole and every renderer however small (detail:0), which is
// what the frame cost before them, so the summary can print the ratio in one process.
// A summary table follows the benchmark's own lines; run it as a fresh process:
//   build/bench/FrameBenchmark
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "bench/GameSceneHarness.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/BuildList.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputService.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/PointerBridge.h"
#include "engine/ui/UiSystem.h"
#include "game/core/B.h"
#include "game/core/CarController.h"
#include "game/game/GameTypes.h"
#include "game/player/ScriptedCarControl.h"
#include "tests/fixtures/allocations/HeapAllocations.h"


namespace {

constexpr float FrameSeconds = 1.f / 60;
constexpr int WarmUpFrames = 120; // 2 s: engines started, the circles and their smoke under way
constexpr int TimedFrames = 120;
constexpr int CarsInView = 20;    // the player's car and the crowd
constexpr float GoalMs = 3.f;     // main-thread CPU per frame at Medium

double Seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// 19 cars in four rows across the road ahead of the player's car (which stands at the start
// facing +Z), or as far behind it, out of its camera's sight; each turns tight circles on its
// spot.
std::vector<engine::SceneObject*> PlaceCrowd(const engine::Vector3& player, bool ahead) {
    const auto* prefab = engine::Resources::Load<engine::Prefab>("prefabs/Car");
    std::vector<engine::SceneObject*> cars;
    const int columns[] = {4, 5, 5, 5};
    int placed = 0;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < columns[row] && placed < CarsInView - 1; ++column, ++placed) {
            const float x = player.x + 2.5f + 12.f * (static_cast<float>(column) - (columns[row] - 1) * 0.5f);
            const float z = ahead ? player.z + 22.f + 14.f * static_cast<float>(row)
                                  : player.z - 30.f - 14.f * static_cast<float>(row);
            engine::SceneObject* root = engine::Instantiate(prefab);
            root->GetTransform().SetPositionAndRotation(
                {x, 0.1f, z}, engine::math::Euler(engine::Vector3(0.f, 90.f * static_cast<float>(placed % 4), 0.f)));
            auto& driver = root->AddComponent<game::ScriptedCarControl>();
            game::ScriptedControlEntry circle;
            circle.Acceleration = 0.7f; // over half starts the engine
            circle.Horizontal = placed % 2 == 0 ? 1.f : -1.f;
            driver.Entries = {circle};
            root->GetComponent<game::CarController>()->CarControl = &driver;
            cars.push_back(root);
        }
    }
    return cars;
}

bool AnyVisible(const engine::SceneObject& root) {
    for (const engine::MeshRenderer* renderer : root.GetComponentsInChildren<engine::MeshRenderer>()) {
        if (renderer->IsVisible()) return true;
    }
    return false;
}

void Frame(engine::Runtime& runtime, engine::Window* window) {
    runtime.Tick(FrameSeconds);
    if (window != nullptr) window->Present();
}

// A timed frame, a function of its own so that an instruction count can be limited to it:
//   valgrind --tool=callgrind --toggle-collect='*TimedFrame*' build/bench/FrameBenchmark ...
[[gnu::noinline]] void TimedFrame(engine::Runtime& runtime, engine::Window* window) { Frame(runtime, window); }

struct Figures {
    std::string Level;
    double ThreadMs = 0, ProcessMs = 0, WallMs = 0;
    double CarsSeen = 0;
    double MeanSpeed = 0; // km/h over the crowd at the end
    double Allocations = 0;      // median of the timed frames
    double TotalAllocations = 0; // over all the timed frames
    double Triangles = 0, ShadowTriangles = 0; // drawn per frame
};
// By level, back end (1: GL), whether the crowd is ahead (1) or behind, and whether levels of
// detail and small-object culling are on (1).
std::map<std::tuple<int, int, int, int>, Figures>& Results() {
    static std::map<std::tuple<int, int, int, int>, Figures> results;
    return results;
}

void BM_FrameWithCarsInView(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool gl = state.range(1) != 0;
    const bool ahead = state.range(2) != 0;
    const bool detail = state.range(3) != 0;
    bench::UseGameContent();
    if (!bench::UseQualityLevel(state, level)) return;
    const std::string levelName = engine::QualitySettings::Current().Name;

    engine::Window window;
    if (gl && !bench::UseOffscreenGl(state, window)) return;
    engine::Scene* loaded = bench::LoadGameScene(state, "TestTrack");
    if (loaded == nullptr) return;
    engine::Scene& scene = *loaded;
    auto& renderSystem = scene.Service<engine::RenderSystem>();
    if (!detail) {
        renderSystem.LevelsOfDetail = false;
        renderSystem.SmallObjectPixels = 0;
        renderSystem.SmallCasterPixels = 0;
    }
    engine::Runtime& runtime = engine::Runtime::Get();
    const engine::SceneObject* player = scene.Find("Car");
    if (player == nullptr) {
        state.SkipWithError("the test track has no car named Car");
        return;
    }
    std::vector<engine::SceneObject*> cars = PlaceCrowd(player->GetTransform().Position(), ahead);
    cars.push_back(const_cast<engine::SceneObject*>(player));

    for (int i = 0; i < WarmUpFrames; ++i) Frame(runtime, gl ? &window : nullptr);
    std::vector<double> thread, process, wall, seen, allocations, triangles, shadowTriangles;
    for (auto _ : state) {
        for (int i = 0; i < TimedFrames; ++i) {
            const double thread0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
            const double process0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
            const double wall0 = Seconds(CLOCK_MONOTONIC);
            const long allocations0 = testing_support::HeapAllocations();
            TimedFrame(runtime, gl ? &window : nullptr);
            allocations.push_back(static_cast<double>(testing_support::HeapAllocations() - allocations0));
            triangles.push_back(renderSystem.Stats().Triangles);
            shadowTriangles.push_back(renderSystem.Stats().ShadowTriangles);
            thread.push_back((Seconds(CLOCK_THREAD_CPUTIME_ID) - thread0) * 1e3);
            process.push_back((Seconds(CLOCK_PROCESS_CPUTIME_ID) - process0) * 1e3);
            wall.push_back((Seconds(CLOCK_MONOTONIC) - wall0) * 1e3);
            seen.push_back(static_cast<double>(std::count_if(
                cars.begin(), cars.end(), [](const engine::SceneObject* car) { return AnyVisible(*car); })));
        }
        state.SetIterationTime(Median(wall) * 1e-3 * TimedFrames);
    }
    double speeds = 0;
    for (const engine::SceneObject* car : cars) {
        if (const auto* body = car->GetComponent<engine::Rigidbody>()) speeds += glm::length(body->Velocity()) * 3.6;
    }
    double totalAllocations = 0;
    for (double count : allocations) totalAllocations += count;
    Figures figures{levelName,         Median(thread), Median(process), Median(wall), Median(seen),
                    speeds / static_cast<double>(cars.size()), Median(allocations), totalAllocations,
                    Median(triangles), Median(shadowTriangles)};
    Results()[{level, gl ? 1 : 0, ahead ? 1 : 0, detail ? 1 : 0}] = figures;
    const engine::RenderStats& stats = scene.Service<engine::RenderSystem>().Stats();
    state.counters["thread_cpu_ms"] = figures.ThreadMs;
    state.counters["process_cpu_ms"] = figures.ProcessMs;
    state.counters["wall_ms"] = figures.WallMs;
    state.counters["cars_in_view"] = figures.CarsSeen;
    state.counters["mean_kmh"] = figures.MeanSpeed;
    state.counters["allocations_per_frame"] = figures.Allocations;
    state.counters["allocations"] = figures.TotalAllocations;
    state.counters["renderers"] = stats.Renderers;
    state.counters["visible_renderers"] = stats.VisibleRenderers;
    state.counters["particles"] = stats.Particles;
    state.counters["triangles"] = figures.Triangles;
    state.counters["shadow_triangles"] = figures.ShadowTriangles;
    state.counters["coarse_renderers"] = stats.CoarseRenderers;
    state.counters["small_culled"] = stats.SmallCulled;

    runtime.Reset();
    engine::RenderSystem::SetDefaultBackEnd(nullptr);
    window.Close();
    engine::InputSystem::Reset();
    engine::QualitySettings::Reset();
}

BENCHMARK(BM_FrameWithCarsInView)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}, {1}, {1}})
    ->ArgNames({"level", "gl", "ahead", "detail"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Medium with every mesh whole and nothing too small to draw: the frame before levels of detail.
BENCHMARK(BM_FrameWithCarsInView)
    ->Args({1, 1, 1, 0})
    ->Args({1, 0, 1, 0})
    ->ArgNames({"level", "gl", "ahead", "detail"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The same crowd behind the player's car: what 19 cars out of sight still cost.
BENCHMARK(BM_FrameWithCarsInView)
    ->Args({1, 0, 0, 1})
    ->ArgNames({"level", "gl", "ahead", "detail"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void PrintSummary() {
    std::printf("\nthe test track with %d cars in view, ms per frame (median of %d frames)\n", CarsInView,
                TimedFrames);
    std::printf(" level   | back end | crowd  | detail | main thread CPU | process CPU | wall   | cars seen | "
                "triangles | shadow tri. | allocations | in all | CPU / goal\n");
    for (const auto& [key, figures] : Results()) {
        const auto [level, gl, ahead, detail] = key;
        std::printf(" %-7s | %-8s | %-6s | %-6s | %15.2f | %11.2f | %6.2f | %9.0f | %9.0f | %11.0f | %11.0f | %6.0f | %.2f\n",
                    figures.Level.c_str(), gl != 0 ? "GL" : "null", ahead != 0 ? "ahead" : "behind",
                    detail != 0 ? "levels" : "whole", figures.ThreadMs, figures.ProcessMs, figures.WallMs,
                    figures.CarsSeen, figures.Triangles, figures.ShadowTriangles, figures.Allocations,
                    figures.TotalAllocations, figures.ThreadMs / GoalMs);
    }
    const auto& results = Results();
    const auto levels = results.find({1, 1, 1, 1});
    const auto whole = results.find({1, 1, 1, 0});
    if (levels != results.end() && whole != results.end() && levels->second.ThreadMs > 0) {
        std::printf("Medium on GL: whole meshes over levels of detail and small-object culling: main thread %.2fx, "
                    "process %.2fx, triangles %.2fx\n",
                    whole->second.ThreadMs / levels->second.ThreadMs,
                    whole->second.ProcessMs / std::max(levels->second.ProcessMs, 1e-9),
                    whole->second.Triangles / std::max(levels->second.Triangles, 1.0));
    }
    std::printf("goal: at most %.0f ms of main-thread CPU per frame at Medium\n", GoalMs);
}

} // namespace

int main(int argc, char** argv) {
    return bench::RunThenSummarise(argc, argv, PrintSummary);
}
