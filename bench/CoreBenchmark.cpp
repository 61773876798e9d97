// Cost of the core's per-frame machinery: the component loop of a full frame, and reading
// a weak reference.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace {

using namespace engine;

constexpr int ObjectCount = 1000;
constexpr int ComponentsPerObject = 10; // one of them with a fixed-step hook
constexpr int ComponentCount = ObjectCount * ComponentsPerObject;

// The hooks do a token of work so the loop, not the work, is what is measured.
class Animated : public Component {
public:
    void OnUpdate() override { ++Ticks; }
    void OnLateUpdate() override { ++Ticks; }
    std::uint64_t Ticks = 0;
};

class Physical : public Component {
public:
    void OnFixedUpdate() override { ++Steps; }
    void OnUpdate() override { ++Steps; }
    std::uint64_t Steps = 0;
};

void BuildScene(Scene& scene) {
    for (int i = 0; i < ObjectCount; ++i) {
        SceneObject& object = scene.CreateObject("Object");
        object.AddComponent<Physical>();
        for (int j = 1; j < ComponentsPerObject; ++j) object.AddComponent<Animated>();
    }
}

// One frame of exactly one fixed step: starts, fixed hooks, update hooks, late hooks and
// the empty routine and destroy phases around them.
void BM_ComponentLoopFrame(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Runtime& runtime = Runtime::Get();
    runtime.Reset();
    BuildScene(runtime.ActiveScene());
    runtime.Tick(0.02f); // runs the starts once, outside the measurement
    for (auto _ : state) {
        runtime.Tick(0.02f);
    }
    state.counters["components"] = ComponentCount;
    state.counters["fixed_components"] = ObjectCount;
    // Seconds per component per frame (shown with an SI prefix: "n" is nanoseconds).
    state.counters["ns_per_component"] =
        benchmark::Counter(ComponentCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    runtime.Reset();
    Log::SetEchoToStderr(true);
}
BENCHMARK(BM_ComponentLoopFrame)->Unit(benchmark::kMicrosecond);

void BM_RefRead(benchmark::State& state) {
    Runtime& runtime = Runtime::Get();
    runtime.Reset();
    Component& target = runtime.ActiveScene().CreateObject("Target").AddComponent<Component>();
    const Ref<Component> ref(&target);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ref.Get());
    }
    runtime.Reset();
}
BENCHMARK(BM_RefRead);

void BM_RefReadDestroyed(benchmark::State& state) {
    Runtime& runtime = Runtime::Get();
    runtime.Reset();
    Component& target = runtime.ActiveScene().CreateObject("Target").AddComponent<Component>();
    const Ref<Component> ref(&target);
    runtime.ActiveScene().Destroy(target);
    runtime.ActiveScene().FlushDestroyed();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ref.Get());
    }
    runtime.Reset();
}
BENCHMARK(BM_RefReadDestroyed);

// Reads through many refs scattered over live components, as a frame's look-ups do.
void BM_RefReadMany(benchmark::State& state) {
    Runtime& runtime = Runtime::Get();
    runtime.Reset();
    BuildScene(runtime.ActiveScene());
    std::vector<Ref<Component>> refs;
    for (Physical* physical : runtime.ActiveScene().FindAll<Physical>()) refs.emplace_back(physical);
    for (auto _ : state) {
        for (const Ref<Component>& ref : refs) benchmark::DoNotOptimize(ref.Get());
    }
    state.counters["ns_per_read"] = benchmark::Counter(static_cast<double>(refs.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    runtime.Reset();
}
BENCHMARK(BM_RefReadMany);

} // namespace

BENCHMARK_MAIN();
