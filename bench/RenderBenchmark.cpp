// CPU cost of one rendered frame with the null back end (no driver time): about 400 mesh
// renderers (20 moving cars of 5 parts and 300 static props), 8 point and spot lights and a
// shadow-casting sun, 2,000 live particles in 8 systems and 8 trails, one camera. Covers the
// render system's whole frame: effect simulation, culling, light choice, sorting, the
// shadow casters, packing particles and trails, and the (empty) overlay event. Also counts
// heap allocations per frame, which must stay at zero once the buffers have grown.
// BM_RenderFrameOffscreenGl draws the same frame through OpenGL into a 1280 x 720 offscreen
// image (Mesa's llvmpipe here: driver time included, wall clock, not a phone's GPU); it is
// skipped when no GL context can be made.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Window.h"

namespace {
std::atomic<long long> gAllocations{0};
} // namespace

// The replaced global operators pair new with malloc on purpose; GCC cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using engine::Vector3;

constexpr float FrameSeconds = 1.f / 60;

class RenderScene {
public:
    // With a window, every frame waits for the driver to finish drawing it.
    RenderScene(bool shadows, engine::Window* window) : _Window(window) {
        engine::Runtime::Get().Reset();
        engine::Scene& scene = engine::Runtime::Get().ActiveScene();
        _Box = engine::MeshBuilder::Box({1.8f, 1.2f, 4.2f});
        _Wheel = engine::MeshBuilder::Cylinder(0.33f, 0.25f, 16, engine::MeshAxis::X);
        _Prop = engine::MeshBuilder::Box({1, 3, 1});
        _Paint.Color = engine::Color{0.7f, 0.1f, 0.1f, 1};
        _Glass.Transparent = true;

        auto addRenderer = [](engine::SceneObject& object, engine::Mesh* mesh,
                              std::vector<engine::Ref<engine::Material>> materials) {
            object.AddComponent<engine::MeshFilter>().SharedMesh = mesh;
            object.AddComponent<engine::MeshRenderer>().SharedMaterials = std::move(materials);
        };
        // 20 cars: body (paint and glass slots) and four wheels, driving in circles.
        for (int i = 0; i < 20; ++i) {
            engine::SceneObject& car = scene.CreateObject("Car");
            addRenderer(car, _Box.get(), {&_Paint, &_Glass});
            for (int w = 0; w < 4; ++w) {
                engine::SceneObject& wheel = scene.CreateObject("Wheel", &car.GetTransform());
                wheel.GetTransform().SetLocalPosition({w % 2 ? 0.8f : -0.8f, -0.4f, w < 2 ? 1.4f : -1.4f});
                addRenderer(wheel, _Wheel.get(), {&_Paint});
            }
            _Cars.push_back(&car.GetTransform());
        }
        // 300 static props on a 200 m grid around the camera.
        for (int i = 0; i < 300; ++i) {
            engine::SceneObject& prop = scene.CreateObject("Prop");
            prop.GetTransform().SetPosition(
                {static_cast<float>(i % 20) * 10 - 95, 1.5f, static_cast<float>(i / 20) * 13 - 95});
            addRenderer(prop, _Prop.get(), {&_Paint});
        }
        // The sun and 8 local lights.
        engine::SceneObject& sun = scene.CreateObject("Sun");
        sun.GetTransform().SetRotation(engine::math::Euler({50, 30, 0}));
        auto& sunLight = sun.AddComponent<engine::Light>();
        sunLight.Type = engine::LightType::Directional;
        sunLight.Shadows = shadows;
        for (int i = 0; i < 8; ++i) {
            engine::SceneObject& lamp = scene.CreateObject("Lamp");
            lamp.GetTransform().SetPosition({static_cast<float>(i) * 12 - 42, 4, 20});
            auto& light = lamp.AddComponent<engine::Light>();
            light.Type = i % 2 ? engine::LightType::Spot : engine::LightType::Point;
            light.Range = 15;
        }
        // 8 particle systems of 250 live particles each (125 per second for 2 s).
        for (int i = 0; i < 8; ++i) {
            engine::SceneObject& smoke = scene.CreateObject("Smoke");
            smoke.GetTransform().SetPosition({static_cast<float>(i) * 6 - 21, 0.5f, 15});
            auto& system = smoke.AddComponent<engine::ParticleSystem>();
            system.RandomSeed = 1 + static_cast<std::uint32_t>(i);
            system.EmissionRateOverTime = 125;
            system.StartLifetime = 2.f;
            system.StartSpeed = engine::MinMaxFloat(0.5f, 1.5f);
            system.StartSize = engine::MinMaxFloat(0.3f, 0.6f);
            system.GravityModifier = -0.05f;
            system.SizeOverLifetimeEnabled = true;
            system.SizeOverLifetime = engine::AnimationCurve::Linear(0, 0.5f, 1, 2);
            system.ColorOverLifetimeEnabled = true;
            system.MaxParticles = 400;
            system.Play();
            _Systems.push_back(&system);
        }
        // 8 trails behind the first cars' rear wheels.
        for (int i = 0; i < 8; ++i) {
            engine::SceneObject& mark = scene.CreateObject("SkidMark", _Cars[static_cast<std::size_t>(i)]);
            mark.GetTransform().SetLocalPosition({0.8f, -0.7f, -1.4f});
            auto& trail = mark.AddComponent<engine::TrailRenderer>();
            trail.Time = 3;
            trail.MinVertexDistance = 0.25f;
            trail.StartWidth = trail.EndWidth = 0.25f;
        }
        engine::SceneObject& eye = scene.CreateObject("Camera");
        eye.Tag = "MainCamera";
        eye.GetTransform().SetPosition({0, 8, -30});
        eye.GetTransform().SetRotation(engine::math::Euler({15, 0, 0}));
        eye.AddComponent<engine::Camera>();
        _System = &scene.Service<engine::RenderSystem>();
        // Three seconds in: the particle counts and trail lengths are at their steady state.
        for (int i = 0; i < 180; ++i) Frame();
    }
    ~RenderScene() { engine::Runtime::Get().Reset(); }

    void Frame() {
        _Time += FrameSeconds;
        for (std::size_t i = 0; i < _Cars.size(); ++i) {
            const float angle = _Time * 0.5f + static_cast<float>(i) * 0.314f;
            const float radius = 20 + static_cast<float>(i);
            _Cars[i]->SetPositionAndRotation({std::sin(angle) * radius, 0.6f, std::cos(angle) * radius},
                                             engine::math::Euler({0, angle * engine::math::Rad2Deg + 90, 0}));
        }
        _System->RenderFrame(FrameSeconds);
        if (_Window != nullptr) _Window->Present();
    }
    const engine::RenderSystem& System() const { return *_System; }

private:
    std::unique_ptr<engine::Mesh> _Box, _Wheel, _Prop;
    engine::Material _Paint, _Glass;
    std::vector<engine::Transform*> _Cars;
    std::vector<engine::ParticleSystem*> _Systems;
    engine::RenderSystem* _System = nullptr;
    engine::Window* _Window;
    float _Time = 0;
};

void RunFrames(benchmark::State& state, bool shadows, engine::Window* window = nullptr) {
    engine::Log::SetEchoToStderr(false);
    engine::RenderSystem::SetDefaultBackEnd(window ? &window->BackEnd() : nullptr);
    RenderScene scene(shadows, window);
    const long long allocationsBefore = gAllocations.load();
    for (auto _ : state) scene.Frame();
    const auto frames = static_cast<double>(state.iterations());
    const engine::RenderStats& stats = scene.System().Stats();
    state.counters["allocs_per_frame"] = static_cast<double>(gAllocations.load() - allocationsBefore) / frames;
    state.counters["renderers"] = stats.Renderers;
    state.counters["visible"] = stats.VisibleRenderers;
    state.counters["draw_items"] = stats.DrawItems;
    state.counters["shadow_casters"] = stats.ShadowCasters;
    state.counters["lights"] = stats.Lights;
    state.counters["particles"] = stats.Particles;
    state.counters["trail_vertices"] = stats.TrailVertices;
    engine::RenderSystem::SetDefaultBackEnd(nullptr);
}

void BM_RenderFrame(benchmark::State& state) { RunFrames(state, true); }
void BM_RenderFrameWithoutShadows(benchmark::State& state) { RunFrames(state, false); }

void BM_RenderFrameOffscreenGl(benchmark::State& state) {
    engine::Window window;
    engine::WindowConfig config;
    config.Offscreen = true;
    if (!window.Open(config)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    state.SetLabel(window.Description());
    RunFrames(state, state.range(0) != 0, &window);
}

BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrameWithoutShadows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrameOffscreenGl)->Arg(1)->Arg(0)->ArgName("shadows")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
