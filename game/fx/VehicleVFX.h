#pragma once
// The particles and skid trails of any vehicle, on the vehicle's object or an object below it.
// Every frame each live wheel of a visible vehicle throws one particle from the system its
// ground record names (IdleParticles while rolling, SlipParticles while slipping), scaled by
// one draw of the global random generator shared by all wheels, the tyre's temperature and
// the speed; each wheel that slips on the ground draws a skid trail. A collision plays the effect its table picks by the hit object's layer and the
// hit's strength at every contact point. Car-only effects derive from it and run its steps
// first.
//
// Trails are pooled: a released trail stays where it was drawn, fades for its own Time, is
// switched off and queued; the next trail is taken from the queue before a copy of TrailRef
// is made, so the pool grows only to the largest number of trails alive at once. Released
// trails wait in routines of this component: deactivating its object stops them, and those
// trails stay out of the pool.
//
// Effect systems must be live objects of the scene (children of the vehicle, of the ground
// detection): a prefab's template never simulates. Missing systems are skipped.
#include <map>
#include <queue>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "game/fx/CollissionParticles.h"

namespace game {

class VehicleController;
class Wheel;

class VehicleVFX : public engine::Component {
public:
    using CollissionParticles = game::CollissionParticles;
    using TrailMap = std::map<const Wheel*, engine::Ref<engine::TrailRenderer>>;

    // Height of a trail above the bottom of its wheel (m).
    static constexpr float OffsetHitHeightForTrail = 0.05f;
    // Names of the container objects.
    static constexpr const char* EffectsHolderName = "Effects Holder";
    static constexpr const char* ParentForEffectsPrefix = "Effects for "; // followed by the vehicle's name
    // Vehicle speed (m/s) below which a lasting contact makes no effect.
    static constexpr float MinCollisionStaySpeed = 1;
    // Squared velocity difference (m/s) a touching body must exceed to make an effect.
    static constexpr float MinCollisionStayBodySpeedSquared = 25;
    // Speed (m/s) at which speed-dependent ground particles reach full size and lifetime.
    static constexpr float FullParticlesSpeed = 30;

    // ---- designer fields
    float MinTimeBetweenCollisions = 0.1f;                          // s of game time between collision effects
    engine::Ref<engine::ParticleSystem> DefaultCollisionParticles;  // when no table entry matches
    std::vector<CollissionParticles> CollisionParticlesList;        // searched in order, first match wins
    engine::Ref<engine::TrailRenderer> TrailRef;                    // skid trail template, switched off at creation

    // ---- run-time state
    engine::Ref<VehicleController> Vehicle;                  // on this object or its nearest ancestor
    std::queue<engine::Ref<engine::TrailRenderer>> FreeTrails; // faded trails, oldest first
    engine::Ref<engine::Transform> ParentForEffects;         // "Effects for {vehicle}" under EffectsHolder
    static inline engine::Ref<engine::Transform> EffectsHolder; // "Effects Holder", one per scene
    float LastCollisionTime = 0;                             // s, game time of the last collision effect

    // The trail each wheel is drawing (an entry per wheel, null while none).
    const TrailMap& ActiveTrails() const { return _ActiveTrails; }
    void SetActiveTrails(TrailMap trails) { _ActiveTrails = std::move(trails); }
    // Wheels drawing a trail now.
    int ActiveTrailCount() const;

    // Creation step: switches TrailRef's object off, finds the vehicle and subscribes to its
    // collision, lasting-contact and reset events, makes the containers and an empty trail
    // entry per wheel. Without a vehicle: "[{name}] VehicleVFX without VehicleController in
    // parent" and the component disables itself.
    void OnCreate() override;
    // Per-frame step: ground particles and trails of every wheel.
    void OnUpdate() override;

    // With `hasSlip` the wheel's trail (taken from the pool when it has none) follows the
    // bottom of its visual wheel, OffsetHitHeightForTrail up; without, its trail is released.
    void UpdateTrail(Wheel& wheel, bool hasSlip);
    // A trail switched on at `startPos` with no points: the oldest free one, or a new copy of
    // TrailRef under ParentForEffects. Null without TrailRef.
    engine::TrailRenderer* GetTrail(const engine::Vector3& startPos);
    // Releases `trail` through WaitVisibleTrail.
    void SetTrailAsFree(engine::TrailRenderer& trail);
    // Releases every active trail (subscribed to the vehicle's BeforeResetVehicleAction).
    void ResetAllTrails();
    // Leaves `trail` in the world under ParentForEffects, waits its Time, clears and switches
    // it off, then queues it in FreeTrails.
    engine::Routine WaitVisibleTrail(engine::Ref<engine::TrailRenderer> trail);

    // Handler of CollisionStayAction: an effect while the vehicle moves (MinCollisionStaySpeed
    // and up) along something static, or along a body more than 5 m/s faster or slower.
    void CollisionStay(VehicleController* vehicle, const engine::Collision& collision);
    // Handler of CollisionAction: for a visible vehicle, at most once per
    // MinTimeBetweenCollisions of game time, plays the chosen effect (with its child systems)
    // at every contact point in order. Strength: the relative speed along the first contact's
    // normal. Limitation: bursts come out at the next render, so several contacts of one hit
    // show one burst, at the last contact.
    void PlayCollisionParticles(VehicleController* vehicle, const engine::Collision& collision);
    // The first table entry for `layer` with Min <= magnitude < Max, else
    // DefaultCollisionParticles.
    engine::ParticleSystem* GetParticlesForCollision(int layer, float collisionMagnitude) const;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("MinTimeBetweenCollisions", &VehicleVFX::MinTimeBetweenCollisions);
        type.Field("DefaultCollisionParticles", &VehicleVFX::DefaultCollisionParticles);
        type.Field("CollisionParticlesList", &VehicleVFX::CollisionParticlesList);
        type.Field("TrailRef", &VehicleVFX::TrailRef);
    }

protected:
    // Logs the missing-vehicle error and disables this component.
    void FailWithoutVehicle();

private:
    // One particle from the ground record's system under `wheel`, scaled by `random`.
    void EmitWheelParticle(Wheel& wheel, bool slip, float random);
    // The fields of the end-to-end record, written for the player's vehicle only.
    void AddTelemetry(engine::Telemetry::Record& record) const;

    TrailMap _ActiveTrails;
    // Whether a collision effect has played yet: a last time of 0 would otherwise suppress
    // the first one near the start of the game.
    bool _CollisionPlayed = false;
};

} // namespace game
