// What a whole frame of the game costs at each graphics quality level (content
// settings/QualitySettings: Low, Medium, High, Ultra): the test track with its car and truck,
// the player's car driving in circles on full throttle (dust, skid marks, exhaust), the HUD,
// every game and engine update, the physics steps and the drawing.
//   BM_GameFrame/level:N/gl:1   drawn through OpenGL into a 1280 x 720 offscreen image. Here
//                               that is Mesa's llvmpipe, so the driver's rasterising is CPU time
//                               too: the figure is the frame's whole CPU cost on this machine,
//                               not a phone GPU's. Skipped when no GL context can be made.
//   BM_GameFrame/level:N/gl:0   the null back end: the engine's and game's own CPU work alone
//                               (the particle share still counts; shadows and scale do not).
// Each frame waits for the driver to finish it, so the wall clock is the cost.
#include <benchmark/benchmark.h>

#include "bench/GameSceneHarness.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

namespace {

constexpr float FrameSeconds = 1.f / 60;
constexpr int WarmUpFrames = 180; // 3 s: the car is moving, effects are at their steady state

void BM_GameFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool gl = state.range(1) != 0;
    bench::UseGameContent();
    if (!bench::UseQualityLevel(state, level)) return;

    engine::Window window;
    if (gl && !bench::UseOffscreenGl(state, window)) return;
    engine::Scene* scene = bench::LoadGameScene(state, "TestTrack");
    if (scene == nullptr) return;
    engine::Runtime& runtime = engine::Runtime::Get();
    // Full throttle and full lock: circles on the track's open ground.
    engine::InputSystem::HoldAxis("Acceleration", 1);
    engine::InputSystem::HoldAxis("Steer", 1);
    const auto frame = [&] {
        runtime.Tick(FrameSeconds);
        if (gl) window.Present();
    };
    for (int i = 0; i < WarmUpFrames; ++i) frame();
    for (auto _ : state) frame();
    const engine::RenderStats& stats = scene->Service<engine::RenderSystem>().Stats();
    state.counters["particles"] = stats.Particles;
    state.counters["shadow_casters"] = stats.ShadowCasters;
    state.counters["scale"] = engine::QualitySettings::Current().RenderScale;

    runtime.Reset();
    engine::RenderSystem::SetDefaultBackEnd(nullptr);
    window.Close();
    engine::InputSystem::Reset();
    engine::QualitySettings::Reset();
}

BENCHMARK(BM_GameFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->ArgNames({"level", "gl"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace
BENCHMARK_MAIN();
