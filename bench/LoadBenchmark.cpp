// Cost of loading content: each shipped scene, a scene of 50 vehicle instances (cars and
// trucks in turn) and one vehicle spawned from its template. "Cold" starts from an empty
// asset cache, so it includes reading and building every prefab, mesh and clip the scene
// names; "warm" loads again with the cache kept, as a scene reload or a second scene does.
// A load ends when the file's objects are built and their creation hooks have run; start
// hooks wait for the first frame and are not part of it.
//
// The fleet and the spawns run twice: with the shipped vehicles, built from part prefabs,
// and with the flat files they replaced (tests/fixtures/flat-prefabs, which load to the same
// trees), so the summary shows what building from parts costs. The machine may be shared:
// each figure is the fastest of many runs, and the two kinds run one after the other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneSerializer.h"
#include "game/core/B.h"
#include "game/game/GameTypes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FleetSize = 50;
constexpr double FleetGoalMs = 100;

// Ground detection first (the wheels ask it for surfaces), then the vehicles in rows of ten.
engine::Json FleetScene() {
    engine::Json objects = engine::Json::array();
    objects.push_back({{"prefab", "prefabs/GroundDetection"}});
    for (int i = 0; i < FleetSize; ++i) {
        const bool truck = i % 2 == 1;
        objects.push_back({{"prefab", truck ? "prefabs/Truck" : "prefabs/Car"},
                           {"name", (truck ? "Truck " : "Car ") + std::to_string(i)},
                           {"position", {(i % 10) * 6.0, 0.1, (i / 10) * 12.0}}});
    }
    return {{"type", "Scene"}, {"objects", objects}};
}

enum class Vehicles { Parts, Flat };

void UseContent(Vehicles vehicles) {
    std::vector<std::filesystem::path> folders = {WHEELHOUSE_SOURCE_DIR "/content", WHEELHOUSE_GENERATED_CONTENT_DIR};
    if (vehicles == Vehicles::Flat) folders.insert(folders.begin(), WHEELHOUSE_SOURCE_DIR "/tests/fixtures/flat-prefabs");
    engine::Resources::UnloadAll();
    engine::Resources::SetContentFolders(std::move(folders));
}

const char* NameOf(Vehicles vehicles) { return vehicles == Vehicles::Flat ? " (flat files)" : ""; }

void Fresh(bool cold) {
    engine::Runtime::Get().Reset();
    game::B::Reset();
    if (cold) engine::Resources::UnloadAll();
}

// Milliseconds of the fastest timed load, by benchmark name, for the summary.
std::map<std::string, double>& Fastest() {
    static std::map<std::string, double> fastest;
    return fastest;
}

template <class Load>
void MeasureLoad(benchmark::State& state, const std::string& name, bool cold, Load load) {
    double best = 1e30;
    if (!cold) {
        Fresh(true);
        load(); // fills the cache
    }
    for (auto _ : state) {
        Fresh(cold);
        const auto begin = Clock::now();
        const bool loaded = load();
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        if (!loaded) {
            state.SkipWithError("the scene did not load");
            break;
        }
        state.SetIterationTime(seconds);
        best = std::min(best, seconds * 1e3);
    }
    Fresh(true);
    Fastest()[name + (cold ? " cold" : " warm")] = best;
    state.counters["fastest_ms"] = best;
}

void BM_LoadScene(benchmark::State& state, const std::string& path, bool cold) {
    UseContent(Vehicles::Parts);
    MeasureLoad(state, path, cold, [&] { return engine::SceneSerializer::LoadScene(engine::Runtime::Get().ActiveScene(), path); });
}

void BM_LoadFleet(benchmark::State& state, Vehicles vehicles, bool cold) {
    UseContent(vehicles);
    const engine::Json document = FleetScene();
    MeasureLoad(state, "fleet of " + std::to_string(FleetSize) + NameOf(vehicles), cold, [&] {
        engine::LoadContext context("fleet");
        return engine::SceneSerializer::LoadSceneJson(engine::Runtime::Get().ActiveScene(), document, context) &&
               context.ErrorCount() == 0;
    });
}

// One vehicle from its cached template into a scene that already has its ground detection.
void BM_SpawnVehicle(benchmark::State& state, const std::string& path, Vehicles vehicles) {
    UseContent(vehicles);
    Fresh(true);
    engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/GroundDetection"));
    const auto* prefab = engine::Resources::Load<engine::Prefab>(path);
    if (prefab == nullptr) {
        state.SkipWithError("the vehicle did not load");
        return;
    }
    engine::Scene& scene = engine::Runtime::Get().ActiveScene();
    double best = 1e30;
    for (auto _ : state) {
        const auto begin = Clock::now();
        engine::SceneObject* vehicle = engine::Instantiate(prefab);
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        best = std::min(best, seconds * 1e3);
        scene.Destroy(*vehicle);
        scene.FlushDestroyed();
    }
    Fresh(true);
    Fastest()["spawn " + path + NameOf(vehicles)] = best;
    state.counters["fastest_ms"] = best;
}

#define WHEELHOUSE_LOAD(...) BENCHMARK_CAPTURE(__VA_ARGS__)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond)
WHEELHOUSE_LOAD(BM_LoadScene, TestTrack_cold, std::string("scenes/TestTrack"), true);
WHEELHOUSE_LOAD(BM_LoadScene, TestTrack_warm, std::string("scenes/TestTrack"), false);
WHEELHOUSE_LOAD(BM_LoadScene, EmptyLot_cold, std::string("scenes/EmptyLot"), true);
WHEELHOUSE_LOAD(BM_LoadScene, EmptyLot_warm, std::string("scenes/EmptyLot"), false);
WHEELHOUSE_LOAD(BM_LoadScene, CrashTest_cold, std::string("scenes/CrashTest"), true);
WHEELHOUSE_LOAD(BM_LoadScene, CrashTest_warm, std::string("scenes/CrashTest"), false);
WHEELHOUSE_LOAD(BM_LoadFleet, parts_cold, Vehicles::Parts, true);
WHEELHOUSE_LOAD(BM_LoadFleet, flat_cold, Vehicles::Flat, true);
WHEELHOUSE_LOAD(BM_LoadFleet, parts_warm, Vehicles::Parts, false);
WHEELHOUSE_LOAD(BM_LoadFleet, flat_warm, Vehicles::Flat, false);
WHEELHOUSE_LOAD(BM_SpawnVehicle, Car_parts, std::string("prefabs/Car"), Vehicles::Parts);
WHEELHOUSE_LOAD(BM_SpawnVehicle, Car_flat, std::string("prefabs/Car"), Vehicles::Flat);
WHEELHOUSE_LOAD(BM_SpawnVehicle, Truck_parts, std::string("prefabs/Truck"), Vehicles::Parts);
WHEELHOUSE_LOAD(BM_SpawnVehicle, Truck_flat, std::string("prefabs/Truck"), Vehicles::Flat);

void PrintSummary() {
    std::printf("\nfastest loads (ms):\n");
    for (const auto& [name, ms] : Fastest()) std::printf("  %-40s %8.2f\n", name.c_str(), ms);
    const std::string fleet = "fleet of " + std::to_string(FleetSize);
    const std::string flat = NameOf(Vehicles::Flat);
    const std::pair<std::string, std::string> pairs[] = {
        {fleet + " cold", fleet + flat + " cold"},
        {fleet + " warm", fleet + flat + " warm"},
        {"spawn prefabs/Car", "spawn prefabs/Car" + flat},
        {"spawn prefabs/Truck", "spawn prefabs/Truck" + flat}};
    for (const auto& [parts, files] : pairs) {
        const auto a = Fastest().find(parts), b = Fastest().find(files);
        if (a != Fastest().end() && b != Fastest().end()) {
            std::printf("%s: built from parts / flat files = %.2f\n", parts.c_str(), a->second / b->second);
        }
    }
    const auto cold = Fastest().find(fleet + " cold");
    if (cold != Fastest().end()) {
        std::printf("%d vehicles from an empty cache: %.1f ms (goal: under %.0f)\n", FleetSize, cold->second, FleetGoalMs);
    }
}

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetEchoToStderr(false);
    game::RegisterGameTypes();
    engine::AudioSystem::SetDefaultConfig({.Output = engine::AudioOutput::Null});
    return bench::RunThenSummarise(argc, argv, PrintSummary);
}
