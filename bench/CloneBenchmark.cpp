// Cost of cloning a 200-object prefab (every object with a component of a dozen fields and
// references into the tree), the path every vehicle, player controller and effect spawn takes.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/data/TypeRegistry.h"

namespace {

// Times engine::Instantiate on a prefab built in memory from generated JSON, so no content files
// are read. BenchPart supplies the fields to copy, from plain numbers to a string, a vector, a
// nested struct and two references, and its Reflect binds them to the names used in the JSON. The
// benchmark registers that type, builds the prefab once, then clones and destroys it in each
// iteration.
struct PartConfig {
    float Stiffness = 1;
    glm::vec3 Axis{0, 1, 0};
    template <class Builder> static void Reflect(Builder& type) {
        type.Field("Stiffness", &PartConfig::Stiffness);
        type.Field("Axis", &PartConfig::Axis);
    }
};

class BenchPart : public engine::Component {
public:
    float Health = 100;
    float MaxDamage = 30;
    int Index = 0;
    bool Loose = false;
    std::string Label = "part";
    glm::vec3 Offset{0};
    glm::quat Turn{1, 0, 0, 0};
    PartConfig Config;
    std::vector<float> Weights{1, 2, 3};
    engine::Ref<engine::SceneObject> Root;
    engine::Ref<BenchPart> Neighbour;
    template <class Builder> static void Reflect(Builder& type) {
        type.Field("Health", &BenchPart::Health);
        type.Field("MaxDamage", &BenchPart::MaxDamage);
        type.Field("Index", &BenchPart::Index);
        type.Field("Loose", &BenchPart::Loose);
        type.Field("Label", &BenchPart::Label);
        type.Field("Offset", &BenchPart::Offset);
        type.Field("Turn", &BenchPart::Turn);
        type.Field("Config", &BenchPart::Config);
        type.Field("Weights", &BenchPart::Weights);
        type.Field("Root", &BenchPart::Root);
        type.Field("Neighbour", &BenchPart::Neighbour);
    }
};

// A root with 10 groups of 19 parts each plus their group objects: 200 objects.
engine::Json PrefabJson() {
    engine::Json groups = engine::Json::array();
    for (int g = 0; g < 10; ++g) {
        engine::Json parts = engine::Json::array();
        for (int p = 0; p < 19; ++p) {
            // Every part in a group points at that group's Part0, and Part0 at itself: with g = 3
            // the text is "#Group3/Part0:BenchPart". Positions spread by index, so p = 18, g = 9
            // gives (1.8, 0, 1.8).
            parts.push_back({{"name", "Part" + std::to_string(p)},
                             {"position", {p * 0.1, 0, g * 0.2}},
                             {"components", {{{"type", "BenchPart"}, {"Index", p}, {"Root", "#"},
                                              {"Neighbour", "#Group" + std::to_string(g) + "/Part0:BenchPart"}}}}});
        }
        groups.push_back({{"name", "Group" + std::to_string(g)}, {"children", parts}});
    }
    return {{"type", "Prefab"}, {"root", {{"name", "Vehicle"}, {"components", {{{"type", "BenchPart"}}}}, {"children", groups}}}};
}

void BM_ClonePrefab200(benchmark::State& state) {
    // Must come before Build, because the JSON refers to the component by this string.
    engine::TypeRegistry::RegisterComponent<BenchPart>("BenchPart");
    // The library may call this function several times while it settles the iteration count, so
    // each call resets the runtime first.
    engine::Runtime::Get().Reset();
    engine::Prefab prefab;
    engine::LoadContext context("bench");
    if (!prefab.Build(PrefabJson(), context)) {
        state.SkipWithError("prefab did not build");
        return;
    }
    engine::Scene& scene = engine::Runtime::Get().ActiveScene();
    for (auto _ : state) {
        engine::SceneObject* clone = engine::Instantiate(&prefab);
        benchmark::DoNotOptimize(clone);
        // Teardown stays off the clock. Destroy is followed by an explicit flush, as no frame runs
        // here, so clones do not pile up across iterations.
        state.PauseTiming();
        scene.Destroy(*clone);
        scene.FlushDestroyed();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(prefab.Storage().ObjectCount());
}
BENCHMARK(BM_ClonePrefab200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
