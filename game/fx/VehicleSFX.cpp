/*
 * Voices a vehicle's hits, scrapes, tyres, suspension and breaking glass. OnStart decides which
 * features run by subscribing their handlers only when the source they need is active; OnUpdate
 * then just fires UpdateAction, which drives the wheel and scrape loops. Hits and suspension
 * knocks are one-shots on OtherEffectsSource, whereas wheels and scrapes use looping state kept
 * per ground entry and per clip. Contact events only start a scrape and stamp its time, and
 * UpdateFrictions fades it out afterwards. WheelSounds holds pointers into GroundSounds, so that
 * vector must not grow or be reordered once OnStart has run.
 */
#include "game/fx/VehicleSFX.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/core/GroundConfig.h"
#include "game/core/GroundDetection.h"
#include "game/core/VehicleController.h"
#include "game/core/Wheel.h"
#include "game/fx/SoundHelper.h"

namespace game {

namespace {
// Impact speed (m/s) above which a divider no longer lowers a hit's volume.
constexpr float MaxMagnitudeDivider = 40;
// Squared velocity difference (m/s) a moving body must exceed to make a scrape.
constexpr float MinFrictionBodySpeedSquared = 25;
// Speed (m/s) below which the vehicle does not scrape.
constexpr float MinFrictionSpeed = 1;

} // namespace

VehicleController* VehicleSFX::FindVehicle() {
    // Looks the vehicle up on demand, so the listener methods also work before OnStart has run.
    if (!Vehicle) Vehicle = GetComponentInParent<VehicleController>();
    return Vehicle.Get();
}

void VehicleSFX::OnStart() {
    Vehicle = GetComponentInParent<VehicleController>();
    VehicleController* vehicle = Vehicle.Get();
    if (vehicle == nullptr) {
        engine::Log::Error("[" + GetObject().Name + "] VehicleSFX without VehicleController in parent");
        SetEnabled(false);
        return;
    }

    if (SourceIsActive(OtherEffectsSource)) {
        vehicle->CollisionAction.Subscribe(
            [this](VehicleController* hit, const engine::Collision& collision) { PlayCollisionSound(hit, collision); }, this);
    }

    if (SourceIsActive(WheelsEffectSourceRef)) {
        engine::AudioSource& reference = *WheelsEffectSourceRef;
        // UpdateWheels fades from the current volume, so starting at 0 lets the first sound rise
        // from silence.
        reference.Volume = 0;
        if (const engine::AudioClip* clip = reference.Clip.Get()) {
            // The designer's own source voices the ground whose rolling clip it holds.
            for (GroundSound& sound : GroundSounds) {
                if (sound.IdleGroundClip.Get() != clip) continue;
                // With its Source already set, VoicedEntryFor will not add a second source for
                // this entry.
                sound.Source = &reference;
                WheelSounds[sound.GroundType] = &sound;
                break;
            }
        } else {
            reference.Stop();
        }
        // The surfaces this vehicle can meet here get their sources now, not mid-drive.
        const std::uint32_t types = GroundDetection::GroundTypesInScene();
        for (const auto& [type, name] : engine::EnumNames<GroundType>) {
            // Ground type n is bit n of the mask, so type 3 tests (types >> 3) & 1. The result is
            // dropped because only the source is wanted here; WheelSoundFor adds the map entry
            // when a wheel first meets the ground.
            if ((types >> static_cast<int>(type) & 1u) != 0) VoicedEntryFor(type);
        }
        // The list holds each entry at most once, so this capacity is enough to keep UpdateWheels
        // from allocating per frame.
        _UpdatedWheelSounds.reserve(GroundSounds.size());
        UpdateAction.Subscribe([this] { UpdateWheels(); }, this);
    }

    if (SourceIsActive(FrictionEffectSourceRef)) {
        engine::AudioSource& reference = *FrictionEffectSourceRef;
        // Registering the template under its own clip makes the first scrape with that clip reuse
        // it instead of adding another source.
        FrictionSounds[reference.Clip.Get()] =
            FrictionSoundData{&reference, static_cast<float>(engine::Time::GameTime())};
        reference.Stop();
        UpdateAction.Subscribe([this] { UpdateFrictions(); }, this);
        vehicle->CollisionStayAction.Subscribe(
            [this](VehicleController* touching, const engine::Collision& collision) {
                PlayCollisionStayAction(touching, collision);
            },
            this);
    }
}

void VehicleSFX::OnUpdate() { engine::SafeInvoke(UpdateAction); }

// Suspension is sampled on the fixed step, apart from UpdateAction, and needs no subscription.
void VehicleSFX::OnFixedUpdate() { PlaySuspensionSound(); }

void VehicleSFX::OnDestroy() {
    // The looping sources sit on the template sources' objects, which need not go away with this
    // component, so they are stopped explicitly.
    for (auto& [type, sound] : WheelSounds) {
        if (engine::AudioSource* source = sound->Source.Get()) source->Stop();
    }
    for (auto& [clip, data] : FrictionSounds) {
        if (engine::AudioSource* source = data.Source.Get()) source->Stop();
    }
}

void VehicleSFX::AddStudioListiner() {
    VehicleController* vehicle = FindVehicle();
    if (vehicle == nullptr) return;
    engine::SceneObject& object = vehicle->GetObject();
    SoundHelper::TryAddAudioListiner(object);
    // An existing listener may be disabled, and TryAddAudioListiner leaves it that way.
    if (auto* listener = object.GetComponent<engine::AudioListener>()) listener->SetEnabled(true);
}

void VehicleSFX::RemoveStudioListiner() {
    VehicleController* vehicle = FindVehicle();
    if (vehicle == nullptr) return;
    if (auto* listener = vehicle->GetComponent<engine::AudioListener>()) vehicle->GetObject().GetScene().Destroy(*listener);
}

void VehicleSFX::PlayGlassShards(GlassShardsType shardsType, const engine::Vector3& position) {
    engine::AudioClip* clip = nullptr;
    float* lastPlayTime = nullptr;
    bool* played = nullptr;
    switch (shardsType) {
    case GlassShardsType::Hard:
        clip = HardShardsClip.Get();
        lastPlayTime = &HardLastPlayTime;
        played = &_HardPlayed;
        break;
    case GlassShardsType::Medium:
        clip = MediumShardsClip.Get();
        lastPlayTime = &MediumLastPlayTime;
        played = &_MediumPlayed;
        break;
    case GlassShardsType::Easy:
        clip = EasyShardsClip.Get();
        lastPlayTime = &EasyLastPlayTime;
        played = &_EasyPlayed;
        break;
    default:
        return;
    }
    // Real time: a slowed game must not pile up shards of one break.
    const float now = static_cast<float>(engine::Time::RealTimeSinceStartup());
    // Each hardness has its own timer, so a hard break does not mute an easy one. The played flag
    // lets the first break through even when the clock is still below the minimum interval.
    if (*played && now - *lastPlayTime <= MinTimeBetweenGlassShards) return;
    // Leaving before the time is stored means a missing clip does not start the interval.
    if (clip == nullptr) return;
    engine::AudioSystem::PlayClipAtPoint(clip, position);
    *lastPlayTime = now;
    *played = true;
}

void VehicleSFX::PlayCollisionSound(VehicleController* vehicle, const engine::Collision& collision) {
    if (vehicle == nullptr || collision.Other == nullptr || !vehicle->VehicleIsVisible()) return;
    const int layer = collision.Other->GetObject().Layer();

    const float now = static_cast<float>(engine::Time::GameTime());
    if (_CollisionPlayed && now - LastCollisionTime < MinTimeBetweenCollisions) return;
    // The stamp comes before the clip is chosen, so a hit that finds no clip still starts the
    // interval; a hit on an invisible vehicle does not.
    LastCollisionTime = now;
    _CollisionPlayed = true;

    // Against a body the closing speed of the two bodies; against the static world the
    // contact's own speed.
    const float magnitude = collision.OtherBody != nullptr && vehicle->RB != nullptr
                                ? glm::length(vehicle->RB->Velocity() - collision.OtherBody->Velocity())
                                : glm::length(collision.RelativeVelocity);
    float divider = DefaultMagnitudeDivider;
    const engine::AudioClip* clip = GetClipForCollision(layer, magnitude, divider);
    engine::AudioSource* source = OtherEffectsSource.Get();
    if (clip == nullptr || source == nullptr) return;
    // An event ending at 20 m/s plays a 10 m/s hit at 0.5. One ending at 60 is capped to a divider
    // of 40, so a 50 m/s hit is at full volume. A divider of 0 or less also means full volume and
    // avoids the division.
    const float fullVolumeSpeed = engine::math::Clamp(divider, 0.f, MaxMagnitudeDivider);
    const float volume = fullVolumeSpeed > 0.f ? engine::math::Clamp01(magnitude / fullVolumeSpeed) : 1.f;
    source->PlayOneShot(clip, volume);
}

void VehicleSFX::PlayCollisionStayAction(VehicleController* vehicle, const engine::Collision& collision) {
    if (vehicle == nullptr || vehicle->CurrentSpeed < MinFrictionSpeed) return;
    // Riding along with a body (a trailer, a car pushed side by side) is no scrape.
    if (collision.OtherBody != nullptr && vehicle->RB != nullptr) {
        const engine::Vector3 difference = vehicle->RB->Velocity() - collision.OtherBody->Velocity();
        // Both sides are squared: 25 stands for a 5 m/s difference, and exactly 5 still counts as
        // riding along.
        if (glm::dot(difference, difference) <= MinFrictionBodySpeedSquared) return;
    }
    PlayFrictionSound(collision, glm::length(collision.RelativeVelocity));
}

void VehicleSFX::PlayFrictionSound(const engine::Collision& collision, float magnitude) {
    const VehicleController* vehicle = Vehicle.Get();
    if (vehicle == nullptr || vehicle->CurrentSpeed < MinFrictionSpeed || collision.Other == nullptr) return;
    engine::AudioClip* clip = GetClipForFriction(collision.Other->GetObject().Layer(), magnitude);
    // Stored before the null check, so it becomes null when the latest contact has no scrape
    // sound.
    CurrentFrictionClip = clip;
    if (clip == nullptr) return;

    auto entry = FrictionSounds.find(clip);
    if (entry == FrictionSounds.end()) {
        engine::AudioSource* reference = FrictionEffectSourceRef.Get();
        if (reference == nullptr) return;
        // One source per clip lets different scrapes overlap and fade separately. Only the clip is
        // set here; UpdateFrictions supplies pitch and volume while the source plays.
        engine::AudioSource& source = reference->GetObject().AddComponent<engine::AudioSource>();
        source.Clip = clip;
        entry = FrictionSounds.emplace(clip, FrictionSoundData{&source, 0.f}).first;
    }
    engine::AudioSource* source = entry->second.Source.Get();
    if (source == nullptr) return;
    // Contacts repeat while the bodies touch, so a playing source is left alone; calling Play each
    // time would restart the clip.
    if (!source->IsPlaying()) source->Play();
    entry->second.LastFrictionTime = static_cast<float>(engine::Time::GameTime());
}

engine::AudioClip* VehicleSFX::GetClipForCollision(int layer, float collisionMagnitude, float& magnitudeDivider) const {
    // The first match wins, so the order of overlapping events matters. A matching event without a
    // clip returns null, which silences the hit rather than falling back to the default clip.
    for (const ColissionEvent& event : CollisionEvents) {
        if (!event.Matches(layer, collisionMagnitude)) continue;
        // An open-ended band has no upper speed to scale the volume by, so it takes the default
        // divider.
        const bool unbounded = std::isinf(event.MaxMagnitudeCollision) && event.MaxMagnitudeCollision > 0.f;
        magnitudeDivider = unbounded ? DefaultMagnitudeDivider : event.MaxMagnitudeCollision;
        return event.AudioClip.Get();
    }
    magnitudeDivider = DefaultMagnitudeDivider;
    return DefaultCollisionClip.Get();
}

engine::AudioClip* VehicleSFX::GetClipForFriction(int layer, float collisionMagnitude) const {
    // As with collisions, the first match decides, even when its clip is null.
    for (const ColissionEvent& event : FrictionEvents) {
        if (event.Matches(layer, collisionMagnitude)) return event.AudioClip.Get();
    }
    return DefaultFrictionClip.Get();
}

GroundSound* VehicleSFX::WheelSoundFor(GroundType type) {
    if (const auto found = WheelSounds.find(type); found != WheelSounds.end()) return found->second;
    GroundSound* sound = VoicedEntryFor(type);
    // Only a found entry is cached; a null result is looked up again on the next call.
    if (sound != nullptr) WheelSounds[type] = sound;
    return sound;
}

GroundSound* VehicleSFX::VoicedEntryFor(GroundType type) {
    engine::AudioSource* reference = WheelsEffectSourceRef.Get();
    if (GroundSounds.empty() || reference == nullptr) return nullptr;
    // A ground type without an entry of its own borrows the first one, so several types can map to
    // the same GroundSound.
    GroundSound* sound = &GroundSounds.front();
    for (GroundSound& candidate : GroundSounds) {
        if (candidate.GroundType == type) {
            sound = &candidate;
            break;
        }
    }
    // An entry already voicing another ground type keeps its source, so the two types share
    // one sound instead of leaving the first source playing unattended.
    if (!sound->Source) {
        engine::AudioSource& source = reference->GetObject().AddComponent<engine::AudioSource>();
        source.PlayOnAwake = reference->PlayOnAwake;
        source.SpatialBlend = reference->SpatialBlend;
        // The copied settings may include play on awake, so the source is put into the stopped,
        // silent state from which UpdateWheels starts it.
        source.Stop();
        source.Volume = 0;
        sound->Source = &source;
    }
    return sound;
}

// Works in two passes: the wheels first add their count and highest slip to the entry of their
// ground, then each entry is voiced once and its tallies are cleared.
void VehicleSFX::UpdateWheels() {
    VehicleController* vehicle = Vehicle.Get();
    if (vehicle == nullptr) return;
    for (const auto& wheelRef : vehicle->Wheels) {
        const Wheel* wheel = wheelRef.Get();
        if (wheel == nullptr || wheel->IsDead()) continue;
        const GroundConfig* ground = wheel->CurrentGroundConfig();
        // A wheel with no ground configuration counts as being on Default ground.
        GroundSound* sound = WheelSoundFor(ground != nullptr ? ground->GroundType : GroundType::Default);
        if (sound == nullptr) continue;
        ++sound->WheelsCount;
        sound->Slip = std::max(sound->Slip, wheel->SlipNormalized);
    }

    const float speedFactor = engine::math::Clamp01(vehicle->CurrentSpeed / FullSoundSpeed);
    // At 0.02 s per frame this closes a fifth of the gap to the target. From 0.1 s upward it
    // reaches the target at once, and the clamp keeps long frames from overshooting.
    const float follow = engine::math::Clamp01(10.f * engine::Time::DeltaTime());
    _UpdatedWheelSounds.clear();
    for (auto& [type, sound] : WheelSounds) {
        // A shared entry is voiced once: a second pass would fade it with its counts spent.
        if (std::find(_UpdatedWheelSounds.begin(), _UpdatedWheelSounds.end(), sound) != _UpdatedWheelSounds.end()) continue;
        _UpdatedWheelSounds.push_back(sound);
        engine::AudioSource* source = sound->Source.Get();
        if (source == nullptr) continue;

        const bool skidding = sound->Slip >= SkidSlip;
        engine::AudioClip* clip = skidding ? sound->SlipGroundClip.Get() : sound->IdleGroundClip.Get();
        // A skid's level comes from slip alone: 0.9 gives 0.4, and 1.5 or more gives full volume.
        // Rolling follows the vehicle's speed instead.
        float target = skidding ? engine::math::Clamp01(sound->Slip - 0.5f) : speedFactor;
        // Without a new clip the old one stays on the source, so it can fade out instead of being
        // cut off.
        if (clip != nullptr && source->Clip.Get() != clip) source->Clip = clip;
        // An entry no wheel touched this frame fades to silence, as does everything at standstill,
        // spinning wheels included.
        if (speedFactor <= 0.f || sound->WheelsCount == 0 || clip == nullptr) target = 0.f;

        source->Volume += (target - source->Volume) * follow;
        // Pitch rises with the smoothed volume from 0.7 to 1.2; a volume of 0.5 gives 0.95.
        source->Pitch = 0.7f + 0.5f * engine::math::Clamp01(source->Volume);
        // Cleared even when the sound is silent, so the next frame's maximum and count start
        // afresh.
        sound->Slip = 0.f;
        sound->WheelsCount = 0;

        // The fade only approaches zero, so a near-zero volume counts as silent and stops the
        // source. It is started again once the volume rises.
        if (engine::math::Approximately(source->Volume, 0.f)) {
            if (source->IsPlaying()) source->Stop();
        } else if (!source->IsPlaying()) {
            source->Play();
        }
    }
}

void VehicleSFX::UpdateFrictions() {
    const VehicleController* vehicle = Vehicle.Get();
    if (vehicle == nullptr) return;
    const float speedFactor = engine::math::Clamp01(vehicle->CurrentSpeed / FullSoundSpeed);
    // Ranges from 0.4 at standstill to 1.2 at FullSoundSpeed and above.
    const float pitch = 0.4f + 0.8f * speedFactor;
    const float now = static_cast<float>(engine::Time::GameTime());
    for (auto& [clip, data] : FrictionSounds) {
        engine::AudioSource* source = data.Source.Get();
        if (source == nullptr || !source->IsPlaying()) continue;
        const float elapsed = now - data.LastFrictionTime;
        if (elapsed > PlayFrictionTime) {
            source->Pitch = 0.f;
            source->Volume = 0.f;
            source->Stop();
        } else {
            // The level falls linearly after the last contact: a quarter of PlayFrictionTime later
            // it is 0.75 of the speed factor. With a zero time, only a contact at this very moment
            // gets here, and it plays unfaded.
            const float fade = PlayFrictionTime > 0.f ? 1.f - elapsed / PlayFrictionTime : 1.f;
            source->Pitch = pitch;
            source->Volume = speedFactor * fade;
        }
    }
}

void VehicleSFX::PlaySuspensionSound() {
    const VehicleController* vehicle = Vehicle.Get();
    if (vehicle == nullptr) return;
    const float now = static_cast<float>(engine::Time::TimeSinceSceneLoad());
    // A freshly placed vehicle drops onto its springs: that is no knock.
    if (now < SuspensionSettleTime) return;
    if (!LowSuspensionClip && !MediumSuspensionClip && !HighSuspensionClip) return;

    const Wheel* hardest = nullptr;
    for (const auto& wheelRef : vehicle->Wheels) {
        const Wheel* wheel = wheelRef.Get();
        if (wheel == nullptr || wheel->IsDead()) continue;
        // The comparison is signed, so the largest value wins, not the largest magnitude; on a tie
        // the earlier wheel stays.
        if (hardest == nullptr || wheel->SuspensionPosDiff > hardest->SuspensionPosDiff) hardest = wheel;
    }
    if (hardest == nullptr) return;

    // Without a wheel collider the travel, and so the force, is 0, which can only reach a
    // threshold of 0 or below.
    const float travel = hardest->WheelCollider != nullptr ? hardest->WheelCollider->SuspensionDistance() : 0.f;
    // A difference of 0.1 over 0.2 of travel gives a force of 0.2, played at volume 0.6 by the
    // offset below; any force from 0.6 up is at full volume.
    const float force = hardest->SuspensionPosDiff * travel * 10.f;
    const struct {
        float Threshold;
        engine::AudioClip* Clip;
    } levels[] = {{HighSuspensionForce, HighSuspensionClip.Get()},
                  {MediumSuspensionForce, MediumSuspensionClip.Get()},
                  {LowSuspensionForce, LowSuspensionClip.Get()}};
    engine::AudioClip* clip = nullptr;
    // Tested from high to low, so the strongest level reached wins. A level without a clip is
    // passed over, letting a hard knock use the medium or low sound.
    for (const auto& level : levels) {
        if (force >= level.Threshold && level.Clip != nullptr) {
            clip = level.Clip;
            break;
        }
    }
    if (clip == nullptr) return;
    // The interval is kept per clip, so a harder knock with another clip can sound right after a
    // soft one. A clip not yet in the map plays at once.
    if (const auto last = LastPlaySoundTime.find(clip);
        last != LastPlaySoundTime.end() && last->second >= now - MinTimeBetweenSuspensionSounds) {
        return;
    }
    engine::AudioSource* source = OtherEffectsSource.Get();
    if (source == nullptr) return;
    source->PlayOneShot(clip, engine::math::Clamp01(force + 0.4f));
    // Stamped only after the sound was really played, and on the same scene-load clock that the
    // check above reads.
    LastPlaySoundTime[clip] = now;
}

} // namespace game
