// Frame time against the number of point and spot lights in view: a night street (a 300 m
// ground, a road and 40 props under a dim moon) with 16 parked cars, each with two head-light
// spots ahead and two red points behind, seen from behind the first row; the benchmark's
// argument is how many of the 64 lamps are lit (the nearest first). A lit lamp should cost
// little more than a dark one: the frame-time rows from 0 to 32 lights should not jump.
// BM_LightsInView runs the render system with the null back end (culling, light choice and
// sorting only); BM_LightsInViewOffscreenGl draws through OpenGL into a 1280 x 720 offscreen
// image (Mesa's llvmpipe here: wall clock, driver time included, not a phone's GPU; run with
// LP_NUM_THREADS=2 for a two-core machine) and is skipped without a GL context.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

namespace {

using engine::Vector3;

constexpr int Cars = 16;
constexpr float FrameSeconds = 1.f / 60;

class NightStreet {
public:
    NightStreet(int litLamps, engine::Window* window) : _Window(window) {
        engine::Runtime::Get().Reset();
        engine::Scene& scene = engine::Runtime::Get().ActiveScene();
        _Box = engine::MeshBuilder::Box();
        _Asphalt.Color = engine::Color{0.2f, 0.2f, 0.22f, 1};
        _Grass.Color = engine::Color{0.25f, 0.4f, 0.2f, 1};
        _Paint.Color = engine::Color{0.1f, 0.2f, 0.7f, 1};
        auto addBox = [&](const char* name, const Vector3& position, const Vector3& scale, engine::Material& material) {
            engine::SceneObject& object = scene.CreateObject(name);
            object.GetTransform().SetPosition(position);
            object.GetTransform().SetLocalScale(scale);
            object.AddComponent<engine::MeshFilter>().SharedMesh = _Box.get();
            object.AddComponent<engine::MeshRenderer>().SharedMaterials = {&material};
            return &object;
        };
        addBox("Ground", {0, -0.5f, 0}, {300, 1, 300}, _Grass);
        addBox("Road", {0, -0.49f, 40}, {14, 1, 180}, _Asphalt);
        for (int i = 0; i < 40; ++i) {
            addBox("Prop", {i % 2 ? 10.f : -10.f, 1.5f, static_cast<float>(i / 2) * 8 - 20}, {1, 3, 1}, _Paint);
        }
        // Two rows of cars facing away from the camera, the nearest lamps first.
        std::vector<engine::Light*> lamps;
        for (int i = 0; i < Cars; ++i) {
            const float x = i % 2 ? 2.5f : -2.5f;
            const float z = static_cast<float>(i / 2) * 9.f;
            engine::SceneObject* car = addBox("Car", {x, 0.7f, z}, {1.8f, 1.2f, 4.2f}, _Paint);
            for (int side = -1; side <= 1; side += 2) {
                engine::SceneObject& head = scene.CreateObject("Head Light", &car->GetTransform());
                head.GetTransform().SetPositionAndRotation({x + 0.6f * side, 0.7f, z + 2.15f},
                                                           engine::math::Euler({8, 0, 0}));
                auto& spot = head.AddComponent<engine::Light>();
                spot.Type = engine::LightType::Spot;
                spot.Color = engine::Color{1, 0.97f, 0.85f, 1};
                spot.Intensity = 2;
                spot.Range = 25;
                spot.SpotAngle = 60;
                engine::SceneObject& tail = scene.CreateObject("Tail Light", &car->GetTransform());
                tail.GetTransform().SetPosition({x + 0.65f * side, 0.7f, z - 2.2f});
                auto& point = tail.AddComponent<engine::Light>();
                point.Color = engine::Color{1, 0.1f, 0.05f, 1};
                point.Range = 4;
                lamps.push_back(&point);
                lamps.push_back(&spot);
            }
        }
        for (std::size_t i = 0; i < lamps.size(); ++i) lamps[i]->SetEnabled(static_cast<int>(i) < litLamps);
        engine::SceneObject& moon = scene.CreateObject("Moon");
        moon.GetTransform().SetRotation(engine::math::Euler({40, 30, 0}));
        auto& moonLight = moon.AddComponent<engine::Light>();
        moonLight.Type = engine::LightType::Directional;
        moonLight.Intensity = 0.08f;
        engine::SceneObject& eye = scene.CreateObject("Camera");
        eye.Tag = "MainCamera";
        eye.GetTransform().SetPositionAndRotation({0, 4, -12}, engine::math::Euler({12, 0, 0}));
        eye.AddComponent<engine::Camera>();
        _System = &scene.Service<engine::RenderSystem>();
        _System->Sky.ZenithColor = engine::Color{0.01f, 0.015f, 0.04f, 1};
        _System->Sky.HorizonColor = engine::Color{0.04f, 0.05f, 0.09f, 1};
        _System->Sky.AmbientIntensity = 0.15f;
        for (int i = 0; i < 10; ++i) Frame();
    }
    ~NightStreet() { engine::Runtime::Get().Reset(); }

    void Frame() {
        _System->RenderFrame(FrameSeconds);
        if (_Window != nullptr) _Window->Present();
    }
    const engine::RenderSystem& System() const { return *_System; }

private:
    std::unique_ptr<engine::Mesh> _Box;
    engine::Material _Asphalt, _Grass, _Paint;
    engine::RenderSystem* _System = nullptr;
    engine::Window* _Window;
};

void RunFrames(benchmark::State& state, engine::Window* window) {
    engine::Log::SetEchoToStderr(false);
    engine::RenderSystem::SetDefaultBackEnd(window ? &window->BackEnd() : nullptr);
    {
        NightStreet street(static_cast<int>(state.range(0)), window);
        for (auto _ : state) street.Frame();
        state.counters["lights"] = street.System().Stats().Lights;
        state.counters["draw_items"] = street.System().Stats().DrawItems;
    }
    engine::RenderSystem::SetDefaultBackEnd(nullptr);
}

void BM_LightsInView(benchmark::State& state) { RunFrames(state, nullptr); }

void BM_LightsInViewOffscreenGl(benchmark::State& state) {
    engine::Window window;
    engine::WindowConfig config;
    config.Offscreen = true;
    if (!window.Open(config)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    state.SetLabel(window.Description());
    RunFrames(state, &window);
}

BENCHMARK(BM_LightsInView)->Arg(0)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->ArgName("lit")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LightsInViewOffscreenGl)
    ->Arg(0)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->ArgName("lit")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
