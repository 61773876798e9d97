#pragma once
// The content car on real physics with sounds of the test's own: tone clips made in code,
// three sources under a "Test Sounds" object, a camera that sees the car, and a pin that
// holds chosen vehicle and wheel state after the car's own physics step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackEnd.h"
#include "engine/render/RenderSystem.h"
#include "game/core/GroundConfig.h"
#include "game/fx/VehicleSFX.h"
#include "tests/engine/audio/AudioFixture.h"
#include "tests/game/core/DrivingFixture.h"

namespace fxtest {

using engine::AudioClip;
using engine::AudioSource;
using engine::SceneObject;
using engine::Vector3;
using game::GroundType;
using game::VehicleSFX;

// Runs `Apply` in every physics step; added after the car, so it runs after the car's own
// step and before anything added later (the test's sounds).
class Pin : public engine::Component {
public:
    std::function<void()> Apply;
    void OnFixedUpdate() override {
        if (Apply) Apply();
    }
};

struct TestSounds {
    VehicleSFX* Sfx = nullptr;
    AudioSource* Wheels = nullptr;   // WheelsEffectSourceRef
    AudioSource* Friction = nullptr; // FrictionEffectSourceRef
    AudioSource* Other = nullptr;    // OtherEffectsSource
};

class SoundsFixture : public gametest::DrivingFixture {
protected:
    // Clips: one second of a tone each, so one-shots can be measured on the loopback output.
    std::unique_ptr<AudioClip> RollAsphalt = audiotest::Tone(300, 1.0);
    std::unique_ptr<AudioClip> SkidAsphalt = audiotest::Tone(900, 1.0);
    std::unique_ptr<AudioClip> RollSand = audiotest::Tone(200, 1.0);
    std::unique_ptr<AudioClip> SkidSand = audiotest::Tone(700, 1.0);
    std::unique_ptr<AudioClip> KnockLow = audiotest::Tone(440, 0.5);
    std::unique_ptr<AudioClip> KnockMedium = audiotest::Tone(440, 0.5);
    std::unique_ptr<AudioClip> KnockHigh = audiotest::Tone(440, 0.5);
    std::unique_ptr<AudioClip> Hit = audiotest::Tone(440, 0.5);
    std::unique_ptr<AudioClip> HitLight = audiotest::Tone(440, 0.5);
    std::unique_ptr<AudioClip> Scrape = audiotest::Tone(1500, 1.0);
    std::unique_ptr<AudioClip> ScrapeSoft = audiotest::Tone(600, 1.0);
    std::unique_ptr<AudioClip> Shards = audiotest::Tone(5000, 0.5);

    // Ground records the pin can put under the wheels.
    game::GroundConfig Asphalt{"Asphalt", GroundType::Asphalt, nullptr, nullptr, false, false, 1.f};
    game::GroundConfig Sand{"Sand", GroundType::Sand, nullptr, nullptr, false, false, 1.f};
    game::GroundConfig Gravel{"Gravel", GroundType::Gravel, nullptr, nullptr, false, false, 1.f};

    void SetUp() override {
        _SavedAudio = engine::AudioSystem::DefaultConfig();
        UseAudio(engine::AudioOutput::Null);
        DrivingFixture::SetUp();
        CurrentScene().Service<engine::RenderSystem>().SetBackEnd(&_RenderBackEnd);
    }
    void TearDown() override {
        DrivingFixture::TearDown();
        engine::AudioClip::UnloadAll();
        engine::AudioSystem::SetDefaultConfig(_SavedAudio);
    }

    // The output the scene's audio system opens with; call before anything touches audio.
    static void UseAudio(engine::AudioOutput output) {
        engine::AudioSystemConfig config;
        config.Output = output;
        engine::AudioSystem::SetDefaultConfig(config);
    }
    engine::AudioSystem& Audio() { return CurrentScene().Service<engine::AudioSystem>(); }

    engine::Transform& AddCamera(const Vector3& position, const Vector3& forward) {
        SceneObject& object = CurrentScene().CreateObject("Camera");
        object.Tag = "MainCamera";
        object.GetTransform().SetPositionAndRotation(position, engine::math::LookRotation(forward));
        object.AddComponent<engine::Camera>();
        return object.GetTransform();
    }

    // The content car on a pad, seen by a camera behind it, with the pin on its root.
    game::CarController& ParkedCar(Vector3 position = Vector3(0, 0.05f, 0)) {
        if (!_Pad) {
            Strip("Pad", -40.f, 40.f, -20.f, 60.f, GroundType::Asphalt);
            AddCamera(Vector3(0, 3, -14), Vector3(0, 0, 1));
            _Pad = true;
        }
        game::CarController& car = Spawn("prefabs/Car", position);
        car.GetObject().AddComponent<Pin>();
        return car;
    }
    static Pin& PinOf(game::CarController& car) { return *car.GetComponent<Pin>(); }

    // Replaces the car's own sounds with the test's: every feature on, its own clips, then
    // `configure` may change anything before the sounds wake.
    TestSounds AddSounds(game::CarController& car, const std::function<void(TestSounds&)>& configure = {}) {
        if (engine::Transform* own = car.GetTransform().Find("Sounds")) CurrentScene().Destroy(own->GetObject());
        // The effects also listen to the car's collisions; these tests count the sounds' own handlers.
        if (engine::Transform* effects = car.GetTransform().Find("Effects")) CurrentScene().Destroy(effects->GetObject());
        SceneObject& root = CurrentScene().CreateObject("Test Sounds", &car.GetTransform());
        root.SetActive(false);
        const auto source = [&](const char* name, const AudioClip* clip, bool loop) -> AudioSource& {
            SceneObject& object = CurrentScene().CreateObject(name, &root.GetTransform());
            auto& added = object.AddComponent<AudioSource>();
            added.PlayOnAwake = false;
            added.Loop = loop;
            added.Clip = const_cast<AudioClip*>(clip);
            return added;
        };
        TestSounds sounds;
        sounds.Wheels = &source("Wheels", RollAsphalt.get(), true);
        sounds.Friction = &source("Friction", Scrape.get(), true);
        sounds.Other = &source("Other Effects", nullptr, false);
        VehicleSFX& sfx = root.AddComponent<VehicleSFX>();
        sounds.Sfx = &sfx;
        sfx.LowSuspensionClip = KnockLow.get();
        sfx.MediumSuspensionClip = KnockMedium.get();
        sfx.HighSuspensionClip = KnockHigh.get();
        sfx.WheelsEffectSourceRef = sounds.Wheels;
        sfx.GroundSounds = {GroundEntry(GroundType::Asphalt, RollAsphalt.get(), SkidAsphalt.get()),
                            GroundEntry(GroundType::Sand, RollSand.get(), SkidSand.get())};
        sfx.DefaultCollisionClip = Hit.get();
        sfx.FrictionEffectSourceRef = sounds.Friction;
        sfx.DefaultFrictionClip = Scrape.get();
        sfx.EasyShardsClip = sfx.MediumShardsClip = sfx.HardShardsClip = Shards.get();
        sfx.OtherEffectsSource = sounds.Other;
        if (configure) configure(sounds);
        root.SetActive(true);
        return sounds;
    }

    static game::GroundSound GroundEntry(GroundType type, AudioClip* idle, AudioClip* slip) {
        game::GroundSound entry;
        entry.GroundType = type;
        entry.IdleGroundClip = idle;
        entry.SlipGroundClip = slip;
        return entry;
    }
    static game::ColissionEvent Event(AudioClip* clip, engine::LayerMask mask, float min, float max) {
        game::ColissionEvent event;
        event.AudioClip = clip;
        event.CollisionMask = mask;
        event.MinMagnitudeCollision = min;
        event.MaxMagnitudeCollision = max;
        return event;
    }

    // A contact as the car's collision hooks report it: with `other` (a collider of a body or
    // of the static world) at a relative velocity.
    static engine::Collision Contact(engine::Collider& other, const Vector3& relativeVelocity) {
        engine::Collision collision;
        collision.Other = &other;
        collision.OtherBody = other.GetComponentInParent<engine::Rigidbody>();
        collision.RelativeVelocity = relativeVelocity;
        return collision;
    }
    // A box far from the car on `layer`, with a free body when `moving`.
    engine::BoxCollider& Obstacle(const std::string& name, int layer, bool moving) {
        SceneObject& object = CurrentScene().CreateObject(name);
        object.SetLayer(layer);
        object.GetTransform().SetPosition(Vector3(30, 0.5f + 3.f * static_cast<float>(_Obstacles++), 50));
        auto& box = object.AddComponent<engine::BoxCollider>();
        if (moving) {
            object.AddComponent<engine::Rigidbody>();
        }
        return box;
    }

    // Level of the scene's loopback output over the next 0.1 s, relative to a full-volume 2D
    // one-shot of the same tone.
    double LevelOfOutput() {
        if (_FullLevel == 0) {
            engine::AudioSystem reference(engine::AudioSystemConfig{engine::AudioOutput::Loopback, {}, 48000});
            reference.PlayOneShot(Hit.get(), {});
            reference.RenderSamples(1200);
            _FullLevel = audiotest::ChannelRms(reference.RenderSamples(4800), 0);
        }
        Audio().RenderSamples(1200);
        return audiotest::ChannelRms(Audio().RenderSamples(4800), 0) / _FullLevel;
    }

private:
    engine::AudioSystemConfig _SavedAudio;
    engine::NullRenderBackEnd _RenderBackEnd{640, 360};
    double _FullLevel = 0;
    bool _Pad = false;
    int _Obstacles = 0;
};

} // namespace fxtest
