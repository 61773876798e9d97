#pragma once
// The content car on real physics with effects of the test's own: emit-only particle systems
// made in code, a trail template, a camera that sees the car, and a pin that holds chosen
// vehicle and wheel state after the car's own physics step.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackEnd.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailRenderer.h"
#include "game/fx/VehicleVFX.h"
#include "tests/game/core/DrivingFixture.h"

namespace fxtest {

// Runs `Apply` in every physics step; added after the car, so it runs after the car's and the
// wheels' own steps and before the frame's updates read them.
class EffectsPin : public engine::Component {
public:
    std::function<void()> Apply;
    void OnFixedUpdate() override {
        if (Apply) Apply();
    }
};

class EffectsFixture : public gametest::DrivingFixture {
protected:
    static constexpr float TrailFadeTime = 0.5f; // s, Time of the test's trail template

    void SetUp() override {
        DrivingFixture::SetUp();
        CurrentScene().Service<engine::RenderSystem>().SetBackEnd(&_RenderBackEnd);
    }

    engine::Transform& AddCamera(const engine::Vector3& position, const engine::Vector3& forward) {
        engine::SceneObject& object = CurrentScene().CreateObject("Camera");
        object.Tag = "MainCamera";
        object.GetTransform().SetPositionAndRotation(position, engine::math::LookRotation(forward));
        object.AddComponent<engine::Camera>();
        return object.GetTransform();
    }
    engine::Transform& Camera() { return *_Camera; }

    // The content car parked on a pad, seen by a camera behind it, with the pin on its root.
    game::CarController& ParkedCar(const engine::Vector3& position = engine::Vector3(0, 0.05f, 0)) {
        if (_Camera == nullptr) {
            Strip("Pad", -40.f, 40.f, -20.f, 60.f, game::GroundType::Asphalt);
            _Camera = &AddCamera(engine::Vector3(0, 3, -14), engine::Vector3(0, 0, 1));
        }
        game::CarController& car = Spawn("prefabs/Car", position);
        car.GetObject().AddComponent<EffectsPin>();
        return car;
    }
    static EffectsPin& PinOf(game::CarController& car) { return *car.GetComponent<EffectsPin>(); }

    // An emit-only system: it never plays by itself, and its particles live long enough that
    // none dies between the emission and the check.
    engine::ParticleSystem& System(const std::string& name, engine::Transform* parent = nullptr) {
        engine::SceneObject& object = CurrentScene().CreateObject(name, parent);
        object.SetActive(false); // woken with its settings, so it does not play on awake
        auto& system = object.AddComponent<engine::ParticleSystem>();
        system.PlayOnAwake = false;
        system.EmissionRateOverTime = 0;
        system.StartLifetime = 1000.f;
        system.StartSize = 1000.f;
        system.StartSpeed = 0.f;
        system.MaxParticles = 100000;
        object.SetActive(true);
        return system;
    }

    // Replaces the car's own effects with a `T` of the test's: a "Test Effects" object under
    // the car with a trail template child; `configure` sets fields before the component wakes.
    template <class T>
    T& AddEffects(game::CarController& car, const std::function<void(T&, engine::Transform&)>& configure = {}) {
        if (engine::Transform* own = car.GetTransform().Find("Effects")) CurrentScene().Destroy(own->GetObject());
        engine::SceneObject& root = CurrentScene().CreateObject("Test Effects", &car.GetTransform());
        root.SetActive(false);
        engine::SceneObject& trailObject = CurrentScene().CreateObject("Trail", &root.GetTransform());
        auto& trail = trailObject.AddComponent<engine::TrailRenderer>();
        trail.Time = TrailFadeTime;
        T& effects = root.AddComponent<T>();
        effects.TrailRef = &trail;
        if (configure) configure(effects, root.GetTransform());
        root.SetActive(true);
        return effects;
    }

    // Frames until the car's visibility answer has been refreshed with the camera on it.
    void UntilSeen(game::CarController& car) {
        Frames(30, Step);
        ASSERT_TRUE(car.VehicleIsVisible());
    }

private:
    engine::NullRenderBackEnd _RenderBackEnd{640, 360};
    engine::Transform* _Camera = nullptr;
};

} // namespace fxtest
