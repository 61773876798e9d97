// Cost of the physics step with boxes falling onto a plane and piling up (20 and 200 boxes,
// through their first 3 s: falling, impacts, contacts reported, settling), of bodies fast
// enough for continuous collision (car bodies and torn-off bumpers crossing a yard of poles
// at 35 m/s, every one swept every step), and of ray casts into a yard of static boxes and
// bodies.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr float Step = 0.02f;
constexpr int StepsPerRun = 150;

// A 40 x 40 m ground and `count` unit boxes in columns of five, each box slightly turned so
// that the piles topple.
engine::PhysicsWorld& BuildPile(int count) {
    engine::Runtime::Get().Reset();
    engine::Scene& scene = engine::Runtime::Get().ActiveScene();
    engine::SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition(engine::Vector3(0.f, -0.5f, 0.f));
    ground.AddComponent<engine::BoxCollider>().SetSize(engine::Vector3(40.f, 1.f, 40.f));
    const int columns = (count + 4) / 5;
    int side = 1;
    while (side * side < columns) ++side;
    for (int i = 0; i < count; ++i) {
        const int column = i / 5;
        const int level = i % 5;
        engine::SceneObject& box = scene.CreateObject("Box");
        box.GetTransform().SetPosition(engine::Vector3(1.6f * static_cast<float>(column % side - side / 2),
                                                       1.f + 1.2f * static_cast<float>(level),
                                                       1.6f * static_cast<float>(column / side - side / 2)));
        box.GetTransform().SetEulerAngles(engine::Vector3(0.f, 11.f * static_cast<float>(i), 4.f));
        box.AddComponent<engine::BoxCollider>();
        box.AddComponent<engine::Rigidbody>().SetMass(10.f);
    }
    return engine::PhysicsWorld::Of(scene);
}

void BM_FallingBoxes(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    const int count = static_cast<int>(state.range(0));
    std::int64_t steps = 0;
    int awake = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::PhysicsWorld& world = BuildPile(count);
        engine::Scene& scene = engine::Runtime::Get().ActiveScene();
        state.ResumeTiming();
        for (int i = 0; i < StepsPerRun; ++i) world.FixedStep(scene, Step);
        steps += StepsPerRun;
        state.PauseTiming();
        awake = world.AwakeBodyCount();
        engine::Runtime::Get().Reset();
        state.ResumeTiming();
    }
    state.counters["boxes"] = static_cast<double>(count);
    state.counters["awake_at_end"] = static_cast<double>(awake);
    // Time per step (printed with its unit, e.g. 75us).
    state.counters["per_step"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FallingBoxes)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// `count` bodies, half of them a car's body (floor pan, cabin and four thin panels), half a
// bumper, flying at 35 m/s along +z through rows of poles that most of them miss.
engine::PhysicsWorld& BuildFastYard(int count) {
    engine::Runtime::Get().Reset();
    engine::Scene& scene = engine::Runtime::Get().ActiveScene();
    engine::SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition(engine::Vector3(0.f, -0.5f, 0.f));
    ground.AddComponent<engine::BoxCollider>().SetSize(engine::Vector3(400.f, 1.f, 400.f));
    for (int row = 0; row < 8; ++row) {
        for (int i = 0; i < 10; ++i) {
            engine::SceneObject& pole = scene.CreateObject("Pole");
            const float x = -95.f + 20.f * static_cast<float>(i) + 7.f * static_cast<float>(row % 2);
            pole.GetTransform().SetPosition(engine::Vector3(x, 2.f, 10.f + 12.f * static_cast<float>(row)));
            pole.AddComponent<engine::CapsuleCollider>().SetRadius(0.12f);
        }
    }
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& body = scene.CreateObject("Body");
        const float x = -99.f + 198.f * static_cast<float>(i) / static_cast<float>(count);
        body.GetTransform().SetPosition(engine::Vector3(x, 2.f, -20.f));
        if (i % 2 == 0) {
            const struct {
                engine::Vector3 Center, Size;
            } boxes[] = {{{0.f, 0.f, 0.f}, {1.8f, 0.55f, 4.3f}},       {{0.f, 0.5f, -0.25f}, {1.55f, 0.5f, 2.1f}},
                         {{-0.92f, 0.1f, 0.f}, {0.06f, 0.48f, 1.15f}}, {{0.92f, 0.1f, 0.f}, {0.06f, 0.48f, 1.15f}},
                         {{0.f, 0.f, 2.2f}, {1.85f, 0.24f, 0.18f}},    {{0.f, 0.f, -2.2f}, {1.85f, 0.24f, 0.18f}}};
            for (const auto& box : boxes) {
                engine::BoxCollider& collider = body.AddComponent<engine::BoxCollider>();
                collider.SetCenter(box.Center);
                collider.SetSize(box.Size);
            }
        } else {
            body.AddComponent<engine::BoxCollider>().SetSize(engine::Vector3(1.85f, 0.24f, 0.18f));
        }
        engine::Rigidbody& rigidbody = body.AddComponent<engine::Rigidbody>();
        rigidbody.SetMass(i % 2 == 0 ? 1300.f : 12.f);
        rigidbody.SetUseGravity(false);
        rigidbody.SetVelocity(engine::Vector3(0.f, 0.f, 35.f));
    }
    return engine::PhysicsWorld::Of(scene);
}

void BM_FastBodies(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    const int count = static_cast<int>(state.range(0));
    constexpr int Steps = 100; // 70 m: across the whole yard
    std::int64_t steps = 0;
    int swept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::PhysicsWorld& world = BuildFastYard(count);
        engine::Scene& scene = engine::Runtime::Get().ActiveScene();
        state.ResumeTiming();
        for (int i = 0; i < Steps; ++i) world.FixedStep(scene, Step);
        steps += Steps;
        state.PauseTiming();
        swept = world.SweptBodyCount();
        engine::Runtime::Get().Reset();
        state.ResumeTiming();
    }
    state.counters["bodies"] = static_cast<double>(count);
    state.counters["swept_last_step"] = static_cast<double>(swept);
    state.counters["per_step"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FastBodies)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Raycasts(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::PhysicsWorld& world = BuildPile(200);
    engine::Scene& scene = engine::Runtime::Get().ActiveScene();
    // Let the pile settle so the rays meet a realistic mix of resting bodies and ground.
    for (int i = 0; i < StepsPerRun; ++i) world.FixedStep(scene, Step);
    std::vector<engine::Vector3> origins;
    for (int x = -20; x < 20; ++x) {
        for (int z = -20; z < 20; ++z) origins.emplace_back(0.5f * static_cast<float>(x), 10.f, 0.5f * static_cast<float>(z));
    }
    // How many of the rays meet something (the ground at least): all of them.
    int hits = 0;
    for (const engine::Vector3& origin : origins) {
        if (world.Raycast(origin, engine::Vector3(0.f, -1.f, 0.f), 20.f)) ++hits;
    }
    std::int64_t rays = 0;
    for (auto _ : state) {
        for (const engine::Vector3& origin : origins) {
            auto hit = world.Raycast(origin, engine::Vector3(0.f, -1.f, 0.f), 20.f);
            benchmark::DoNotOptimize(hit);
        }
        rays += static_cast<std::int64_t>(origins.size());
    }
    // Rays per second (printed with its prefix, e.g. 300k/s = 0.3 per microsecond).
    state.counters["rays"] = benchmark::Counter(static_cast<double>(rays), benchmark::Counter::kIsRate);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(origins.size());
    engine::Runtime::Get().Reset();
}
BENCHMARK(BM_Raycasts)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
