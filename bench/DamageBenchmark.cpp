// Cost of crash damage on a car with 20,000 dentable vertices in four meshes (each with a
// mesh collider that follows it): one record (bounds rejection and the vertex loop) and one
// drain of three records (with the mesh upload, normals and bounds), alone and with the physics
// step in which the colliders take the dented meshes. The shipped car (prefabs/Car, its
// panels imported from a model) takes the same head-on record at its front bumper.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "game/damage/VehicleDamageController.h"
#include "game/game/GameTypes.h"

namespace {

using engine::Vector3;

constexpr int Segments = 28; // 6 x 29 x 29 = 5,046 vertices per mesh

struct DamageCar {
    std::vector<std::unique_ptr<engine::Mesh>> Meshes;
    game::VehicleDamageController* Damage = nullptr;
    std::size_t Vertices = 0;

    DamageCar() {
        engine::Runtime::Get().Reset();
        engine::Scene& scene = engine::Runtime::Get().ActiveScene();
        engine::SceneObject& root = scene.CreateObject("Car");
        root.AddComponent<engine::BoxCollider>().SetSize(Vector3(1.8f, 1.2f, 4.4f));
        auto& body = root.AddComponent<engine::Rigidbody>();
        body.SetMass(1300);
        body.SetUseGravity(false);
        // Front and rear halves, left and right: a hit at the front reaches two of them.
        const Vector3 centres[4] = {{-0.45f, 0, 1.1f}, {0.45f, 0, 1.1f}, {-0.45f, 0, -1.1f}, {0.45f, 0, -1.1f}};
        for (const Vector3& centre : centres) {
            Meshes.push_back(engine::MeshBuilder::Box(Vector3(0.9f, 1.2f, 2.2f), Segments));
            engine::SceneObject& part = scene.CreateObject("Panel", &root.GetTransform());
            part.GetTransform().SetLocalPosition(centre);
            part.AddComponent<engine::MeshFilter>().SharedMesh = Meshes.back().get();
            part.AddComponent<engine::MeshCollider>().SetSharedMesh(Meshes.back().get());
            Vertices += Meshes.back()->Vertices.size();
        }
        Damage = &root.AddComponent<game::VehicleDamageController>();
        Damage->DamageDistanceCurve = engine::AnimationCurve({{0.f, 1.f, 0.f, -1.f}, {1.f, 0.f, -1.f, 0.f}});
        Damage->MoveCarWhileRestoring = false; // the records hit fixed world points
        engine::Runtime::Get().RunFrames(1, 0.02f);
    }
    ~DamageCar() { engine::Runtime::Get().Reset(); }

    // A head-on record at the front bumper, 20 m/s: a dent radius of 1.2 m.
    static game::DamageData FrontRecord(float x) {
        return {Vector3(x, 0.f, 2.2f), Vector3(0, 0, -20), Vector3(0, 0, -1), 1.f, 1.f};
    }
};

void BM_DamageRecord(benchmark::State& state) {
    DamageCar car;
    // Vertices of the meshes whose grown bounds hold the hit: the ones the loop walks.
    std::size_t tested = 0;
    for (const game::DamageMeshData& mesh : car.Damage->DamageableMeshes) {
        engine::Bounds bounds = mesh.Mesh->Bounds();
        bounds.Expand(0.6f);
        if (bounds.Contains(mesh.Transform->InverseTransformPoint(DamageCar::FrontRecord(0.f).DamagePoint))) {
            tested += mesh.Verts.size();
        }
    }
    for (auto _ : state) {
        // Every record meets the undamaged car, not one dented thousands of times.
        state.PauseTiming();
        for (game::DamageMeshData& mesh : car.Damage->DamageableMeshes) mesh.Verts = mesh.InitialVerts;
        state.ResumeTiming();
        car.Damage->DoSetDamage(DamageCar::FrontRecord(0.f));
    }
    state.counters["vertices"] = static_cast<double>(car.Vertices);
    state.counters["vertices_tested"] = static_cast<double>(tested);
    state.counters["ns_per_vertex_tested"] =
        benchmark::Counter(static_cast<double>(tested), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DamageRecord)->Unit(benchmark::kMicrosecond);

// The shipped car's dentable panels, as the content builds them.
// One dent record on a shipped vehicle, head-on at `front` (its front bumper's face, in the
// vehicle's frame) at 20 m/s, as on the test car above.
void DamageRecordShipped(benchmark::State& state, const char* prefab, const Vector3& front) {
    engine::Runtime::Get().Reset();
    game::RegisterGameTypes();
    engine::Resources::SetContentFolders({WHEELHOUSE_SOURCE_DIR "/content", WHEELHOUSE_GENERATED_CONTENT_DIR});
    engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/GroundDetection"));
    engine::SceneObject* car = engine::Instantiate(engine::Resources::Load<engine::Prefab>(prefab));
    if (car == nullptr) {
        state.SkipWithError("the prefab does not load");
        return;
    }
    engine::Runtime::Get().RunFrames(1, 0.02f);
    auto* damage = car->GetComponent<game::VehicleDamageController>();
    damage->MoveCarWhileRestoring = false;
    std::size_t vertices = 0;
    std::size_t largest = 0;
    for (const game::DamageMeshData& mesh : damage->DamageableMeshes) {
        vertices += mesh.Verts.size();
        largest = std::max(largest, mesh.Verts.size());
    }
    const game::DamageData record{car->GetTransform().TransformPoint(front), Vector3(0, 0, -20), Vector3(0, 0, -1),
                                  1.f, 1.f};
    for (auto _ : state) {
        state.PauseTiming();
        for (game::DamageMeshData& mesh : damage->DamageableMeshes) mesh.Verts = mesh.InitialVerts;
        state.ResumeTiming();
        damage->DoSetDamage(record);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["largest_panel"] = static_cast<double>(largest);
    state.counters["panels"] = static_cast<double>(damage->DamageableMeshes.size());
    engine::Runtime::Get().Reset();
    engine::Resources::UnloadAll();
}
void BM_DamageRecordShippedCar(benchmark::State& state) {
    DamageRecordShipped(state, "prefabs/Car", Vector3(0.f, 0.4f, 2.2f));
}
void BM_DamageRecordShippedTruck(benchmark::State& state) {
    DamageRecordShipped(state, "prefabs/Truck", Vector3(0.f, 0.8f, 3.77f));
}
BENCHMARK(BM_DamageRecordShippedCar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DamageRecordShippedTruck)->Unit(benchmark::kMicrosecond);

// `withStep`: also the physics step after the drain, in which the mesh colliders (convex hulls
// on the car's dynamic body) take the dented meshes.
void DrainOfThree(benchmark::State& state, bool withStep) {
    DamageCar car;
    for (auto _ : state) {
        state.PauseTiming();
        car.Damage->ForceRestoreCar();
        engine::Runtime::Get().RunFrames(1, 0.02f);
        state.ResumeTiming();
        for (float x : {-0.4f, 0.f, 0.4f}) car.Damage->AddDamageToQueue(DamageCar::FrontRecord(x));
        car.Damage->ChecDamageQueue();
        if (withStep) engine::Runtime::Get().RunFrames(1, 0.02f);
    }
    state.counters["vertices"] = static_cast<double>(car.Vertices);
}
void BM_DamageDrainOfThree(benchmark::State& state) { DrainOfThree(state, false); }
void BM_DamageDrainOfThreeAndColliderRebuild(benchmark::State& state) { DrainOfThree(state, true); }
BENCHMARK(BM_DamageDrainOfThree)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DamageDrainOfThreeAndColliderRebuild)->Iterations(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetEchoToStderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("goals: at most 100 us per record, 1 ms per drain of 3 records\n");
    benchmark::Shutdown();
    return 0;
}
