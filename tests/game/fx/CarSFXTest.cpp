/*
 * Runs cars through simulated frames and compares what CarSFX makes their audio sources do with
 * worked-out volumes, pitches and one-shot counts, or with the frequency heard in a loopback
 * rendering. Most tests park a car, swap its sounds for a set built by AddCarSounds, and pin the
 * car's state through PinOf(car).Apply, which reads test locals. A change to such a local reaches
 * the sources only after a following Frames call. Tests that listen select loopback output first
 * and give clips distinct tones, so that a measured frequency tells which clip plays and at what
 * pitch.
 */
#include "game/fx/CarSFX.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Telemetry.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/CarController.h"
#include "tests/game/fx/SoundsFixture.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::LogLevel;
using engine::SceneObject;
using engine::Vector3;
using fxtest::SoundsFixture;
using game::CarSFX;

// At the pitches 0.5 to 1.5 used below this is heard as 100 to 300 Hz. A one-second clip holds 200
// whole cycles, so it loops without a jump that could upset the frequency count.
constexpr double EngineToneHz = 200;

// Plain pointers into the scene, which owns the sources. Engine is the template: CarSFX destroys
// it at start when it holds none of the layer clips, so a test of that case must keep an
// engine::Ref instead of reading this pointer afterwards.
struct CarSounds {
    CarSFX* Sfx = nullptr;
    AudioSource* Other = nullptr;  // OtherEffectsSource
    AudioSource* Engine = nullptr; // EngineSourceRef
    AudioSource* Turbo = nullptr;
    AudioSource* Boost = nullptr;
    AudioSource* Wind = nullptr;
};

// Owns the clips and builds the sound set. Sources and CarSFX get raw pointers to the clips, so a
// clip must not be replaced while a car's sounds still use it.
class CarSFXTest : public SoundsFixture {
protected:
    // The engine layers share one tone, so the output's frequency is the tone times the layer
    // pitch however the layers are mixed.
    std::unique_ptr<AudioClip> EngineLow = audiotest::Tone(EngineToneHz, 1.0);
    std::unique_ptr<AudioClip> EngineMedium = audiotest::Tone(EngineToneHz, 1.0);
    std::unique_ptr<AudioClip> EngineHigh = audiotest::Tone(EngineToneHz, 1.0);
    std::unique_ptr<AudioClip> Silence = audiotest::Blank(1.0);
    // Start and stop lie an octave apart, far beyond the 1% tolerance of the checks, so HeardHz
    // can tell them from one another.
    std::unique_ptr<AudioClip> Start = audiotest::Tone(300, 0.5);
    std::unique_ptr<AudioClip> Stop = audiotest::Tone(600, 0.5);
    std::unique_ptr<AudioClip> BlowOff = audiotest::Tone(440, 3.0); // long, so plays in a row overlap
    // The three pops must stay well apart in frequency: the backfire test recognises the chosen
    // clip by its tone alone.
    std::unique_ptr<AudioClip> Pop1 = audiotest::Tone(300, 0.5);
    std::unique_ptr<AudioClip> Pop2 = audiotest::Tone(500, 0.5);
    std::unique_ptr<AudioClip> Pop3 = audiotest::Tone(800, 0.5);

    // Replaces the car's own sounds with a CarSFX of the test's: 2D sources (the turbo, boost
    // and wind ones silent, so the loopback output holds the engine and one-shots only), every
    // car feature on, no wheel or scrape sounds; `configure` may change anything before the
    // sounds wake.
    CarSounds AddCarSounds(game::CarController& car, const std::function<void(CarSounds&)>& configure = {}) {
        if (engine::Transform* own = car.GetTransform().Find("Sounds")) CurrentScene().Destroy(own->GetObject());
        SceneObject& root = CurrentScene().CreateObject("Test Sounds", &car.GetTransform());
        // Kept inactive while sources and CarSFX are added, so that none of them wakes half wired.
        // SetActive(true) at the end wakes the whole set together.
        root.SetActive(false);
        const auto source = [&](const char* name, const AudioClip* clip, bool playOnAwake) -> AudioSource& {
            SceneObject& object = CurrentScene().CreateObject(name, &root.GetTransform());
            auto& added = object.AddComponent<AudioSource>();
            added.PlayOnAwake = playOnAwake;
            added.Loop = true;
            added.Clip = const_cast<AudioClip*>(clip);
            return added;
        };
        CarSounds sounds;
        sounds.Other = &source("Other Effects", nullptr, false);
        // One-shots for starting, stopping, blow-offs and backfires go through this source, which
        // has no clip of its own to loop.
        sounds.Other->Loop = false;
        sounds.Engine = &source("Engine", EngineLow.get(), true);
        sounds.Turbo = &source("Turbo", Silence.get(), true);
        // Boost and wind do not play on waking, so when a test finds them playing, CarSFX must
        // have started them. The engine template and the turbo whine do play from the start.
        sounds.Boost = &source("Boost", Silence.get(), false);
        sounds.Wind = &source("Wind", Silence.get(), false);
        CarSFX& sfx = root.AddComponent<CarSFX>();
        sounds.Sfx = &sfx;
        sfx.OtherEffectsSource = sounds.Other;
        sfx.EngineSourceRef = sounds.Engine;
        sfx.StartEngineClip = Start.get();
        sfx.StopEngineClip = Stop.get();
        sfx.LowEngineClip = EngineLow.get();
        sfx.MediumEngineClip = EngineMedium.get();
        sfx.HighEngineClip = EngineHigh.get();
        sfx.TurboSource = sounds.Turbo;
        sfx.TurboBlowOffClip = BlowOff.get();
        sfx.BoostSource = sounds.Boost;
        sfx.BackFireClips = {Pop1.get(), Pop2.get(), Pop3.get()};
        sfx.SpeedWindSource = sounds.Wind;
        // Runs after the default wiring, so it can override any of it, and before the wake-up, so
        // that start-up already sees the changes.
        if (configure) configure(sounds);
        root.SetActive(true);
        return sounds;
    }

    // The engine held after each of the car's steps: on or off at an rpm.
    void HoldEngine(game::CarController& car, const bool* on, const float* rpm) {
        // The two pointers are captured by value and read after each step, so the caller's
        // variables must outlive the frames it runs. Writing to them is how a test changes engine
        // state midway.
        PinOf(car).Apply = [&car, on, rpm] {
            car.EngineIsOn = *on;
            car.EngineRPM = *rpm;
        };
    }
    // No engine sound at all: the template is neither wired nor playing.
    static void NoEngine(CarSounds& s) {
        s.Sfx->EngineSourceRef = nullptr;
        // Clearing the reference alone would leave the source to start by itself on waking, and
        // its 200 Hz tone would mix into what HeardHz measures.
        s.Engine->PlayOnAwake = false;
    }
    // Maps r from 0 to 1 onto the car's own rpm range, the inverse of the InverseLerp used for the
    // expected pitch: in a range of 1000 to 7000, r = 0.5 gives 4000.
    static float RpmAt(const game::CarController& car, float r) { return car.MinRPM() + (car.MaxRPM() - car.MinRPM()) * r; }

    // Frequency of the loopback output over the next 0.25 s.
    double HeardHz() {
        // The first 1200 samples, a tenth of the measured stretch, are thrown away so that a
        // change just made has passed before counting begins. Both renderings together use up
        // 0.275 s of sound, which still fits into the shortest tone of 0.5 s.
        Audio().RenderSamples(1200);
        return audiotest::ZeroCrossingHz(Audio().RenderSamples(12000), 0, Audio().SampleRate());
    }
};

// Uses the prefabs' own sounds, not AddCarSounds, so it guards the content wiring: a prefab that
// loses a clip or source fails here. Expected pitches are computed from the component's own
// limits, leaving designers free to tune them.
TEST_F(CarSFXTest, ContentCarAndTruckLayerTheirEnginesAndFollowTheRpm) {
    Runway();
    struct Vehicle {
        const char* Prefab;
        float X;
        bool Boost;
    };
    for (const Vehicle& vehicle : {Vehicle{"prefabs/Car", -8.f, true}, Vehicle{"prefabs/Truck", 8.f, false}}) {
        SCOPED_TRACE(vehicle.Prefab);
        game::CarController& car = Spawn(vehicle.Prefab, Vector3(vehicle.X, 0.05f, 0), {Throttle(0, 1)});
        // Needed for the telemetry check below: the engine_sound record is written for the
        // player's car. The flag is cleared at the end of the pass because the first vehicle stays
        // in the scene while the second one is tested.
        car.IsPlayerVehicle = true;
        Run(3.f);
        EXPECT_EQ(Logged.Errors(), 0);

        auto* sfx = dynamic_cast<CarSFX*>(car.GetVehicleSFX());
        ASSERT_NE(sfx, nullptr);
        EXPECT_EQ(sfx->GetObject().Name, "Sounds");
        EXPECT_TRUE(sfx->Enabled());
        EXPECT_EQ(sfx->Car.Get(), &car);
        EXPECT_TRUE(sfx->StartEngineClip && sfx->StopEngineClip && sfx->OtherEffectsSource && sfx->TurboBlowOffClip);
        EXPECT_FALSE(sfx->BackFireClips.empty());
        EXPECT_LT(sfx->MinEnginePitch, sfx->MaxEnginePitch);

        // Three layers made from the template, which became the low one.
        ASSERT_EQ(sfx->EngineSources.size(), 3u);
        EXPECT_EQ(sfx->EngineSourcesRanges, (std::vector<float>{0.3f, 0.6f, 1.f}));
        EXPECT_EQ(sfx->EngineSources[0].Get(), sfx->EngineSourceRef.Get());
        const engine::Ref<AudioClip>* clips[] = {&sfx->LowEngineClip, &sfx->MediumEngineClip, &sfx->HighEngineClip};
        for (int i = 0; i < 3; ++i) {
            const AudioSource& layer = *sfx->EngineSources[static_cast<std::size_t>(i)];
            EXPECT_EQ(layer.GetObject().Name, "Engine source (" + std::to_string(i) + ")");
            EXPECT_EQ(layer.Clip.Get(), clips[i]->Get());
            EXPECT_EQ(layer.GetTransform().Parent(), &sfx->GetTransform());
        }

        // Driving: the engine runs and every layer sounds at the rpm's pitch.
        ASSERT_TRUE(car.EngineIsOn);
        ASSERT_GT(car.EngineRPM, car.MinRPM());
        // The rpm is whatever the drive reached, so the expected pitch is worked out from it: the
        // rpm's place between idle and maximum picks the same place between MinEnginePitch and
        // MaxEnginePitch.
        const float r = engine::math::InverseLerp(car.MinRPM(), car.MaxRPM(), car.EngineRPM);
        const float pitch = sfx->MinEnginePitch + (sfx->MaxEnginePitch - sfx->MinEnginePitch) * r;
        for (const auto& layer : sfx->EngineSources) EXPECT_NEAR(layer->Pitch, pitch, 1e-3f);
        const engine::Telemetry::Record record = engine::Telemetry::Capture();
        ASSERT_TRUE(record.contains("engine_sound"));
        EXPECT_NEAR(record["engine_sound"]["pitch"].get<float>(), sfx->EngineSources[0]->Pitch, 1e-6f);

        // The whine plays by itself; only the car boosts.
        ASSERT_TRUE(sfx->TurboSource);
        EXPECT_TRUE(sfx->TurboSource->IsPlaying());
        EXPECT_EQ(static_cast<bool>(sfx->BoostSource), vehicle.Boost);
        ASSERT_TRUE(sfx->SpeedWindSource);
        car.IsPlayerVehicle = false;
    }
}

// With no vehicle above it, two errors are expected, one for the missing vehicle and one for the
// missing car. A vehicle that is no car gives the second alone. Either way CarSFX must disable
// itself, make no layers and leave UpdateAction without subscribers.
TEST_F(CarSFXTest, WithoutACarItLogsTheCarsErrorAndTurnsItselfOff) {
    struct Case {
        const char* Name;
        bool Vehicle;
        const char* VehicleError;
    };
    const Case cases[] = {
        {"no vehicle at all", false, "[Lonely Sounds] VehicleSFX without VehicleController in parent"},
        {"a vehicle that is no car", true, nullptr},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        Logged.Clear();
        SceneObject& parent = item.Vehicle ? SleepingPlainVehicle("Cart") : CurrentScene().CreateObject("Cart");
        // Put to sleep before the sounds are added below it, so that CarSFX wakes with its fields
        // filled in and the right parent chain to search.
        parent.SetActive(false);
        SceneObject& object = CurrentScene().CreateObject("Lonely Sounds", &parent.GetTransform());
        AudioSource& source = object.AddComponent<AudioSource>();
        CarSFX& sfx = object.AddComponent<CarSFX>();
        // One source stands in for all five references. With these and two engine clips set, the
        // absence of layers can only come from the missing car, not from missing wiring.
        sfx.OtherEffectsSource = sfx.EngineSourceRef = sfx.TurboSource = sfx.BoostSource = sfx.SpeedWindSource = &source;
        sfx.LowEngineClip = EngineLow.get();
        sfx.HighEngineClip = EngineHigh.get();
        parent.SetActive(true);
        // Several frames rather than one, so that an error repeated on each update would break the
        // count of one.
        Frames(3, Step);

        EXPECT_EQ(Logged.Count(LogLevel::Error, "[Lonely Sounds] CarSFX without CarController in parent"), 1);
        if (item.VehicleError) {
            EXPECT_EQ(Logged.Count(LogLevel::Error, item.VehicleError), 1);
        }
        EXPECT_EQ(Logged.Errors(), item.VehicleError ? 2 : 1);
        EXPECT_FALSE(sfx.Enabled());
        EXPECT_FALSE(sfx.Car);
        EXPECT_TRUE(sfx.EngineSources.empty());
        EXPECT_FALSE(sfx.UpdateAction.HasSubscribers());
        CurrentScene().Destroy(parent);
        Frames(1, Step);
    }
}

// Present clips become layers in the order low, medium, high, and the last range ends at 1: three
// clips give 0.3, 0.6, 1, two give 0.3, 1 and one gives 1. The template turns into the layer whose
// clip it already holds. If it holds none of them it is destroyed after being copied, and with no
// clips at all it stays as the engine source.
TEST_F(CarSFXTest, StartMakesOneLayerPerClipFromTheTemplate) {
    struct Case {
        const char* Name;
        const AudioClip *Low, *Medium, *High, *TemplateClip;
        std::vector<float> Ranges;
        int TemplateLayer; // -1: not a layer
        // Whether the template source still exists after start. It can be kept without being a
        // layer, as in the case with no clips.
        bool TemplateKept;
    };
    const Case cases[] = {
        {"three clips, the template holds the low one", EngineLow.get(), EngineMedium.get(), EngineHigh.get(), EngineLow.get(),
         {0.3f, 0.6f, 1.f}, 0, true},
        {"low and high, the template holds the high one", EngineLow.get(), nullptr, EngineHigh.get(), EngineHigh.get(),
         {0.3f, 1.f}, 1, true},
        {"medium only, the template holds another clip", nullptr, EngineMedium.get(), nullptr, Silence.get(), {1.f}, -1, false},
        {"no clips: the template is the engine", nullptr, nullptr, nullptr, EngineLow.get(), {1.f}, -1, true},
    };
    float x = -30.f;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        // The increment inside the call parks the cars at x = -20, -10, 0 and 10. Earlier cars
        // stay in the scene here, so they need the spacing.
        game::CarController& car = ParkedCar(Vector3(x += 10.f, 0.05f, 0));
        CarSounds sounds = AddCarSounds(car, [&](CarSounds& s) {
            s.Sfx->LowEngineClip = const_cast<AudioClip*>(item.Low);
            s.Sfx->MediumEngineClip = const_cast<AudioClip*>(item.Medium);
            s.Sfx->HighEngineClip = const_cast<AudioClip*>(item.High);
            s.Engine->Clip = const_cast<AudioClip*>(item.TemplateClip);
            // A value the checks do not expect, so that the pitch of 0 found later proves that
            // start-up set it.
            s.Engine->Pitch = 0.9f;
        });
        // Becomes false once its source is destroyed, which makes the third case testable without
        // touching a dead pointer.
        engine::Ref<AudioSource> reference = sounds.Engine;
        CurrentScene().RunStarts(); // the set-up alone, before any frame's work
        CarSFX& sfx = *sounds.Sfx;
        EXPECT_EQ(sfx.EngineSourcesRanges, item.Ranges);
        EXPECT_TRUE(sfx.UpdateAction.HasSubscribers());
        EXPECT_EQ(static_cast<bool>(reference), item.TemplateKept);

        std::vector<const AudioClip*> clips;
        for (const AudioClip* clip : {item.Low, item.Medium, item.High}) {
            // Skipping absent clips yields the expected layer order: with low and high alone, high
            // is layer 1, not layer 2.
            if (clip) clips.push_back(clip);
        }
        ASSERT_EQ(sfx.EngineSources.size(), clips.size());
        // The layers close the template's parent, in layer order.
        const auto& siblings = sfx.GetTransform().Children();
        // Must be an ASSERT: with fewer children than clips, the unsigned subtraction below would
        // wrap to a huge index.
        ASSERT_GE(siblings.size(), clips.size());
        const std::size_t first = siblings.size() - clips.size();
        for (std::size_t i = 0; i < clips.size(); ++i) {
            AudioSource& layer = *sfx.EngineSources[i];
            EXPECT_EQ(layer.Clip.Get(), clips[i]);
            EXPECT_EQ(layer.GetObject().Name, "Engine source (" + std::to_string(i) + ")");
            EXPECT_EQ(&layer.GetTransform(), siblings[first + i]);
            // True for at most one layer. With TemplateLayer at -1 no index matches, so each layer
            // has to be a copy.
            EXPECT_EQ(&layer == reference.Get(), static_cast<int>(i) == item.TemplateLayer);
            EXPECT_TRUE(layer.IsPlaying());
            EXPECT_TRUE(layer.Loop); // a copy keeps the template's settings
            // The parked car's engine is off: every layer starts silent.
            EXPECT_EQ(layer.Pitch, 0.f);
        }
        if (clips.empty()) {
            EXPECT_EQ(reference->Pitch, 0.f);
        }
    }
}

// The expected volumes follow from the ranges. A layer is full inside its range, fades in over the
// 0.2 of r below it and fades out over the 0.3 above it. At r = 0.45 with ranges 0.3, 0.6, 1, the
// low layer has 1 - 0.15 / 0.3 = 0.5, the medium one 1, and the high one 1 - 0.15 / 0.2 = 0.25.
TEST_F(CarSFXTest, LayersCrossFadeAndRiseInPitchWithTheRpm) {
    UseAudio(engine::AudioOutput::Loopback);
    struct Row {
        float R;
        std::vector<float> Volumes; // per layer
    };
    struct Case {
        const char* Name;
        bool Medium;
        std::vector<Row> Rows; // in rising rpm
    };
    const Case cases[] = {
        {"three layers",
         true,
         {{0.f, {1, 0, 0}},
          {0.05f, {1, 0, 0}},
          {0.2f, {1, 0.5f, 0}},
          {0.3f, {1, 1, 0}},
          {0.45f, {0.5f, 1, 0.25f}},
          {0.65f, {0, 0.8333333f, 1}},
          {0.75f, {0, 0.5f, 1}},
          {0.95f, {0, 0, 1}},
          {1.f, {0, 0, 1}}}},
        {"low and high", false, {{0.f, {1, 0}}, {0.2f, {1, 0.5f}}, {0.45f, {0.5f, 1}}, {0.7f, {0, 1}}, {0.9f, {0, 1}}}},
    };
    float x = -20.f;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        game::CarController& car = ParkedCar(Vector3(x += 10.f, 0.05f, 0));
        car.IsPlayerVehicle = true;
        CarSounds sounds = AddCarSounds(car, [&](CarSounds& s) {
            // Leaves the ranges 0.3 and 1, so the high layer takes over straight above the low
            // one.
            if (!item.Medium) s.Sfx->MediumEngineClip = nullptr;
        });
        bool on = true;
        float rpm = car.MinRPM();
        HoldEngine(car, &on, &rpm);
        CarSFX& sfx = *sounds.Sfx;
        double lastHz = 0;
        for (const Row& row : item.Rows) {
            SCOPED_TRACE("r " + std::to_string(row.R));
            rpm = RpmAt(car, row.R);
            Frames(1, Step);
            // Pitch runs from 0.5 at idle to 1.5 at maximum rpm and is shared by all layers,
            // whatever their volume: r = 0.45 gives 0.95.
            const float pitch = 0.5f + 1.f * row.R;
            ASSERT_EQ(sfx.EngineSources.size(), row.Volumes.size());
            for (std::size_t i = 0; i < row.Volumes.size(); ++i) {
                const AudioSource& layer = *sfx.EngineSources[i];
                EXPECT_NEAR(layer.Volume, row.Volumes[i], 1e-4f) << "layer " << i;
                // A layer faded to nothing is stopped, not merely muted, and has to start again
                // when the rpm brings it back.
                EXPECT_EQ(layer.IsPlaying(), row.Volumes[i] > 0.f) << "layer " << i;
                EXPECT_NEAR(layer.Pitch, pitch, 1e-5f) << "layer " << i;
            }
            // What is heard where one layer plays alone: its tone at the rpm's pitch, higher
            // at every such step. (Two layers of one tone may cancel in the mix, so those
            // steps are not measured.)
            if (std::count_if(row.Volumes.begin(), row.Volumes.end(), [](float v) { return v > 0.f; }) == 1) {
                // With three layers this is reached at r = 0, 0.05, 0.95 and 1, where 100, 110,
                // 290 and 300 Hz are expected. The rows must stay in rising rpm for the comparison
                // with lastHz to hold.
                const double hz = HeardHz();
                EXPECT_NEAR(hz, EngineToneHz * pitch, EngineToneHz * pitch * 0.01);
                EXPECT_GT(hz, lastHz);
                lastHz = hz;
            }

            // The player's car reports the layers it plays as telemetry.
            const engine::Telemetry::Record record = engine::Telemetry::Capture();
            ASSERT_TRUE(record.contains("engine_sound"));
            const auto& sound = record["engine_sound"];
            const std::vector<float> reported = item.Medium ? std::vector<float>{sound["low"], sound["medium"], sound["high"]}
                                                            : std::vector<float>{sound["low"], sound["high"]};
            for (std::size_t i = 0; i < reported.size(); ++i) EXPECT_NEAR(reported[i], row.Volumes[i], 1e-4f);
            // The record keeps its medium entry even for a car without that layer, and reports it
            // as 0. The second source is then reported as high, by its clip and not by its index.
            if (!item.Medium) {
                EXPECT_EQ(sound["medium"].get<float>(), 0.f);
            }
            EXPECT_NEAR(sound["pitch"].get<float>(), pitch, 1e-5f);
        }
        // Another car's engine is not the player's to report.
        car.IsPlayerVehicle = false;
        // No frame runs between clearing the flag and capturing, so the flag has to be looked at
        // when the record is made, not remembered from the last update.
        EXPECT_FALSE(engine::Telemetry::Capture().contains("engine_sound"));
        CurrentScene().Destroy(car.GetObject());
        Frames(1, Step);
    }
}

// A twin plays the same layer as heard with the throttle shut. The load splits the layer's level
// by square roots, which keeps the summed power constant: at half load and EngineVolume 0.5 both
// sources get 0.5 x 0.707 = 0.354, and the two squares add up to 0.25, the square of 0.5.
TEST_F(CarSFXTest, OffLoadTwinsShareTheirLayerWithTheThrottleAtEngineVolume) {
    UseAudio(engine::AudioOutput::Loopback);
    // Differs from the on-load tone, so at the idle pitch of 0.5 the twin is heard at 150 Hz and
    // the on-load clip at 100 Hz.
    constexpr double OffLoadToneHz = 300;
    const std::unique_ptr<AudioClip> lowOff = audiotest::Tone(OffLoadToneHz, 1.0);
    const std::unique_ptr<AudioClip> highOff = audiotest::Tone(OffLoadToneHz, 1.0);
    game::CarController& car = ParkedCar();
    car.IsPlayerVehicle = true;
    // The low and high layers have twins, the medium one none.
    CarSounds sounds = AddCarSounds(car, [&](CarSounds& s) {
        s.Sfx->LowEngineOffLoadClip = lowOff.get();
        s.Sfx->HighEngineOffLoadClip = highOff.get();
        s.Sfx->EngineVolume = 0.5f;
    });
    CarSFX& sfx = *sounds.Sfx;
    float throttle = 1.f;
    float rpm = RpmAt(car, 0.f);
    PinOf(car).Apply = [&] {
        car.EngineIsOn = true;
        car.EngineRPM = rpm;
        car.CurrentAcceleration = throttle;
    };
    // Lets EngineLoad settle at the full throttle before the first case takes it as its starting
    // value.
    Frames(60, Step);
    // Twins are indexed like the layers, with a null entry where a layer has none, so the entry
    // must be checked before use.
    ASSERT_EQ(sfx.EngineOffLoadSources.size(), 3u);
    ASSERT_TRUE(sfx.EngineOffLoadSources[0] && sfx.EngineOffLoadSources[2]);
    EXPECT_FALSE(sfx.EngineOffLoadSources[1]);
    AudioSource& low = *sfx.EngineSources[0];
    AudioSource& lowTwin = *sfx.EngineOffLoadSources[0];
    EXPECT_EQ(lowTwin.Clip.Get(), lowOff.get());
    EXPECT_EQ(sfx.EngineOffLoadSources[2]->Clip.Get(), highOff.get());

    struct Case {
        const char* Name;
        float Throttle;
        double HeardHz; // 0: both tones, not measured
    };
    const Case cases[] = {
        {"full throttle: the on-load clip alone", 1.f, EngineToneHz * 0.5},
        {"throttle shut: the off-load twin alone", 0.f, OffLoadToneHz * 0.5},
        {"half throttle: both at equal power", 0.5f, 0},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        // Each case starts from the load the previous one settled at, so the order of the cases
        // matters: the second one falls from about 1 to 0, the third rises from 0 to 0.5.
        const float before = sfx.EngineLoad;
        throttle = item.Throttle;
        Frames(1, Step);
        // The load follows the throttle smoothly, not in one step.
        const float expected = item.Throttle + (before - item.Throttle) * std::exp(-Step / CarSFX::LoadFollowTime);
        EXPECT_NEAR(sfx.EngineLoad, expected, 1e-4f);
        Frames(60, Step);
        EXPECT_NEAR(sfx.EngineLoad, item.Throttle, 1e-3f);
        // Stricter than the load check above because of the root: near zero, a load of 0.001 would
        // still give a volume of 0.016. The 60 frames have to bring the load down to about
        // 0.000016 to pass.
        EXPECT_NEAR(low.Volume, 0.5f * std::sqrt(item.Throttle), 2e-3f);
        EXPECT_NEAR(lowTwin.Volume, 0.5f * std::sqrt(1.f - item.Throttle), 2e-3f);
        EXPECT_EQ(low.IsPlaying(), item.Throttle > 0.f);
        EXPECT_EQ(lowTwin.IsPlaying(), item.Throttle < 1.f);
        EXPECT_FLOAT_EQ(lowTwin.Pitch, low.Pitch);
        if (item.HeardHz > 0) {
            EXPECT_NEAR(HeardHz(), item.HeardHz, item.HeardHz * 0.01);
        }
        const engine::Telemetry::Record record = engine::Telemetry::Capture();
        // Telemetry gives the layer's level before the split, so it stays at 0.5 even when half
        // throttle leaves each source at 0.354. The load is reported separately.
        EXPECT_NEAR(record["engine_sound"]["low"].get<float>(), 0.5f, 2e-3f);
        EXPECT_NEAR(record["engine_sound"]["load"].get<float>(), sfx.EngineLoad, 1e-6f);
    }

    // Where the low and medium layers both play fully, throttle shut: the medium one, without
    // a twin, keeps its clip at full share.
    rpm = RpmAt(car, 0.3f);
    // At r = 0.3 the low layer has not begun to fade and the medium one has just reached full
    // volume, so both levels equal EngineVolume.
    throttle = 0.f;
    Frames(60, Step);
    EXPECT_NEAR(sfx.EngineSources[1]->Volume, 0.5f, 1e-4f);
    EXPECT_TRUE(sfx.EngineSources[1]->IsPlaying());
    EXPECT_NEAR(lowTwin.Volume, 0.5f, 2e-3f);

    // Switched off with the throttle shut: the low twin, which was heard, winds down with the
    // low layer at its level; the others stop.
    rpm = RpmAt(car, 0.f);
    Frames(5, Step);
    const float idlePitch = low.Pitch;
    ASSERT_TRUE(lowTwin.IsPlaying());
    // Replaces the earlier pin, so throttle and rpm no longer have any effect. At 0 rpm the glide
    // aims for pitch 0, falling by 0.02 a frame: from 0.5 it is at 0.3 after the ten frames.
    PinOf(car).Apply = [&] {
        car.EngineIsOn = false;
        car.EngineRPM = 0.f;
    };
    for (int frame = 1; frame <= 10; ++frame) {
        Frames(1, Step);
        EXPECT_NEAR(lowTwin.Pitch, std::max(0.f, idlePitch - Step * static_cast<float>(frame)), 1e-4f) << "frame " << frame;
        EXPECT_FLOAT_EQ(lowTwin.Pitch, low.Pitch);
        EXPECT_TRUE(lowTwin.IsPlaying());
        EXPECT_NEAR(lowTwin.Volume, 0.5f, 2e-3f);
        EXPECT_FALSE(sfx.EngineOffLoadSources[2]->IsPlaying());
        EXPECT_FALSE(sfx.EngineSources[1]->IsPlaying());
    }
}

// With the throttle shut the load is 0, so the whole idle level belongs to the twin from the
// beginning. Starting must therefore change nothing but the pitch; a volume step when the engine
// catches would be the audible jump.
TEST_F(CarSFXTest, TheContentCarStartsOnItsIdleTwinAndCatchesWithoutAJump) {
    game::CarController& car = ParkedCar();
    Frames(5, Step);
    ASSERT_FALSE(car.EngineIsOn);
    auto* sfx = dynamic_cast<CarSFX*>(car.GetVehicleSFX());
    ASSERT_NE(sfx, nullptr);
    ASSERT_FALSE(sfx->EngineOffLoadSources.empty());
    AudioSource& low = *sfx->EngineSources[0];
    AudioSource& twin = *sfx->EngineOffLoadSources[0];
    EXPECT_EQ(low.Volume, 0.f);
    EXPECT_EQ(twin.Volume, sfx->EngineVolume);
    EXPECT_EQ(twin.Pitch, 0.f); // parked and silent

    // Started with the throttle shut: the twin's pitch rises and its level holds through the catch.
    car.StartEngine();
    float lastPitch = 0.f;
    // Runs at least 61 frames even if the engine catches sooner, so that the time after the catch
    // is covered too. An engine that has not caught after 100 frames, 2 s, ends the loop and fails
    // the assertion below.
    for (int frame = 0; frame < 100 && !(car.EngineIsOn && frame > 60); ++frame) {
        Frames(1, Step);
        SCOPED_TRACE(frame);
        EXPECT_NEAR(twin.Volume, sfx->EngineVolume, 1e-5f);
        EXPECT_GE(twin.Pitch, lastPitch - 1e-5f);
        EXPECT_NEAR(low.Volume, 0.f, 1e-5f);
        lastPitch = twin.Pitch;
    }
    ASSERT_TRUE(car.EngineIsOn);
    EXPECT_NEAR(twin.Pitch, sfx->MinEnginePitch, 0.02f);
}

// Off, the first layer moves toward the lowest pitch scaled by rpm over idle rpm, by no more than
// the frame time per frame, while the other layers take that pitch at once and stop. Without clips
// the template plays the part of the first layer.
TEST_F(CarSFXTest, WithTheEngineOffTheFirstLayerGlidesDownAndTheOthersStop) {
    struct Case {
        const char* Name;
        bool Clips;
    };
    float x = -20.f;
    for (const Case& item : {Case{"three layers", true}, Case{"no clips: the template", false}}) {
        SCOPED_TRACE(item.Name);
        game::CarController& car = ParkedCar(Vector3(x += 10.f, 0.05f, 0));
        CarSounds sounds = AddCarSounds(car, [&](CarSounds& s) {
            if (!item.Clips) s.Sfx->LowEngineClip = s.Sfx->MediumEngineClip = s.Sfx->HighEngineClip = nullptr;
        });
        // Fixes idle at a round number for the figures below. It has to be set before the first
        // frame, as both the pitch and the off-engine target depend on it.
        car.Engine.MinRPM = 1000;
        bool on = true;
        float rpm = 4000; // r = 0.5 of 1000..7000: pitch 1
        HoldEngine(car, &on, &rpm);
        Frames(3, Step);
        CarSFX& sfx = *sounds.Sfx;
        AudioSource& first = item.Clips ? *sfx.EngineSources[0] : *sounds.Engine;
        ASSERT_NEAR(first.Pitch, 1.f, 1e-5f);
        // With three layers the low one is fading at r = 0.5, at 1 - 0.2 / 0.3, about 0.33. The
        // wind-down must hold that level instead of returning to full volume.
        const float firstVolume = first.Volume;

        // Switched off at 800 rpm: toward 0.5 x 800 / 1000 = 0.4 by at most one frame time a frame.
        on = false;
        rpm = 800;
        // The glide from 1 to 0.4 takes 30 frames of 0.02; the last five check that it stops
        // there.
        for (int frame = 1; frame <= 35; ++frame) {
            Frames(1, Step);
            EXPECT_NEAR(first.Pitch, std::max(0.4f, 1.f - Step * static_cast<float>(frame)), 1e-4f) << "frame " << frame;
            EXPECT_TRUE(first.IsPlaying());
            EXPECT_EQ(first.Volume, firstVolume);
            for (std::size_t i = 1; i < sfx.EngineSources.size(); ++i) {
                EXPECT_FLOAT_EQ(sfx.EngineSources[i]->Pitch, 0.4f);
                EXPECT_FALSE(sfx.EngineSources[i]->IsPlaying());
            }
        }
        // Running again at idle: every layer back at the lowest pitch, the low one alone heard.
        on = true;
        rpm = car.MinRPM();
        Frames(1, Step);
        // One frame is enough because a running engine sets its pitch directly. Had the glide
        // limit still applied, the pitch would be 0.42.
        EXPECT_FLOAT_EQ(first.Pitch, 0.5f);
    }
}

TEST_F(CarSFXTest, EngineStartAndStopEachPlayTheirClipOnce) {
    UseAudio(engine::AudioOutput::Loopback);
    game::CarController& car = ParkedCar();
    CarSounds sounds = AddCarSounds(car, NoEngine);
    // The throttle starts the engine; released before it runs.
    Driver().Entries = {Throttle(0, 1), Throttle(0.1f, 0)};
    // Gives the time that passed; reaching the limit of 1 s means that no one-shot began.
    const float took = RunUntil([&] { return sounds.Other->OneShotCount() > 0; }, 1.f);
    ASSERT_LT(took, 1.f) << "no start heard";
    // The start sound belongs to the cranking, so it has to be there before EngineIsOn turns true.
    EXPECT_TRUE(car.EngineIsStarting());
    EXPECT_EQ(sounds.Other->OneShotCount(), 1);
    EXPECT_NEAR(HeardHz(), 300, 3);
    Run(1.f);
    ASSERT_TRUE(car.EngineIsOn);
    EXPECT_EQ(sounds.Other->OneShotCount(), 0); // one start sound, already over

    car.StopEngine();
    // Read without running a frame: StopEngine itself sets off the sound, not a later update.
    EXPECT_EQ(sounds.Other->OneShotCount(), 1);
    EXPECT_NEAR(HeardHz(), 600, 6);
    Run(1.f);
    EXPECT_EQ(sounds.Other->OneShotCount(), 0);

    // Without clips both are silent.
    sounds.Sfx->StartEngineClip = sounds.Sfx->StopEngineClip = nullptr;
    car.StartEngine();
    Frames(1, Step);
    car.StopEngine();
    EXPECT_EQ(sounds.Other->OneShotCount(), 0);
}

// Up to a pressure of 1, whine volume is half the pressure and whine pitch is 0.5 plus the
// pressure; above that both stay at their ends, so 1.4 gives 0.5 and 1.5. A blow-off needs enough
// pressure together with a released throttle or a running gear change, and sounds at half the
// pressure: 0.8 gives 0.4.
TEST_F(CarSFXTest, TurboWhinesWithThePressureAndBlowsOffOncePerSecondOfRealTime) {
    UseAudio(engine::AudioOutput::Loopback);
    game::CarController& car = ParkedCar();
    CarSounds sounds = AddCarSounds(car, NoEngine);
    ASSERT_TRUE(car.Engine.EnableTurbo);
    float turbo = 0, throttle = 0, shifting = 0;
    PinOf(car).Apply = [&] {
        car.CurrentTurbo = turbo;
        car.CurrentAcceleration = throttle;
        car.ChangeGearTimer = shifting;
    };
    struct Case {
        const char* Name;
        float Turbo, Throttle, Shifting;
        float BlowOffVolume; // 0: none
        float WhineVolume, WhinePitch;
    };
    const Case cases[] = {
        {"0.5 with the throttle released", 0.5f, 0.f, 0.f, 0.25f, 0.25f, 1.f},
        {"0.2 is too little", 0.2f, 0.f, 0.f, 0.f, 0.1f, 0.7f},
        {"the throttle held", 0.5f, 1.f, 0.f, 0.f, 0.25f, 1.f},
        {"a shift with the throttle held", 0.8f, 1.f, 0.1f, 0.4f, 0.4f, 1.3f},
        {"beyond full pressure", 1.4f, 1.f, 0.f, 0.f, 0.5f, 1.5f},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        turbo = throttle = shifting = 0.f;
        Frames(60, Step); // more than MinTimeBetweenBlowOffSounds since any earlier blow-off
        // The blow-off clip lasts 3 s, longer than the pause above, so an earlier one would still
        // be counted and heard without this.
        sounds.Other->Stop();
        turbo = item.Turbo;
        throttle = item.Throttle;
        shifting = item.Shifting;
        Frames(1, Step);
        EXPECT_NEAR(sounds.Turbo->Volume, item.WhineVolume, 1e-5f);
        EXPECT_NEAR(sounds.Turbo->Pitch, item.WhinePitch, 1e-5f);
        EXPECT_TRUE(sounds.Turbo->IsPlaying());
        ASSERT_EQ(sounds.Other->OneShotCount(), item.BlowOffVolume > 0 ? 1 : 0);
        if (item.BlowOffVolume > 0) {
            // The turbo source plays a silent clip and the engine is unwired, so the output level
            // is that of the blow-off alone.
            EXPECT_NEAR(LevelOfOutput(), item.BlowOffVolume, 0.02);
            EXPECT_EQ(sounds.Sfx->LastBlowOffTime, static_cast<float>(engine::Time::RealTimeSinceStartup()));
        }
    }

    // Held released: the valve sounds again only after a second of real time, even paused.
    turbo = throttle = shifting = 0.f;
    Frames(60, Step);
    sounds.Other->Stop();
    turbo = 0.5f;
    Frames(1, Step);
    ASSERT_EQ(sounds.Other->OneShotCount(), 1);
    // Only 0.9 s have passed, so the valve must stay quiet although its conditions hold in each of
    // these frames.
    Frames(45, Step);
    EXPECT_EQ(sounds.Other->OneShotCount(), 1);
    engine::Time::SetTimeScale(0.f);
    Frames(15, Step); // 1.2 s of real time, 0.9 s of game time
    // Two, since the first clip is still sounding. A limit kept in game time would have stood
    // still at 0.9 s and left the count at one.
    EXPECT_EQ(sounds.Other->OneShotCount(), 2);
    engine::Time::SetTimeScale(1.f);
}

// Wiring is decided once, at start, from the engine's flags and from whether the source objects
// are active then. Turning a source on later does not wire it.
TEST_F(CarSFXTest, TurboAndBoostAreHeardOnlyWhenTheEngineHasThemAndTheirSourcesWereOnAtStart) {
    struct Case {
        const char* Name;
        bool Turbo, Boost, SourcesActive;
        bool Wired;
    };
    const Case cases[] = {
        {"enabled, sources on", true, true, true, true},
        {"disabled", false, false, true, false},
        {"enabled, sources turned on after start", true, true, false, false},
    };
    float x = -30.f;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        game::CarController& car = ParkedCar(Vector3(x += 10.f, 0.05f, 0));
        // Set before the sounds are made, because changing the flags after their start would come
        // too late for the wiring.
        car.Engine.EnableTurbo = item.Turbo;
        car.Engine.EnableBoost = item.Boost;
        bool boosting = true;
        PinOf(car).Apply = [&car, &boosting] {
            car.CurrentTurbo = 1.f;
            car.InBoost = boosting;
        };
        CarSounds sounds = AddCarSounds(car, [&](CarSounds& s) {
            // Unlike the 0.5 that full pressure gives, so the volume shows whether CarSFX took the
            // source over.
            s.Turbo->Volume = 0.9f;
            for (AudioSource* source : {s.Turbo, s.Boost}) source->GetObject().SetActive(item.SourcesActive);
        });
        // The start must run while the sources of the third case are still inactive; activating
        // them before this frame would make that case the same as the first.
        Frames(1, Step);
        for (AudioSource* source : {sounds.Turbo, sounds.Boost}) source->GetObject().SetActive(true);
        Frames(2, Step);
        // A wired whine is set by the pressure; an unwired one keeps the designer's level (and
        // plays only when it was never stopped).
        EXPECT_FLOAT_EQ(sounds.Turbo->Volume, item.Wired ? 0.5f : 0.9f);
        // A disabled turbo has its source stopped. In the third case the source is left alone, so
        // on activation it plays by itself through PlayOnAwake, without being wired.
        EXPECT_EQ(sounds.Turbo->IsPlaying(), item.Wired || item.Turbo);
        EXPECT_EQ(sounds.Boost->IsPlaying(), item.Wired);
        boosting = false;
        Frames(1, Step);
        EXPECT_FALSE(sounds.Boost->IsPlaying());
        // Boosting a second time checks that the sound can be restarted after a stop, not just
        // started once.
        boosting = true;
        Frames(1, Step);
        EXPECT_EQ(sounds.Boost->IsPlaying(), item.Wired);
    }
}

TEST_F(CarSFXTest, BackFiresPlayOneOfTheirClipsAtRandom) {
    UseAudio(engine::AudioOutput::Loopback);
    game::CarController& car = ParkedCar();
    CarSounds sounds = AddCarSounds(car, NoEngine);
    Frames(1, Step);
    std::map<int, int> heard; // by clip frequency
    // Thirty draws make a missing clip very unlikely: with three equally likely clips the chance
    // is about 3 x (2/3)^30, or 1.6 in 100,000.
    for (int i = 0; i < 30; ++i) {
        car.PlayBackfireWithProbability(1.f);
        ASSERT_EQ(sounds.Other->OneShotCount(), 1);
        const double hz = HeardHz();
        bool known = false;
        for (int clipHz : {300, 500, 800}) {
            // The 1% windows, such as 297 to 303 Hz and 495 to 505 Hz, do not overlap, so a tone
            // counts for one clip at most.
            if (std::abs(hz - clipHz) < clipHz * 0.01) {
                ++heard[clipHz];
                known = true;
            }
        }
        EXPECT_TRUE(known) << hz << " Hz";
        // Ends the pop, of which HeardHz used up only about half. Left playing, it would raise the
        // next count to two and mix two tones.
        sounds.Other->Stop();
    }
    EXPECT_EQ(heard.size(), 3u);

    sounds.Sfx->BackFireClips.clear();
    car.PlayBackfireWithProbability(1.f);
    EXPECT_EQ(sounds.Other->OneShotCount(), 0);
}

TEST_F(CarSFXTest, WindBlowsWithSpeedInThePlayersCarOnly) {
    game::CarController& car = ParkedCar();
    CarSounds sounds = AddCarSounds(car);
    float speed = 0;
    PinOf(car).Apply = [&] { car.CurrentSpeed = speed; };
    AudioSource& wind = *sounds.Wind;
    struct Leg {
        const char* Name;
        bool Player;
        float Speed;
        bool Playing;
        float Volume, Pitch;
    };
    const Leg legs[] = {
        {"the player's car below the start speed", true, 10.f, false, 0.f, 0.4f},
        {"halfway", true, 60.f, true, 0.5f, 0.95f},
        {"beyond full speed", true, 130.f, true, 1.f, 1.5f},
        {"slowed below the start: playing, silent", true, 15.f, true, 0.f, 0.4f},
        {"an AI car", false, 60.f, false, 0.f, 0.4f},
        {"an AI car at full speed", false, 100.f, false, 0.f, 0.4f},
    };
    // The legs share one car and build on each other: the slowed leg needs the wind already
    // started by the faster ones, and the first AI leg needs it still playing to show that it gets
    // stopped.
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.Name);
        car.IsPlayerVehicle = leg.Player;
        speed = leg.Speed;
        Frames(1, Step);
        EXPECT_EQ(wind.IsPlaying(), leg.Playing);
        EXPECT_NEAR(wind.Volume, leg.Volume, 1e-5f);
        EXPECT_NEAR(wind.Pitch, leg.Pitch, 1e-5f);
    }
    // No speed range: no wind.
    car.IsPlayerVehicle = true;
    // An empty range leaves nothing to divide by. The speed is still pinned at 100 from the last
    // leg and the car is the player's again, so the range alone must keep the wind off.
    sounds.Sfx->WindSoundMaxSpeed = sounds.Sfx->WindSoundStartSpeed;
    Frames(1, Step);
    EXPECT_FALSE(wind.IsPlaying());
    EXPECT_EQ(wind.Volume, 0.f);
}

} // namespace
