// Cost of the wheel collider against Bullet's own raycast vehicle, in the same process on the
// same scene: N cars (1, 10, 100) of 1,200 kg on four wheels each, on a flat road made of
// triangles, driving under a constant throttle. The wheel colliders run the game's
// sub-stepping (40 m/s threshold, 100 sub-steps below it, 20 above); the raycast vehicle has
// no sub-steps. Each fixed step of 0.02 s is timed whole (the engine's frame with its one
// fixed step: the wheel pass and the physics step; Bullet's stepSimulation with its vehicles),
// and inside those same steps the wheel work alone (the wheel pass, timed from the world's
// before-simulate event; the vehicles' actions, timed by actions of Bullet's before and after
// them), so both see the state of a real drive. Each scenario runs a few times and the median
// run counts. The summary prints microseconds per car per fixed step for both and their
// ratio. WHEEL_BENCH_SUBSTEPS in the environment replaces the 100 sub-steps below the
// threshold (1 shows the cost of everything but the sub-steps).
//
// Bullet's raycast vehicle needs Bullet's include folder; without it only the wheel
// collider is measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelSystem.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"

#if __has_include(<btBulletDynamicsCommon.h>)
#include <btBulletDynamicsCommon.h>
#define WHEEL_BENCH_HAS_PEER 1
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr float Step = 0.02f;
constexpr int WarmUpSteps = 50;   // settle on the springs before timing
constexpr int TimedSteps = 1000;  // 20 s of driving: the cars stay below 40 m/s, on the road
constexpr float RoadSize = 1000;  // m, square
constexpr float Tile = 25;        // m, triangle pairs of the road
constexpr float Throttle = 50;    // N m per wheel
int SubstepsBelow = 100;
constexpr float BodyMass = 1200;  // kg
const engine::Vector3 BodySize(1.8f, 0.6f, 4.2f);
constexpr float Radius = 0.35f, WheelMass = 20, Travel = 0.3f;
constexpr float Spring = 35000, Damper = 4500, Target = 0.2f;
const engine::Vector3 Mounts[4] = {{-0.8f, -0.2f, 1.4f}, {0.8f, -0.2f, 1.4f}, {-0.8f, -0.2f, -1.4f}, {0.8f, -0.2f, -1.4f}};

// The road's vertices and triangles, shared by both worlds.
struct Road {
    std::vector<engine::Vector3> Vertices;
    std::vector<std::uint32_t> Triangles;
    Road() {
        const int tiles = static_cast<int>(RoadSize / Tile);
        const std::unique_ptr<engine::Mesh> plane = engine::MeshBuilder::Plane({RoadSize, RoadSize}, tiles, tiles);
        Vertices = plane->Vertices;
        Triangles = plane->Triangles;
    }
};
const Road& TheRoad() {
    static const Road road;
    return road;
}

// Runs of a scenario, the median kept: small scenes finish quickly and a busy machine
// disturbs them most.
int Repeats(int cars) { return cars >= 100 ? 3 : cars >= 10 ? 5 : 9; }

// Where car `i` of `count` starts: rows of ten, 6 m apart sideways and 12 m lengthways.
engine::Vector3 Start(int i) { return {6.f * static_cast<float>(i % 10 - 5), 0.f, 12.f * static_cast<float>(i / 10 - 5)}; }
// Body height at rest on the springs.
float RestHeight() { return Radius + Travel - (Target * Travel + BodyMass * 9.81f / (4 * Spring)) + 0.2f; }

// One run of a scenario: seconds for the timed steps, whole and wheel work only.
struct Run {
    double StepSeconds = 0;
    double WheelSeconds = 0;
    double Speed = 0; // mean car speed at the end of the timed steps (m/s)
};

struct Result {
    double StepMicroseconds = 0;  // per car per fixed step, whole step
    double WheelMicroseconds = 0; // per car per fixed step, wheel work only
    double Speed = 0;             // mean car speed at the end (m/s)
};
std::map<std::pair<std::string, int>, Result>& Results() {
    static std::map<std::pair<std::string, int>, Result> results;
    return results;
}

// Runs `scenario` a few times and publishes the median run's figures.
template <class Scenario>
void Measure(benchmark::State& state, const std::string& name, Scenario&& scenario) {
    const int cars = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<Run> runs;
        for (int repeat = 0; repeat < Repeats(cars); ++repeat) runs.push_back(scenario(cars));
        auto median = [&](double Run::*member) {
            std::vector<double> values;
            for (const Run& run : runs) values.push_back(run.*member);
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        const double stepSeconds = median(&Run::StepSeconds);
        state.SetIterationTime(stepSeconds);
        Result& result = Results()[{name, cars}];
        result.StepMicroseconds = stepSeconds * 1e6 / TimedSteps / cars;
        result.WheelMicroseconds = median(&Run::WheelSeconds) * 1e6 / TimedSteps / cars;
        result.Speed = runs.back().Speed;
        state.counters["cars"] = cars;
        state.counters["us_per_car_step"] = result.StepMicroseconds;
        state.counters["us_per_car_wheels"] = result.WheelMicroseconds;
        state.counters["ms_per_step"] = result.StepMicroseconds * cars / 1000.0;
        state.counters["end_speed"] = result.Speed;
    }
}

double Since(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

// ---- the wheel collider ---------------------------------------------------------------

Run DriveWheelColliders(int cars) {
    using namespace engine;
    Runtime& runtime = Runtime::Get();
    runtime.Reset();
    Scene& scene = runtime.ActiveScene();
    // The wheel pass runs inside the world's step, between these two handlers: the first
    // subscribes before the wheels' pass exists, the second after it.
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    bool timing = false;
    Clock::time_point passBegin;
    Run run;
    world.BeforeSimulate().Subscribe([&](float) {
        if (timing) passBegin = Clock::now();
    });
    auto mesh = std::make_unique<Mesh>();
    mesh->Vertices = TheRoad().Vertices;
    mesh->Triangles = TheRoad().Triangles;
    mesh->RecalculateBounds();
    scene.CreateObject("Road").AddComponent<MeshCollider>().SetSharedMesh(mesh.get());
    std::vector<Rigidbody*> bodies;
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < cars; ++i) {
        SceneObject& car = scene.CreateObject("Car");
        car.GetTransform().SetPosition(Start(i) + Vector3(0.f, RestHeight(), 0.f));
        car.AddComponent<BoxCollider>().SetSize(BodySize);
        Rigidbody& body = car.AddComponent<Rigidbody>();
        body.SetMass(BodyMass);
        bodies.push_back(&body);
        for (const Vector3& mount : Mounts) {
            SceneObject& object = scene.CreateObject("Wheel", &car.GetTransform());
            object.GetTransform().SetLocalPosition(mount);
            WheelCollider& wheel = object.AddComponent<WheelCollider>();
            wheel.SetRadius(Radius);
            wheel.SetMass(WheelMass);
            wheel.SetSuspensionDistance(Travel);
            wheel.SetSuspensionSpring({Spring, Damper, Target});
            wheel.ConfigureVehicleSubsteps(40, SubstepsBelow, 20);
            wheels.push_back(&wheel);
        }
    }
    WheelSystem::Of(scene);
    world.BeforeSimulate().Subscribe([&](float) {
        if (timing) run.WheelSeconds += Since(passBegin);
    });
    runtime.RunFrames(WarmUpSteps, Step);
    for (WheelCollider* wheel : wheels) wheel->SetMotorTorque(Throttle);
    // Whole fixed steps, as the game runs them.
    timing = true;
    const auto begin = Clock::now();
    for (int i = 0; i < TimedSteps; ++i) runtime.Tick(Step);
    run.StepSeconds = Since(begin);
    timing = false;
    for (Rigidbody* body : bodies) run.Speed += glm::length(body->Velocity()) / cars;
    runtime.Reset();
    return run;
}

void BM_WheelCollider(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    Measure(state, "wheel collider", DriveWheelColliders);
}
BENCHMARK(BM_WheelCollider)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Bullet's raycast vehicle ----------------------------------------------------------

#if defined(WHEEL_BENCH_HAS_PEER)
// An action of Bullet's that only reads the clock: one before the vehicles and one after
// them time their updates inside the world's step.
class ClockAction : public btActionInterface {
public:
    ClockAction(const bool& timing, std::function<void()> tick) : _Timing(timing), _Tick(std::move(tick)) {}
    void updateAction(btCollisionWorld*, btScalar) override {
        if (_Timing) _Tick();
    }
    void debugDraw(btIDebugDraw*) override {}

private:
    const bool& _Timing;
    std::function<void()> _Tick;
};

Run DriveRaycastVehicles(int cars) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));

    const Road& road = TheRoad();
    std::vector<btVector3> vertices;
    for (const engine::Vector3& v : road.Vertices) vertices.emplace_back(v.x, v.y, v.z);
    std::vector<int> indices(road.Triangles.begin(), road.Triangles.end());
    btTriangleIndexVertexArray triangles(static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                                         static_cast<int>(vertices.size()), vertices[0].m_floats, sizeof(btVector3));
    btBvhTriangleMeshShape roadShape(&triangles, true);
    btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &roadShape));
    world.addRigidBody(&ground);

    btBoxShape chassisShape(btVector3(BodySize.x / 2, BodySize.y / 2, BodySize.z / 2));
    btVector3 inertia;
    chassisShape.calculateLocalInertia(BodyMass, inertia);
    btDefaultVehicleRaycaster raycaster(&world);
    btRaycastVehicle::btVehicleTuning tuning;
    // Bullet's suspension constants are per kilogram of chassis.
    tuning.m_suspensionStiffness = Spring / BodyMass;
    tuning.m_suspensionCompression = Damper / BodyMass;
    tuning.m_suspensionDamping = Damper / BodyMass;
    tuning.m_maxSuspensionTravelCm = Travel * 100;
    tuning.m_frictionSlip = 1.0f;
    tuning.m_maxSuspensionForce = 1e5f;
    std::vector<std::unique_ptr<btRigidBody>> chassis;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    bool timing = false;
    Clock::time_point updateBegin;
    Run run;
    ClockAction startClock(timing, [&] { updateBegin = Clock::now(); });
    ClockAction stopClock(timing, [&] { run.WheelSeconds += Since(updateBegin); });
    world.addAction(&startClock);
    for (int i = 0; i < cars; ++i) {
        const engine::Vector3 start = Start(i) + engine::Vector3(0.f, RestHeight(), 0.f);
        btRigidBody::btRigidBodyConstructionInfo info(BodyMass, nullptr, &chassisShape, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(start.x, start.y, start.z));
        chassis.push_back(std::make_unique<btRigidBody>(info));
        chassis.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(chassis.back().get());
        vehicles.push_back(std::make_unique<btRaycastVehicle>(tuning, chassis.back().get(), &raycaster));
        btRaycastVehicle& vehicle = *vehicles.back();
        vehicle.setCoordinateSystem(0, 1, 2);
        for (int w = 0; w < 4; ++w) {
            const engine::Vector3& mount = Mounts[w];
            // The spring is relaxed at TargetPosition of the travel, as the wheel collider's.
            vehicle.addWheel(btVector3(mount.x, mount.y, mount.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                             Travel * (1 - Target), Radius, tuning, w < 2);
        }
        world.addAction(&vehicle);
    }
    world.addAction(&stopClock);
    for (int i = 0; i < WarmUpSteps; ++i) world.stepSimulation(Step, 0, Step);
    for (auto& vehicle : vehicles)
        for (int w = 0; w < 4; ++w) vehicle->applyEngineForce(Throttle / Radius, w);
    timing = true;
    const auto begin = Clock::now();
    for (int i = 0; i < TimedSteps; ++i) world.stepSimulation(Step, 0, Step);
    run.StepSeconds = Since(begin);
    timing = false;
    for (auto& body : chassis) run.Speed += body->getLinearVelocity().length() / cars;
    world.removeAction(&startClock);
    world.removeAction(&stopClock);
    for (auto& vehicle : vehicles) world.removeAction(vehicle.get());
    for (auto& body : chassis) world.removeRigidBody(body.get());
    world.removeRigidBody(&ground);
    return run;
}

void BM_RaycastVehicle(benchmark::State& state) { Measure(state, "raycast vehicle", DriveRaycastVehicles); }
BENCHMARK(BM_RaycastVehicle)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

void PrintSummary() {
    std::printf("\nmicroseconds per car per fixed step (0.02 s), median of runs\n");
    std::printf("%5s | %26s | %26s | %13s\n", "cars", "wheel collider: step/wheels", "raycast vehicle: step/wheels",
                "ratio: step/wheels");
    for (int cars : {1, 10, 100}) {
        const auto own = Results().find({"wheel collider", cars});
        if (own == Results().end()) continue;
        const auto peer = Results().find({"raycast vehicle", cars});
        if (peer == Results().end()) {
            std::printf("%5d | %12.2f / %11.2f | %26s |\n", cars, own->second.StepMicroseconds,
                        own->second.WheelMicroseconds, "(not built: no Bullet headers)");
            continue;
        }
        std::printf("%5d | %12.2f / %11.2f | %12.2f / %11.2f | %5.2f / %5.2f\n", cars, own->second.StepMicroseconds,
                    own->second.WheelMicroseconds, peer->second.StepMicroseconds, peer->second.WheelMicroseconds,
                    own->second.StepMicroseconds / peer->second.StepMicroseconds,
                    own->second.WheelMicroseconds / peer->second.WheelMicroseconds);
    }
    const auto hundred = Results().find({"wheel collider", 100});
    if (hundred != Results().end()) {
        std::printf("100 cars: %.3f ms per fixed step in total (goal: under 2 ms)\n",
                    hundred->second.StepMicroseconds * 100 / 1000);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (const char* steps = std::getenv("WHEEL_BENCH_SUBSTEPS")) SubstepsBelow = std::atoi(steps);
    return bench::RunThenSummarise(argc, argv, PrintSummary);
}
