/*
 * Runs one game session without a window, from type registration to the summary line. Run sets up
 * content, seed and settings, has LoadFirstScene choose and load the start scene, opens input and
 * telemetry, then ticks the runtime in frames of equal length until the time limit or a quit
 * request. The loop takes both its time limit and its count of fixed steps from engine::Time. A
 * scene, input script or telemetry file that cannot be opened ends the run with code 1 before the
 * first frame.
 */
#include "apps/wheelhouse/Game.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/wheelhouse/TelemetryRecorder.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/BuildList.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneSerializer.h"
#include "engine/input/InputService.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderTypes.h"
#include "game/core/B.h"
#include "game/core/CoreTypes.h"
#include "game/core/GameSettings.h"
#include "game/damage/DamageTypes.h"

#ifndef WHEELHOUSE_CONTENT_DIR
#define WHEELHOUSE_CONTENT_DIR "content"
#endif

namespace wheelhouse {
namespace {

constexpr float FrameSeconds = 1.f / 60;
constexpr double DefaultHeadlessSeconds = 5;

// A variable that is set but empty counts as no display.
bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The order of the tests decides what `scene` means: build index, build-list name, file on disk,
// then content path. A name made only of digits is therefore read as an index, while "3laps"
// leaves characters over and goes on to the name lookup.
bool LoadFirstScene(engine::Runtime& runtime, const std::string& scene) {
    if (scene.empty()) return runtime.LoadSceneNow(0);
    int index = -1;
    const auto [end, error] = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    if (error == std::errc{} && end == scene.data() + scene.size()) return runtime.LoadSceneNow(index);
    if (runtime.FindSceneIndex(scene) >= 0) return runtime.LoadSceneNow(scene);
    // A designer's scene file: a path on disk, or a content path.
    if (std::filesystem::is_regular_file(scene)) {
        engine::Scene& active = runtime.ActiveScene();
        active.UnloadContent();
        // Two stems strip a double extension: "track.scene.json" becomes "track.scene", then
        // "track".
        active.Name = std::filesystem::path(scene).stem().stem().string();
        // This scene is loaded from a file, so it must not keep the build index of an earlier one.
        active.BuildIndex = -1;
        return engine::SceneSerializer::LoadSceneFile(active, scene);
    }
    if (engine::Resources::IsSafeContentPath(scene) && engine::Resources::Resolve(scene)) {
        return runtime.LoadSceneFileNow(engine::Resources::Normalize(scene), scene);
    }
    engine::Log::Error("Scene '" + scene + "' is neither in the build list nor a scene file");
    return false;
}

} // namespace

int Game::Run(const CommandLine& options) {
    engine::RegisterRenderTypes();
    game::RegisterCoreTypes();
    game::RegisterDamageTypes();

    std::vector<std::filesystem::path> folders;
    for (const auto& folder : options.ContentFolders) folders.emplace_back(folder);
    folders.emplace_back(WHEELHOUSE_CONTENT_DIR);
    engine::Resources::SetContentFolders(folders);

    // Seeding comes before the scene load, so numbers drawn from this generator while loading
    // follow the seed as well.
    if (options.Seed) engine::Random::Global().Seed(*options.Seed);
    game::GameSettings::SetMobileOverride(options.Mobile);

    engine::LogCapture log;
    engine::Runtime& runtime = engine::Runtime::Get();
    engine::BuildList::InstallInto(runtime);
    // Touch the settings once so a missing asset is reported at start-up, not mid-game.
    (void)game::B::Settings();

    if (!LoadFirstScene(runtime, options.Scene)) {
        std::fprintf(stderr, "wheelhouse: cannot load the scene '%s'\n",
                     options.Scene.empty() ? "(first in the build list)" : options.Scene.c_str());
        return 1;
    }

    engine::InputSystem::Open();
    engine::InputSystem::SetMobileEmulation(options.Mobile);
    if (!options.InputScript.empty()) {
        std::optional<engine::InputScript> script = engine::InputScript::Load(options.InputScript);
        if (!script) {
            std::fprintf(stderr, "wheelhouse: cannot read the input script '%s'\n", options.InputScript.c_str());
            return 1;
        }
        engine::InputSystem::SetScript(std::move(script));
    }
    TelemetryRecorder telemetry;
    if (!options.Telemetry.empty() && !telemetry.Open(options.Telemetry, options.TelemetryEvery)) return 1;
    // One live scene for the whole run: its services outlive scene loads.
    runtime.ActiveScene().Service<engine::InputService>();

    if (options.Headless) {
        std::printf("wheelhouse: running headless (--headless)\n");
    } else if (!HasDisplay()) {
        std::printf("wheelhouse: no display found, running headless\n");
    } else {
        std::printf("wheelhouse: this build has no window yet, running headless\n");
    }
    const double seconds = options.Seconds.value_or(DefaultHeadlessSeconds);
    std::int64_t fixedSteps = 0;
    double lastFixed = engine::Time::State().FixedTime;
    // The slack of 1e-9 s keeps a clock that rounding left just short of the limit from running
    // one more frame; --seconds 0 runs none.
    while (engine::Time::RealTimeSinceStartup() + 1e-9 < seconds) {
        const engine::WindowEvents events = engine::InputSystem::PumpEvents();
        // Events are pumped before the tick, and a quit leaves the loop before another frame is
        // simulated.
        if (events.QuitRequested || engine::InputSystem::ScriptWantsQuit()) break;
        runtime.Tick(FrameSeconds);
        const double fixed = engine::Time::State().FixedTime;
        // The count comes from how far the fixed clock moved, as a tick need not match one fixed
        // step. Adding 0.5 before the cast rounds to the nearest whole: with a step of 0.02 s,
        // 0.0399 / 0.02 + 0.5 = 2.495 gives 2, where plain truncation would give 1.
        fixedSteps += static_cast<std::int64_t>((fixed - lastFixed) / engine::Time::FixedDeltaTime() + 0.5);
        lastFixed = fixed;
    }

    const engine::Scene& scene = runtime.ActiveScene();
    std::printf("wheelhouse: scene '%s' ran %.2f s: %lld frames, %lld fixed steps, %zu objects, %d errors\n",
                scene.Name.c_str(), engine::Time::RealTimeSinceStartup(),
                static_cast<long long>(engine::Time::FrameCount()), static_cast<long long>(fixedSteps),
                scene.ObjectCount(), log.Errors());
    engine::InputSystem::Close();
    return 0;
}

} // namespace wheelhouse
