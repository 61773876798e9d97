#pragma once
// The sounds every vehicle makes, on one object below its VehicleController: rolling and
// skidding wheels (one continuous sound per ground type under the wheels), suspension knocks,
// collision hits, scraping while in contact with something, and breaking glass. The designer
// sets up the reference sources and the clips; this component decides which clip plays, when,
// at what volume and pitch. Car-only sounds derive from it and run its set-up first.
//
// Everything is wired at start from what is configured then: a feature whose source is
// missing or inactive at start stays off for the vehicle's lifetime. Wheel sources (one per
// ground entry) are added at start for every ground type the scene's surfaces lead to, so
// meeting one mid-drive allocates nothing; a type met that was not foreseen (a surface made
// later) gets its source on first use, as do scrape sources (one per clip met).
// All one-shots except breaking glass share OtherEffectsSource and are rate-limited.
//
// Assumes: OtherEffectsSource is set whenever a knock or hit clip is; GroundSounds has an
// entry when WheelsEffectSourceRef is active; DefaultFrictionClip is set when
// FrictionEffectSourceRef is active. Missing clips skip their sound.
// Limitation: WheelSounds points into GroundSounds, so the list must keep its size after start.
#include <cstddef>
#include <map>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"
#include "game/core/GroundType.h"
#include "game/fx/ColissionEvent.h"
#include "game/fx/FrictionSoundData.h"
#include "game/fx/GlassShardsType.h"
#include "game/fx/GroundSound.h"

namespace game {

class VehicleController;

class VehicleSFX : public engine::Component {
public:
    using ColissionEvent = game::ColissionEvent;
    using FrictionSoundData = game::FrictionSoundData;
    using GlassShardsType = game::GlassShardsType;
    using GroundSound = game::GroundSound;

    // Seconds after a level load during which the suspension settles without knocking.
    static constexpr double SuspensionSettleTime = 0.5;
    // Seconds of real time before the same kind of glass can be heard again.
    static constexpr double MinTimeBetweenGlassShards = 0.5;
    // Speed (m/s) at which wheel and scrape sounds reach full level and pitch.
    static constexpr float FullSoundSpeed = 30;
    // Normalised slip from which a wheel sound turns into the ground's skid.
    static constexpr float SkidSlip = 0.9f;

    // ---- designer fields
    float LowSuspensionForce = 0.2f; // knock level 1 threshold
    engine::Ref<engine::AudioClip> LowSuspensionClip;
    float MediumSuspensionForce = 0.4f; // knock level 2 threshold
    engine::Ref<engine::AudioClip> MediumSuspensionClip;
    float HighSuspensionForce = 0.6f; // knock level 3 threshold
    engine::Ref<engine::AudioClip> HighSuspensionClip;
    float MinTimeBetweenSuspensionSounds = 0.2f;           // s, per knock clip
    engine::Ref<engine::AudioSource> WheelsEffectSourceRef; // template of the wheel sources; optional
    std::vector<GroundSound> GroundSounds;                  // wheel clips per ground type; the first is the fallback
    float MinTimeBetweenCollisions = 0.1f;                  // s, between hit sounds
    float DefaultMagnitudeDivider = 20;                     // m/s, impact speed of full volume without an event's own
    engine::Ref<engine::AudioClip> DefaultCollisionClip;    // hit sound when no event matches
    std::vector<ColissionEvent> CollisionEvents;            // hit sounds by layer and impact speed, first match wins
    engine::Ref<engine::AudioSource> FrictionEffectSourceRef; // template of the scrape sources; optional
    float PlayFrictionTime = 0.5f;                          // s a scrape keeps fading after the last contact
    engine::Ref<engine::AudioClip> DefaultFrictionClip;     // scrape sound when no event matches
    std::vector<ColissionEvent> FrictionEvents;             // scrape sounds by layer and contact speed
    engine::Ref<engine::AudioClip> EasyShardsClip;
    engine::Ref<engine::AudioClip> MediumShardsClip;
    engine::Ref<engine::AudioClip> HardShardsClip;
    engine::Ref<engine::AudioSource> OtherEffectsSource; // every one-shot except breaking glass

private:
    // Room for an entry of every ground type in WheelSounds, so entering one allocates nothing.
    std::byte _WheelSoundsBuffer[1024]{};
    std::pmr::monotonic_buffer_resource _WheelSoundsMemory{_WheelSoundsBuffer, sizeof _WheelSoundsBuffer};

public:
    // ---- run-time state
    std::pmr::map<GroundType, GroundSound*> WheelSounds{&_WheelSoundsMemory}; // ground types met, filled lazily
    std::unordered_map<const engine::AudioClip*, FrictionSoundData> FrictionSounds; // scrape sources, one per clip
    engine::Ref<VehicleController> Vehicle;                                  // found in the parents at start
    engine::Ref<engine::AudioClip> CurrentFrictionClip;                      // clip of the latest scrape
    float LastCollisionTime = 0;                                             // s, game time of the last hit sound
    engine::Event<> UpdateAction;                                            // the per-frame work wired at start
    std::unordered_map<const engine::AudioClip*, float> LastPlaySoundTime;   // s since level load, per knock clip
    float EasyLastPlayTime = 0, MediumLastPlayTime = 0, HardLastPlayTime = 0; // s of real time since start-up

    // Finds the vehicle and wires the features whose sources are set and active. Without a
    // vehicle in the parents: one error line and the component disables itself.
    void OnStart() override;
    // Runs the per-frame work wired at start.
    void OnUpdate() override;
    // Suspension knocks.
    void OnFixedUpdate() override;
    // Stops every wheel and scrape source; the vehicle's events are left subscribed (they stop
    // firing with this component).
    void OnDestroy() override;

    // Hears the world from the vehicle: enables the audio listener on the vehicle's object,
    // adding one when it has none. Called when the player takes the vehicle.
    void AddStudioListiner();
    // Destroys the audio listener on the vehicle's object, if any. Called when the player
    // leaves the vehicle or switches to another.
    void RemoveStudioListiner();
    // A breaking glass part: plays the type's clip once at `position`, at most once per
    // MinTimeBetweenGlassShards of real time per type; None does nothing.
    void PlayGlassShards(GlassShardsType shardsType, const engine::Vector3& position);

    // Handler of the vehicle's CollisionAction: a hit sound on OtherEffectsSource for visible
    // vehicles, at most one per MinTimeBetweenCollisions of game time.
    void PlayCollisionSound(VehicleController* vehicle, const engine::Collision& collision);
    // Handler of the vehicle's CollisionStayAction: scrapes while the vehicle moves (1 m/s and
    // up) along something static, or along a body more than 5 m/s faster or slower.
    void PlayCollisionStayAction(VehicleController* vehicle, const engine::Collision& collision);
    // Keeps the scrape sound of this contact going; `magnitude` is the contact speed in m/s.
    void PlayFrictionSound(const engine::Collision& collision, float magnitude);
    // The hit clip for an object on `layer` hit at `collisionMagnitude` m/s: the first matching
    // event's clip and its upper bound as the speed of full volume (DefaultMagnitudeDivider
    // when unbounded), else DefaultCollisionClip with DefaultMagnitudeDivider.
    engine::AudioClip* GetClipForCollision(int layer, float collisionMagnitude, float& magnitudeDivider) const;
    // The scrape clip for an object on `layer` touched at `collisionMagnitude` m/s: the first
    // matching event's clip, else DefaultFrictionClip.
    engine::AudioClip* GetClipForFriction(int layer, float collisionMagnitude) const;
    // Per frame: rolling or skidding per ground type under the wheels.
    void UpdateWheels();
    // Per frame: fades each scrape out over PlayFrictionTime after its last contact.
    void UpdateFrictions();

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("LowSuspensionForce", &VehicleSFX::LowSuspensionForce);
        type.Field("LowSuspensionClip", &VehicleSFX::LowSuspensionClip);
        type.Field("MediumSuspensionForce", &VehicleSFX::MediumSuspensionForce);
        type.Field("MediumSuspensionClip", &VehicleSFX::MediumSuspensionClip);
        type.Field("HighSuspensionForce", &VehicleSFX::HighSuspensionForce);
        type.Field("HighSuspensionClip", &VehicleSFX::HighSuspensionClip);
        type.Field("MinTimeBetweenSuspensionSounds", &VehicleSFX::MinTimeBetweenSuspensionSounds);
        type.Field("WheelsEffectSourceRef", &VehicleSFX::WheelsEffectSourceRef);
        type.Field("GroundSounds", &VehicleSFX::GroundSounds);
        type.Field("MinTimeBetweenCollisions", &VehicleSFX::MinTimeBetweenCollisions);
        type.Field("DefaultMagnitudeDivider", &VehicleSFX::DefaultMagnitudeDivider);
        type.Field("DefaultCollisionClip", &VehicleSFX::DefaultCollisionClip);
        type.Field("CollisionEvents", &VehicleSFX::CollisionEvents);
        type.Field("FrictionEffectSourceRef", &VehicleSFX::FrictionEffectSourceRef);
        type.Field("PlayFrictionTime", &VehicleSFX::PlayFrictionTime);
        type.Field("DefaultFrictionClip", &VehicleSFX::DefaultFrictionClip);
        type.Field("FrictionEvents", &VehicleSFX::FrictionEvents);
        type.Field("EasyShardsClip", &VehicleSFX::EasyShardsClip);
        type.Field("MediumShardsClip", &VehicleSFX::MediumShardsClip);
        type.Field("HardShardsClip", &VehicleSFX::HardShardsClip);
        type.Field("OtherEffectsSource", &VehicleSFX::OtherEffectsSource);
    }

protected:
    // A source whose object is active in the scene: features wire themselves only to those.
    static bool SourceIsActive(const engine::Ref<engine::AudioSource>& source) {
        return source && source->GetObject().ActiveInHierarchy();
    }

private:
    // The vehicle in the parents, remembered once found.
    VehicleController* FindVehicle();
    // The entry voicing ground type `type`, entered on first use; null without entries or
    // without the reference source.
    GroundSound* WheelSoundFor(GroundType type);
    // The entry of `type` (the first entry when none is of it), given a source of its own
    // when it has none yet; null without entries or without the reference source.
    GroundSound* VoicedEntryFor(GroundType type);
    void PlaySuspensionSound();

    // Whether a hit or each kind of glass has sounded yet: a last-play time of 0 would
    // otherwise silence the first one near start-up.
    bool _CollisionPlayed = false;
    bool _EasyPlayed = false, _MediumPlayed = false, _HardPlayed = false;
    std::vector<const GroundSound*> _UpdatedWheelSounds; // entries voiced this frame
};

} // namespace game
