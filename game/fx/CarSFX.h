#pragma once
// The sounds only a car makes, on top of every vehicle sound: a layered engine that follows
// the rpm (up to three clips, low to high, cross-faded by the normalized rpm and pitched
// together) and the throttle (each speed may have an off-load twin, heard as the throttle
// closes), engine start and stop one-shots, the turbo's whine and blow-off, the boost
// rush, back-fire pops and, for the player's car only, wind noise at speed.
//
// Like VehicleSFX everything is wired once at start (its set-up runs first): a feature whose
// source is missing or inactive then stays off for the car's lifetime. The engine layers
// are made at start from EngineSourceRef and kept; every frame only their pitch, volume and
// play state change. One-shots play on OtherEffectsSource.
//
// Assumes: OtherEffectsSource is set whenever a start, stop, blow-off or back-fire clip is;
// EngineSourceRef sits on an object of its own (the layers are copies of that object);
// TurboSource plays by itself (looping, play on awake), this component only sets its level
// and pitch.
// With a single engine clip the one layer plays at full volume, its pitch following the rpm
// like the layers of a set of two or three.
// Limitation: the layers are objects of their own, so cloning a live car after its start
// copies them too and the clone makes its own set besides.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/core/Telemetry.h"
#include "game/fx/VehicleSFX.h"

namespace game {

class CarController;

class CarSFX : public VehicleSFX {
public:
    // Normalized rpm over which a layer fades in below the previous layer's upper bound.
    static constexpr float LayerFadeIn = 0.2f;
    // Normalized rpm over which a layer fades out above its own upper bound.
    static constexpr float LayerFadeOut = 0.3f;
    // Turbo pressure (0..1) above which a released throttle or a shift blows off.
    static constexpr float BlowOffTurbo = 0.2f;
    // Throttle (0..1) below which the throttle counts as released for the blow-off.
    static constexpr float BlowOffThrottle = 0.2f;
    // Seconds the engine load takes to follow the throttle most of the way (a time constant),
    // so a blip does not click between the on- and off-load layers.
    static constexpr float LoadFollowTime = 0.08f;
    // Distance (0..1) at which the load takes the throttle's value outright.
    static constexpr float LoadSnap = 0.002f;

    // ---- designer fields
    engine::Ref<engine::AudioSource> EngineSourceRef; // template of the engine layers; optional
    engine::Ref<engine::AudioClip> StartEngineClip;
    engine::Ref<engine::AudioClip> StopEngineClip;
    engine::Ref<engine::AudioClip> LowEngineClip;    // layer of the low rpm; any of the three may be missing
    engine::Ref<engine::AudioClip> MediumEngineClip;
    engine::Ref<engine::AudioClip> HighEngineClip;
    // Off-load twins of the three layers (throttle shut); each optional. A layer without one
    // plays its on-load clip whatever the throttle.
    engine::Ref<engine::AudioClip> LowEngineOffLoadClip;
    engine::Ref<engine::AudioClip> MediumEngineOffLoadClip;
    engine::Ref<engine::AudioClip> HighEngineOffLoadClip;
    // 0..1, the engine layers' level where one plays alone: below 1 it leaves the hits and
    // crashes room to stand out of the driving sound.
    float EngineVolume = 1;
    float MinEnginePitch = 0.5f;                     // layer pitch at MinRPM
    float MaxEnginePitch = 1.5f;                     // layer pitch at MaxRPM
    engine::Ref<engine::AudioSource> TurboSource;    // whine, playing by itself; optional
    engine::Ref<engine::AudioClip> TurboBlowOffClip;
    float MaxBlowOffVolume = 0.5f;                   // 0..1, blow-off volume at full turbo
    float MinTimeBetweenBlowOffSounds = 1;           // s of real time
    float MaxTurboVolume = 0.5f;                     // 0..1, whine volume at full turbo
    float MinTurboPith = 0.5f;                       // whine pitch at no turbo
    float MaxTurboPith = 1.5f;                       // whine pitch at full turbo
    engine::Ref<engine::AudioSource> BoostSource;    // optional
    std::vector<engine::Ref<engine::AudioClip>> BackFireClips; // one is picked at random per pop
    engine::Ref<engine::AudioSource> SpeedWindSource; // optional; heard only in the player's car
    float WindSoundStartSpeed = 20;                  // m/s, wind starts
    float WindSoundMaxSpeed = 100;                   // m/s, wind at full level
    float WindSoundStartPitch = 0.4f;                // wind pitch at the start speed
    float WindSoundMaxPitch = 1.5f;                  // wind pitch at full speed

    // ---- run-time state
    engine::Ref<CarController> Car;                       // the vehicle found at start, when it is a car
    float LastBlowOffTime = 0;                            // s of real time since start-up
    std::vector<float> EngineSourcesRanges{1.f};          // normalized upper rpm bound of each layer
    std::vector<engine::Ref<engine::AudioSource>> EngineSources; // engine layers, low to high
    // The off-load twin of each layer (null where the layer has none), same order.
    std::vector<engine::Ref<engine::AudioSource>> EngineOffLoadSources;
    float EngineLoad = 0; // 0..1, the throttle as the engine sound follows it

    // The vehicle set-up, then the car's: without a CarController in the parents one error
    // line and the component disables itself. Makes the engine layers and wires the engine,
    // turbo, boost and wind routines and the car's start, stop and back-fire events.
    void OnStart() override;

    // Handler of the car's OnStartEngineAction: the start clip once; the delay is not used.
    void StartEngine(float startDellay);
    // Handler of OnStopEngineAction: the stop clip once.
    void StopEngine();
    // Handler of BackFireAction: one of BackFireClips, chosen uniformly at random, once.
    void OnBackFire();

    // Per frame: layer pitch from the rpm and the layers' cross-fade while the engine runs,
    // each layer shared between its on- and off-load clip by the load (equal power);
    // while it is off the first layer (or the template) and its off-load twin glide down by at
    // most the frame time per frame, each at the level it had, and the others stop.
    void UpdateEngine();
    // Per frame: whine level and pitch from the turbo pressure; a blow-off when the pressure
    // is released, at most once per MinTimeBetweenBlowOffSounds of real time.
    void UpdateTurbo();
    // Per frame: the boost sound plays exactly while the car boosts.
    void UpdateBoost();
    // Per frame: wind level and pitch from the speed, for the player's car only.
    void UpdateWindEffect();

    template <class Builder>
    static void Reflect(Builder& type) {
        VehicleSFX::Reflect(type);
        type.Field("EngineSourceRef", &CarSFX::EngineSourceRef);
        type.Field("StartEngineClip", &CarSFX::StartEngineClip);
        type.Field("StopEngineClip", &CarSFX::StopEngineClip);
        type.Field("LowEngineClip", &CarSFX::LowEngineClip);
        type.Field("MediumEngineClip", &CarSFX::MediumEngineClip);
        type.Field("HighEngineClip", &CarSFX::HighEngineClip);
        type.Field("LowEngineOffLoadClip", &CarSFX::LowEngineOffLoadClip);
        type.Field("MediumEngineOffLoadClip", &CarSFX::MediumEngineOffLoadClip);
        type.Field("HighEngineOffLoadClip", &CarSFX::HighEngineOffLoadClip);
        type.Field("EngineVolume", &CarSFX::EngineVolume);
        type.Field("MinEnginePitch", &CarSFX::MinEnginePitch);
        type.Field("MaxEnginePitch", &CarSFX::MaxEnginePitch);
        type.Field("TurboSource", &CarSFX::TurboSource);
        type.Field("TurboBlowOffClip", &CarSFX::TurboBlowOffClip);
        type.Field("MaxBlowOffVolume", &CarSFX::MaxBlowOffVolume);
        type.Field("MinTimeBetweenBlowOffSounds", &CarSFX::MinTimeBetweenBlowOffSounds);
        type.Field("MaxTurboVolume", &CarSFX::MaxTurboVolume);
        type.Field("MinTurboPith", &CarSFX::MinTurboPith);
        type.Field("MaxTurboPith", &CarSFX::MaxTurboPith);
        type.Field("BoostSource", &CarSFX::BoostSource);
        type.Field("BackFireClips", &CarSFX::BackFireClips);
        type.Field("SpeedWindSource", &CarSFX::SpeedWindSource);
        type.Field("WindSoundStartSpeed", &CarSFX::WindSoundStartSpeed);
        type.Field("WindSoundMaxSpeed", &CarSFX::WindSoundMaxSpeed);
        type.Field("WindSoundStartPitch", &CarSFX::WindSoundStartPitch);
        type.Field("WindSoundMaxPitch", &CarSFX::WindSoundMaxPitch);
    }

private:
    void SetUpEngineSources();
    // The player's car adds "engine_sound" {low, medium, high, pitch, load} to the record
    // (a layer's level counts its on- and off-load sources together).
    void AddTelemetry(engine::Telemetry::Record& record) const;

    // Whether a blow-off has sounded yet: a last time of 0 would otherwise silence the first
    // one during the first seconds after start-up.
    bool _BlowOffPlayed = false;
    // Index into EngineSources of the low, medium and high clip's layer; -1 without the clip.
    int _LayerOfClip[3] = {-1, -1, -1};
};

} // namespace game
