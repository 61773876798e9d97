#pragma once
// Set-up shared by the benchmarks that run whole game frames: the game's content, an
// offscreen OpenGL image as the render back end, and a shipped scene loaded with every
// service a game frame runs (input, audio on the null output, rendering, pointers, UI).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/BuildList.h"
#include "engine/data/Resources.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputService.h"
#include "engine/input/InputSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/PointerBridge.h"
#include "engine/ui/UiSystem.h"
#include "game/core/B.h"
#include "game/game/GameTypes.h"

namespace bench {

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 720;

// The game's types and content folders, the settings read afresh.
inline void UseGameContent() {
    engine::Log::SetEchoToStderr(false);
    game::RegisterGameTypes();
    engine::Resources::UnloadAll();
    engine::Resources::SetContentFolders(
        {std::string(WHEELHOUSE_SOURCE_DIR) + "/content", WHEELHOUSE_GENERATED_CONTENT_DIR});
    game::B::Reset();
}

// Makes the content's quality level `level` current and names the run after it; false, with
// the benchmark skipped, when the content has no such level.
inline bool UseQualityLevel(benchmark::State& state, int level) {
    engine::QualitySettings::Reset();
    if (level >= engine::QualitySettings::LevelCount()) {
        state.SkipWithError("no such quality level");
        return false;
    }
    engine::QualitySettings::SetLevel(level);
    state.SetLabel(engine::QualitySettings::Current().Name);
    return true;
}

// Opens `window` offscreen at the screen size and makes it the default back end; false,
// with the benchmark skipped, where no GL context can be made.
inline bool UseOffscreenGl(benchmark::State& state, engine::Window& window) {
    engine::WindowConfig config;
    config.Offscreen = true;
    config.Width = ScreenWidth;
    config.Height = ScreenHeight;
    if (!window.Open(config)) {
        state.SkipWithError("no OpenGL context");
        return false;
    }
    engine::RenderSystem::SetDefaultBackEnd(&window.BackEnd());
    return true;
}

// Loads `name` from the build list with every service of a game frame; null, with the
// benchmark skipped, when it does not load.
inline engine::Scene* LoadGameScene(benchmark::State& state, const std::string& name) {
    engine::UiSystem::SetScreenSize({ScreenWidth, ScreenHeight});
    engine::AudioSystem::SetDefaultConfig({.Output = engine::AudioOutput::Null});
    engine::Runtime& runtime = engine::Runtime::Get();
    runtime.Reset();
    engine::BuildList::InstallInto(runtime);
    engine::InputSystem::Reset();
    engine::InputSystem::SetMap(engine::InputMap::Load());
    if (!runtime.LoadSceneNow(name)) {
        state.SkipWithError(("the scene " + name + " does not load").c_str());
        return nullptr;
    }
    engine::Scene& scene = runtime.ActiveScene();
    scene.Service<engine::InputService>();
    scene.Service<engine::AudioSystem>();
    scene.Service<engine::RenderSystem>();
    scene.Service<engine::PointerBridge>();
    scene.Service<engine::UiSystem>();
    return &scene;
}

} // namespace bench
