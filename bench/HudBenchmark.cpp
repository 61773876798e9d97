// What the driving HUD costs the CPU each frame, with the player's car circling the test
// track on full throttle (speed, gear, rpm needle, turbo and boost all moving):
//   BM_HudOverlay       the UI walking its canvases and filling the overlay batch (the text's
//                       glyph quads, the gauges' images) with no string changed; counters:
//                       vertices and commands per frame, and texts laid out again per frame
//                       while driving (only strings that changed are).
//   BM_SpeedTextLayout  laying out the speed text again, the cost each of those layouts adds.
//   BM_HudUpdate        CarStateUI's own frame update: texts, needles, fills and lamps.
// Both on the null back end: the driver's drawing is not part of the figure.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/GameSceneHarness.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "engine/render/OverlayBatch.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/CarStateUI.h"

namespace {

constexpr float FrameSeconds = 1.f / 60;
constexpr int WarmUpFrames = 180;

// The test track with the player driving; null when it does not load.
engine::Scene* DrivingScene(benchmark::State& state) {
    bench::UseGameContent();
    engine::Scene* scene = bench::LoadGameScene(state, "TestTrack");
    if (scene == nullptr) return nullptr;
    engine::Runtime& runtime = engine::Runtime::Get();
    engine::InputSystem::HoldAxis("Acceleration", 1);
    engine::InputSystem::HoldAxis("Steer", 1);
    for (int i = 0; i < WarmUpFrames; ++i) runtime.Tick(FrameSeconds);
    return scene;
}

std::uint64_t TextBuilds(engine::Scene& scene) {
    std::uint64_t builds = 0;
    for (const engine::Text* text : scene.FindAll<engine::Text>()) builds += text->GlyphBuilds();
    return builds;
}

void TearDown() {
    engine::Runtime::Get().Reset();
    engine::InputSystem::Reset();
}

void BM_HudOverlay(benchmark::State& state) {
    engine::Scene* scene = DrivingScene(state);
    if (scene == nullptr) return;
    // Two seconds more of driving, counting how many texts are laid out again per frame.
    engine::Runtime& runtime = engine::Runtime::Get();
    constexpr int CountedFrames = 120;
    const std::uint64_t before = TextBuilds(*scene);
    for (int i = 0; i < CountedFrames; ++i) runtime.Tick(FrameSeconds);
    const std::uint64_t builds = TextBuilds(*scene) - before;
    engine::UiSystem& ui = scene->Service<engine::UiSystem>();
    engine::OverlayBatch batch;
    for (auto _ : state) {
        batch.Clear();
        ui.BuildOverlay(batch);
        benchmark::DoNotOptimize(batch.Vertices().data());
    }
    state.counters["vertices"] = static_cast<double>(batch.Vertices().size());
    state.counters["commands"] = static_cast<double>(batch.Commands().size());
    state.counters["layouts_per_frame"] = static_cast<double>(builds) / CountedFrames;
    TearDown();
}

// One label laid out again, as the speed text is when its digits change.
void BM_SpeedTextLayout(benchmark::State& state) {
    engine::Scene* scene = DrivingScene(state);
    if (scene == nullptr) return;
    game::CarStateUI* hud = scene->FindFirst<game::CarStateUI>();
    engine::Text* speed = hud != nullptr ? hud->CurrentSpeedText.Get() : nullptr;
    if (speed == nullptr) {
        state.SkipWithError("no speed text in the HUD");
        return;
    }
    int value = 100;
    for (auto _ : state) {
        speed->SetText(std::to_string(value++ % 300));
        benchmark::DoNotOptimize(speed->Glyphs().data());
    }
    TearDown();
}

void BM_HudUpdate(benchmark::State& state) {
    engine::Scene* scene = DrivingScene(state);
    if (scene == nullptr) return;
    game::CarStateUI* hud = scene->FindFirst<game::CarStateUI>();
    if (hud == nullptr) {
        state.SkipWithError("no HUD in the scene");
        return;
    }
    for (auto _ : state) hud->OnUpdate();
    TearDown();
}

BENCHMARK(BM_HudOverlay)->Unit(benchmark::kMicrosecond);
// A fixed count, for instruction counts under callgrind (--toggle-collect=*BuildOverlay*).
BENCHMARK(BM_HudOverlay)->Name("BM_HudOverlayFixed")->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeedTextLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
