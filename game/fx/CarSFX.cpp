/*
 * Drives a car's engine, turbo, boost and wind sounds from the state of its CarController. OnStart
 * decides once which sources are in use and subscribes an update for those to UpdateAction, while
 * one-shot sounds hang on the car's own events. The engine sound is built from up to three looping
 * layers, each with an optional off-load twin, and UpdateEngine blends them by engine speed and
 * throttle. EngineSources, EngineOffLoadSources and EngineSourcesRanges are matched by index, so
 * SetUpEngineSources must fill them before the first UpdateEngine.
 */
#include "game/fx/CarSFX.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Instantiate.h"
#include "game/core/CarController.h"

namespace game {

namespace {

// The sound a source makes now: a stopped source is silent whatever its volume says.
float HeardVolume(const engine::AudioSource* source) {
    return source != nullptr && source->IsPlaying() ? source->Volume : 0.f;
}

// A layer at `volume`: stopped while silent, so a faded-out layer costs no voice.
void SetLayerVolume(engine::AudioSource& layer, float volume) {
    // The volume is set before Play, so a returning layer does not start at its old level.
    layer.Volume = volume;
    if (engine::math::Approximately(volume, 0.f)) {
        if (layer.IsPlaying()) layer.Stop();
    } else if (!layer.IsPlaying()) {
        layer.Play();
    }
}
} // namespace

void CarSFX::OnStart() {
    VehicleSFX::OnStart();
    // The cast gives null both for no vehicle and for a vehicle of another kind; either way the
    // component reports it and disables itself before anything is subscribed.
    CarController* car = dynamic_cast<CarController*>(Vehicle.Get());
    Car = car;
    if (car == nullptr) {
        engine::Log::Error("[" + GetObject().Name + "] CarSFX without CarController in parent");
        SetEnabled(false);
        return;
    }

    // A source that is present but not used gets no update later, so it is stopped here once;
    // otherwise one that plays from the start would go on sounding. The turbo source is treated
    // the same way.
    if (BoostSource) {
        if (car->Engine.EnableBoost && SourceIsActive(BoostSource)) {
            UpdateAction.Subscribe([this] { UpdateBoost(); }, this);
        } else {
            BoostSource->Stop();
        }
    }
    if (TurboSource) {
        if (car->Engine.EnableTurbo && SourceIsActive(TurboSource)) {
            UpdateAction.Subscribe([this] { UpdateTurbo(); }, this);
        } else {
            TurboSource->Stop();
        }
    }

    car->BackFireAction.Subscribe([this] { OnBackFire(); }, this);
    car->OnStartEngineAction.Subscribe([this](float delay) { StartEngine(delay); }, this);
    car->OnStopEngineAction.Subscribe([this] { StopEngine(); }, this);

    if (SourceIsActive(EngineSourceRef)) {
        SetUpEngineSources();
        UpdateAction.Subscribe([this] { UpdateEngine(); }, this);
    }
    if (SourceIsActive(SpeedWindSource)) UpdateAction.Subscribe([this] { UpdateWindEffect(); }, this);

    engine::Telemetry::AddProvider([this](engine::Telemetry::Record& record) { AddTelemetry(record); }, this);
}

// Makes one playing source per engine clip, using EngineSourceRef as the first match if it already
// holds one of the clips and as a template for copies otherwise.
void CarSFX::SetUpEngineSources() {
    engine::AudioSource& reference = *EngineSourceRef;
    const engine::Ref<engine::AudioClip> layerClips[] = {LowEngineClip, MediumEngineClip, HighEngineClip};
    const engine::Ref<engine::AudioClip> offLoadClips[] = {LowEngineOffLoadClip, MediumEngineOffLoadClip, HighEngineOffLoadClip};
    std::vector<std::pair<engine::AudioClip*, int>> clips; // clip and its slot (low, medium, high)
    // Empty clips are left out but the slot is kept, since the off-load clip and the telemetry are
    // looked up by slot, not by position. With medium and high alone, the layers are 0 and 1 and
    // their slots 1 and 2.
    for (int slot = 0; slot < 3; ++slot) {
        if (layerClips[slot]) clips.emplace_back(layerClips[slot].Get(), slot);
    }
    // Each entry is the share of the rev range up to which that layer plays at full level. Two
    // clips, whichever they are, split at 0.3; a single one covers everything. The last entry is
    // 1, so the top layer has no fade-out within the range.
    if (clips.size() == 3) {
        EngineSourcesRanges = {0.3f, 0.6f, 1.f};
    } else if (clips.size() == 2) {
        EngineSourcesRanges = {0.3f, 1.f};
    } else {
        EngineSourcesRanges = {1.f};
    }

    EngineSources.clear();
    EngineOffLoadSources.clear();
    bool referenceIsLayer = false;
    engine::Transform* parent = reference.GetTransform().Parent();
    for (std::size_t i = 0; i < clips.size(); ++i) {
        engine::AudioClip* clip = clips[i].first;
        engine::AudioSource* layer = nullptr;
        // The same clip twice gets a copy for the second: one source cannot be two layers.
        if (!referenceIsLayer && reference.Clip.Get() == clip) {
            layer = &reference;
            referenceIsLayer = true;
            reference.GetTransform().SetAsLastSibling();
        } else {
            layer = engine::InstantiateComponent(&reference, parent);
            if (layer == nullptr) continue;
            layer->Clip = clip;
            layer->Play();
        }
        layer->GetObject().Name = "Engine source (" + std::to_string(i) + ")";
        // Taken before the layer is added, so the current size is the index it is about to get.
        _LayerOfClip[clips[i].second] = static_cast<int>(EngineSources.size());
        EngineSources.emplace_back(layer);
        engine::AudioSource* offLoad = nullptr;
        if (engine::AudioClip* offClip = offLoadClips[clips[i].second].Get()) {
            offLoad = engine::InstantiateComponent(&reference, parent);
            if (offLoad != nullptr) {
                offLoad->Clip = offClip;
                offLoad->Volume = 0.f;
                offLoad->Play();
                offLoad->GetObject().Name = "Engine off-load source (" + std::to_string(i) + ")";
            }
        }
        // An empty entry is added when there is no twin, which keeps index i on the same layer in
        // both lists.
        EngineOffLoadSources.emplace_back(offLoad);
    }

    // Destroyed after the loop because the copies are made from it. With no clips at all the
    // reference stays, and UpdateEngine then changes the pitch of that one source.
    if (!clips.empty() && !referenceIsLayer) {
        engine::SceneObject& object = reference.GetObject();
        // A template on this component's own object (or above it) goes alone, not with us.
        if (GetTransform().IsChildOf(object.GetTransform())) {
            object.GetScene().Destroy(reference);
        } else {
            object.GetScene().Destroy(object);
        }
    }

    if (!Car->EngineIsOn) {
        // A car parked with its engine off starts silent; the pitch rises as it starts.
        if (EngineSources.empty()) {
            reference.Pitch = 0.f;
        } else {
            for (auto& layer : EngineSources) {
                if (layer) layer->Pitch = 0.f;
            }
            for (auto& twin : EngineOffLoadSources) {
                if (twin) twin->Pitch = 0.f;
            }
            // It starts with the throttle shut: the lowest layer's off-load twin carries the
            // start at the level the idle will have, so the engine catching makes no jump.
            if (!EngineOffLoadSources.empty() && EngineOffLoadSources[0] && EngineSources[0]) {
                EngineSources[0]->Volume = 0.f;
                EngineOffLoadSources[0]->Volume = EngineVolume;
            }
        }
    }
}

// The delay is not used: the clip plays as soon as the event arrives.
void CarSFX::StartEngine(float /*startDellay*/) {
    engine::AudioSource* source = OtherEffectsSource.Get();
    if (StartEngineClip && source != nullptr) source->PlayOneShot(StartEngineClip.Get());
}

void CarSFX::StopEngine() {
    engine::AudioSource* source = OtherEffectsSource.Get();
    if (StopEngineClip && source != nullptr) source->PlayOneShot(StopEngineClip.Get());
}

void CarSFX::OnBackFire() {
    engine::AudioSource* source = OtherEffectsSource.Get();
    // An empty list is turned away before the draw, which would have no valid index to give.
    if (BackFireClips.empty() || source == nullptr) return;
    const int index = engine::Random::Global().Range(0, static_cast<int>(BackFireClips.size()));
    source->PlayOneShot(BackFireClips[static_cast<std::size_t>(index)].Get());
}

// Follows the throttle first, in both engine states, then sets pitch and volumes for a running
// engine or winds the lowest layer up or down for one that is off.
void CarSFX::UpdateEngine() {
    const CarController* car = Car.Get();
    if (car == nullptr) return;
    engine::AudioSource* reference = SourceIsActive(EngineSourceRef) ? EngineSourceRef.Get() : nullptr;
    const float frameTime = engine::Time::DeltaTime();

    // The exponential makes the result independent of the frame rate: two short frames close the
    // same part of the gap as one long one. A frame as long as LoadFollowTime closes about 63% of
    // it. The share lies between 0 and 1 and the throttle is clamped, so EngineLoad stays within 0
    // to 1, which the square roots below need.
    const float follow = 1.f - std::exp(-frameTime / LoadFollowTime);
    const float throttle = engine::math::Clamp01(car->CurrentAcceleration);
    EngineLoad += (throttle - EngineLoad) * follow;
    // Close enough is there: a twin left at a trace of a level would hold its voice forever.
    if (std::abs(throttle - EngineLoad) < LoadSnap) EngineLoad = throttle;

    if (car->EngineIsOn) {
        // `r` is the place in the rev range, 0 at MinRPM and 1 at MaxRPM; pitch and layer fades
        // both work from it.
        const float r = engine::math::InverseLerp(car->MinRPM(), car->MaxRPM(), car->EngineRPM);
        const float pitch = MinEnginePitch + (MaxEnginePitch - MinEnginePitch) * r;
        if (EngineSources.empty()) {
            if (reference != nullptr) reference->Pitch = pitch;
            return;
        }
        for (std::size_t i = 0; i < EngineSources.size(); ++i) {
            engine::AudioSource* layer = EngineSources[i].Get();
            if (layer == nullptr) continue;
            layer->Pitch = pitch;
            const float upper = i < EngineSourcesRanges.size() ? EngineSourcesRanges[i] : 1.f;
            float volume = EngineVolume;
            // Below its range a layer fades in, above it it fades out, and neighbours overlap.
            // With ranges 0.3, 0.6 and 1, the middle layer is at half level at 0.3 minus half of
            // LayerFadeIn and full from 0.3 to 0.6. The lowest is still full at 0.3 and reaches
            // silence LayerFadeOut later. The lowest layer has no fade-in, so idle is not thinned
            // out.
            if (i > 0 && i - 1 < EngineSourcesRanges.size() && r < EngineSourcesRanges[i - 1]) {
                volume *= engine::math::Clamp01((r - (EngineSourcesRanges[i - 1] - LayerFadeIn)) / LayerFadeIn);
            } else if (r > upper) {
                volume *= engine::math::Clamp01((upper + LayerFadeOut - r) / LayerFadeOut);
            }
            engine::AudioSource* twin = i < EngineOffLoadSources.size() ? EngineOffLoadSources[i].Get() : nullptr;
            if (twin != nullptr) {
                // The two clips are unlike each other: an equal-power share keeps the level.
                twin->Pitch = pitch;
                // The twin is set first because `volume` is cut to the layer's own share right
                // after. At a load of 0.25 the twin gets 0.87 and the layer 0.5 of the level, and
                // their squares add up to 1. A layer without a twin skips this and keeps its full
                // level at every load.
                SetLayerVolume(*twin, volume * std::sqrt(1.f - EngineLoad));
                volume *= std::sqrt(EngineLoad);
            }
            SetLayerVolume(*layer, volume);
        }
        return;
    }

    const float minRpm = car->MinRPM();
    // Below idle speed the pitch falls with the revs: at 500 of a minimum of 1000 the target is
    // half of MinEnginePitch. A minimum of zero would divide by zero, so a turning engine then
    // counts as full idle and a still one as none.
    const float idleShare = minRpm > 0.f ? engine::math::Clamp01(car->EngineRPM / minRpm) : (car->EngineRPM > 0.f ? 1.f : 0.f);
    const float target = MinEnginePitch * idleShare;
    if (EngineSources.empty()) {
        // The frame time is the largest step allowed, so the pitch moves by at most one unit per
        // second.
        if (reference != nullptr) reference->Pitch = engine::math::MoveTowards(reference->Pitch, target, frameTime);
        return;
    }
    for (std::size_t i = 0; i < EngineSources.size(); ++i) {
        engine::AudioSource* layer = EngineSources[i].Get();
        if (layer == nullptr) continue;
        if (i == 0) {
            // The engine winds down (or cranks up) on the lowest layer alone.
            layer->Pitch = engine::math::MoveTowards(layer->Pitch, target, frameTime);
        } else {
            layer->Pitch = target;
            if (layer->IsPlaying()) layer->Stop();
        }
    }
    // Runs after the layer loop so that the lowest twin copies the pitch its layer has just been
    // given. Volumes are left alone while the engine is off. If the lowest layer is gone, its twin
    // is stopped like the others.
    for (std::size_t i = 0; i < EngineOffLoadSources.size(); ++i) {
        engine::AudioSource* twin = EngineOffLoadSources[i].Get();
        if (twin == nullptr) continue;
        if (i == 0 && EngineSources[0]) {
            // Shut off at idle, the lowest layer's off-load twin is what was heard: it winds
            // down with the layer, at the level it had.
            twin->Pitch = EngineSources[0]->Pitch;
        } else {
            twin->Pitch = target;
            if (twin->IsPlaying()) twin->Stop();
        }
    }
}

void CarSFX::UpdateTurbo() {
    const CarController* car = Car.Get();
    engine::AudioSource* turbo = TurboSource.Get();
    if (car == nullptr || turbo == nullptr) return;
    const float pressure = engine::math::Clamp01(car->CurrentTurbo);
    // Volume and pitch both rise with the clamped pressure, so they stay between their limits even
    // if the car reports more than 1.
    turbo->Volume = pressure * MaxTurboVolume;
    turbo->Pitch = MinTurboPith + pressure * (MaxTurboPith - MinTurboPith);

    // The valve sounds when pressure is still high but the engine stops taking it: the throttle is
    // nearly shut or a gear change is under way.
    const bool released = car->CurrentAcceleration < BlowOffThrottle || car->ChangeGearTimer > 0.f;
    if (car->CurrentTurbo <= BlowOffTurbo || !released) return;
    // Real time: a slowed game must not stretch the valve's rhythm.
    const float now = static_cast<float>(engine::Time::RealTimeSinceStartup());
    // The flag lets the first blow-off through even when less than the minimum time has passed
    // since start-up, as LastBlowOffTime means nothing until then.
    if (_BlowOffPlayed && now - LastBlowOffTime <= MinTimeBetweenBlowOffSounds) return;
    engine::AudioSource* source = OtherEffectsSource.Get();
    if (!TurboBlowOffClip || source == nullptr) return;
    source->PlayOneShot(TurboBlowOffClip.Get(), MaxBlowOffVolume * car->CurrentTurbo);
    LastBlowOffTime = now;
    _BlowOffPlayed = true;
}

void CarSFX::UpdateBoost() {
    const CarController* car = Car.Get();
    engine::AudioSource* boost = BoostSource.Get();
    if (car == nullptr || boost == nullptr) return;
    // Testing IsPlaying makes Play and Stop act on a change instead of being called every frame.
    if (car->InBoost && !boost->IsPlaying()) {
        boost->Play();
    } else if (!car->InBoost && boost->IsPlaying()) {
        boost->Stop();
    }
}

void CarSFX::UpdateWindEffect() {
    const CarController* car = Car.Get();
    engine::AudioSource* wind = SpeedWindSource.Get();
    if (car == nullptr || wind == nullptr) return;
    // Wind is heard from inside the car: other cars pass by without it.
    if (!car->IsPlayerVehicle) {
        if (wind->IsPlaying()) wind->Stop();
        return;
    }
    // Equal start and maximum speeds would divide by zero and give no wind instead. With a start
    // of 50 and a maximum of 150, a speed of 100 gives 0.5: half volume, and a pitch midway
    // between the two limits.
    const float share = WindSoundStartSpeed == WindSoundMaxSpeed
                            ? 0.f
                            : engine::math::Clamp01((car->CurrentSpeed - WindSoundStartSpeed) /
                                                    (WindSoundMaxSpeed - WindSoundStartSpeed));
    // Once started, the wind runs on at volume 0 below the start speed, ready to rise again.
    if (share > 0.f && !wind->IsPlaying()) wind->Play();
    wind->Volume = share;
    wind->Pitch = WindSoundStartPitch + share * (WindSoundMaxPitch - WindSoundStartPitch);
}

void CarSFX::AddTelemetry(engine::Telemetry::Record& record) const {
    const CarController* car = Car.Get();
    if (car == nullptr || !car->IsPlayerVehicle) return;
    // A negative index marks a slot without a clip and reads as silent. Layer and twin at 0.6 and
    // 0.8 give 1, the level UpdateEngine divided between them, so a change of load alone does not
    // show up as a change of level.
    const auto layerVolume = [this](int slot) {
        const int index = _LayerOfClip[slot];
        if (index < 0) return 0.f;
        const auto at = static_cast<std::size_t>(index);
        const float onLoad = HeardVolume(EngineSources[at].Get());
        const float offLoad = at < EngineOffLoadSources.size() ? HeardVolume(EngineOffLoadSources[at].Get()) : 0.f;
        // The twins share the layer's level by power.
        return std::sqrt(onLoad * onLoad + offLoad * offLoad);
    };
    // The layers share one pitch while the engine runs; off, the lowest one carries the sound.
    const engine::AudioSource* pitchSource = !EngineSources.empty() ? EngineSources.front().Get() : EngineSourceRef.Get();
    record["engine_sound"] = {
        {"low", layerVolume(0)},
        {"medium", layerVolume(1)},
        {"high", layerVolume(2)},
        {"pitch", pitchSource != nullptr ? pitchSource->Pitch : 0.f},
        {"load", EngineLoad},
    };
}

} // namespace game
