// Cost of the whole game car per fixed step of 0.02 s: N content cars (1, 10, 100) with their
// controller, engine, gearbox, steering and wheels, driven at full throttle by a scripted
// driver, side by side on a flat triangle-mesh ground. Beside it runs the bare wheel-collider
// car of the wheel benchmark (a box body on four wheel colliders, motor torque set directly,
// no game components) on the same ground, so the summary can say what the game adds on top
// of the wheel physics. The whole car also runs on one box ground, as the game's scenes are
// built. Each scenario warms up (the engine starts and a gear goes in) before its fixed steps
// are timed; it runs a few times and the median run counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "game/core/B.h"
#include "game/core/CarController.h"
#include "game/core/CoreTypes.h"
#include "game/damage/DamageTypes.h"
#include "game/player/PlayerTypes.h"
#include "game/player/ScriptedCarControl.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float Step = 0.02f;    // s, the default fixed step: one per frame
constexpr int WarmUpSteps = 100; // 2 s: past the engine's start delay and into first gear
constexpr int TimedSteps = 400;  // 8 s more: the cars stay below the 40 m/s sub-step threshold
constexpr float Spacing = 8;     // m between neighbouring cars
constexpr int MaxCars = 100;
constexpr float MinSpeed = 5;    // m/s; slower cars at the end mean they did not really drive

// The bare car: the wheel benchmark's values, so both benchmarks measure the same peer.
constexpr float BodyMass = 1200; // kg
const engine::Vector3 BodySize(1.8f, 0.6f, 4.2f);
constexpr float Radius = 0.35f, WheelMass = 20, Travel = 0.3f;
constexpr float Spring = 35000, Damper = 4500, Target = 0.2f;
const engine::Vector3 Mounts[4] = {{-0.8f, -0.2f, 1.4f}, {0.8f, -0.2f, 1.4f}, {-0.8f, -0.2f, -1.4f}, {0.8f, -0.2f, -1.4f}};
// Higher than the wheel benchmark's 50 N m, so the bare cars reach speeds like the game cars'.
constexpr float BareTorque = 200; // N m per wheel

// Tiles of 20 m wide enough for every car in a row and long enough for the whole drive
// (Bullet's contacts are unreliable against very large triangles).
constexpr float GroundX0 = -(MaxCars / 2 * Spacing + 40), GroundX1 = -GroundX0, GroundZ0 = -40, GroundZ1 = 400;

engine::Mesh& TheGround() {
    static const std::unique_ptr<engine::Mesh> ground = [] {
        constexpr float Tile = 20;
        return engine::MeshBuilder::Plane({GroundX1 - GroundX0, GroundZ1 - GroundZ0},
                                          static_cast<int>((GroundX1 - GroundX0) / Tile),
                                          static_cast<int>((GroundZ1 - GroundZ0) / Tile));
    }();
    return *ground;
}

void AddGround(engine::Scene& scene) {
    engine::SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition({(GroundX0 + GroundX1) * 0.5f, 0.f, (GroundZ0 + GroundZ1) * 0.5f});
    ground.AddComponent<engine::MeshCollider>().SetSharedMesh(&TheGround());
}

// The same ground as one box whose top is at y = 0, as the game's scenes build theirs.
void AddBoxGround(engine::Scene& scene) {
    engine::SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition({(GroundX0 + GroundX1) * 0.5f, -0.5f, (GroundZ0 + GroundZ1) * 0.5f});
    ground.AddComponent<engine::BoxCollider>().SetSize({GroundX1 - GroundX0, 1.f, GroundZ1 - GroundZ0});
}

// Car `i` of `cars` on the start line, the row centred on x = 0, facing +Z.
engine::Vector3 Start(int i, int cars) { return {Spacing * (static_cast<float>(i) - (cars - 1) / 2.f), 0.f, 0.f}; }

// The content car prefab at full throttle. The ground detection must exist before the
// ground and the cars, as in the game's scenes.
std::vector<engine::Rigidbody*> PlaceWholeCars(engine::Scene& scene, int cars, void (*ground)(engine::Scene&)) {
    engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/GroundDetection"));
    ground(scene);
    const auto* prefab = engine::Resources::Load<engine::Prefab>("prefabs/Car");
    std::vector<engine::Rigidbody*> bodies;
    for (int i = 0; i < cars; ++i) {
        engine::SceneObject* root = engine::Instantiate(prefab);
        root->GetTransform().SetPosition(Start(i, cars) + engine::Vector3(0.f, 0.05f, 0.f));
        auto& driver = root->AddComponent<game::ScriptedCarControl>();
        game::ScriptedControlEntry fullThrottle;
        fullThrottle.Acceleration = 1;
        driver.Entries = {fullThrottle};
        root->GetComponent<game::CarController>()->CarControl = &driver;
        bodies.push_back(root->GetComponent<engine::Rigidbody>());
    }
    return bodies;
}
std::vector<engine::Rigidbody*> BuildWholeCars(engine::Scene& scene, int cars) { return PlaceWholeCars(scene, cars, AddGround); }
std::vector<engine::Rigidbody*> BuildWholeCarsOnBoxes(engine::Scene& scene, int cars) {
    return PlaceWholeCars(scene, cars, AddBoxGround);
}

// The wheel benchmark's car, at rest on its springs, torque on all four wheels from the start.
std::vector<engine::Rigidbody*> BuildBareCars(engine::Scene& scene, int cars) {
    AddGround(scene);
    const float restHeight = Radius + Travel - (Target * Travel + BodyMass * 9.81f / (4 * Spring)) + 0.2f;
    std::vector<engine::Rigidbody*> bodies;
    for (int i = 0; i < cars; ++i) {
        engine::SceneObject& car = scene.CreateObject("Car");
        car.GetTransform().SetPosition(Start(i, cars) + engine::Vector3(0.f, restHeight, 0.f));
        car.AddComponent<engine::BoxCollider>().SetSize(BodySize);
        auto& body = car.AddComponent<engine::Rigidbody>();
        body.SetMass(BodyMass);
        bodies.push_back(&body);
        for (const engine::Vector3& mount : Mounts) {
            engine::SceneObject& object = scene.CreateObject("Wheel", &car.GetTransform());
            object.GetTransform().SetLocalPosition(mount);
            auto& wheel = object.AddComponent<engine::WheelCollider>();
            wheel.SetRadius(Radius);
            wheel.SetMass(WheelMass);
            wheel.SetSuspensionDistance(Travel);
            wheel.SetSuspensionSpring({Spring, Damper, Target});
            // The game wheel's sub-stepping, as the wheel benchmark uses.
            wheel.ConfigureVehicleSubsteps(40, 100, 20);
            wheel.SetMotorTorque(BareTorque);
        }
    }
    return bodies;
}

using Builder = std::vector<engine::Rigidbody*> (*)(engine::Scene&, int);

struct Run {
    double Seconds = 0; // the timed fixed steps
    double Speed = 0;   // mean car speed at the end (m/s)
};

Run Drive(Builder build, int cars) {
    engine::Runtime& runtime = engine::Runtime::Get();
    runtime.Reset();
    game::B::Reset();
    const std::vector<engine::Rigidbody*> bodies = build(runtime.ActiveScene(), cars);
    runtime.RunFrames(WarmUpSteps, Step);
    const auto begin = Clock::now();
    runtime.RunFrames(TimedSteps, Step);
    Run run;
    run.Seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    for (const engine::Rigidbody* body : bodies) run.Speed += glm::length(body->Velocity()) / cars;
    runtime.Reset();
    game::B::Reset();
    return run;
}

// Small scenes finish quickly and a busy machine disturbs them most, so they run more often.
int Repeats(int cars) { return cars >= 100 ? 3 : cars >= 10 ? 5 : 9; }

// Microseconds per car per fixed step, by car kind and count, for the summary.
std::map<std::pair<std::string, int>, double>& Results() {
    static std::map<std::pair<std::string, int>, double> results;
    return results;
}

void Measure(benchmark::State& state, const std::string& kind, Builder build) {
    const int cars = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<Run> runs;
        for (int repeat = 0; repeat < Repeats(cars); ++repeat) runs.push_back(Drive(build, cars));
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.Seconds < b.Seconds; });
        const Run median = runs[runs.size() / 2];
        if (median.Speed <= MinSpeed) {
            state.SkipWithError("the cars did not drive");
            break;
        }
        state.SetIterationTime(median.Seconds);
        const double microseconds = median.Seconds * 1e6 / TimedSteps / cars;
        Results()[{kind, cars}] = microseconds;
        state.counters["us_per_car_step"] = microseconds;
        state.counters["mean_speed"] = median.Speed;
    }
}

void BM_WholeCar(benchmark::State& state) { Measure(state, "whole", BuildWholeCars); }
void BM_WholeCarOnBoxGround(benchmark::State& state) { Measure(state, "whole on a box", BuildWholeCarsOnBoxes); }
void BM_BareWheelColliderCar(benchmark::State& state) { Measure(state, "bare", BuildBareCars); }
BENCHMARK(BM_WholeCar)->Arg(1)->Arg(10)->Arg(MaxCars)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeCarOnBoxGround)->Arg(1)->Arg(10)->Arg(MaxCars)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWheelColliderCar)->Arg(1)->Arg(10)->Arg(MaxCars)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintSummary() {
    std::printf("\n");
    for (int cars : {1, 10, MaxCars}) {
        const auto whole = Results().find({"whole", cars}), bare = Results().find({"bare", cars});
        if (whole == Results().end() || bare == Results().end()) continue;
        std::printf("whole car / bare wheel-collider car: %.2f at %d cars\n", whole->second / bare->second, cars);
        const auto boxes = Results().find({"whole on a box", cars});
        if (boxes != Results().end())
            std::printf("whole car on a box ground / on a triangle-mesh ground: %.2f at %d cars\n",
                        boxes->second / whole->second, cars);
    }
    const auto hundred = Results().find({"whole", MaxCars});
    if (hundred != Results().end())
        std::printf("%d whole cars: %.2f us per car per fixed step (goal: at most 25)\n", MaxCars, hundred->second);
}

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetEchoToStderr(false);
    game::RegisterCoreTypes();
    game::RegisterDamageTypes();
    game::RegisterPlayerTypes();
    engine::Resources::SetContentFolders({WHEELHOUSE_SOURCE_DIR "/content", WHEELHOUSE_GENERATED_CONTENT_DIR});
    return bench::RunThenSummarise(argc, argv, PrintSummary);
}
