/*
 * Draws a vehicle's wheel particles, skid trails and collision particles. Creation ties the
 * component to the vehicle in its parents and to that vehicle's events, and makes a container
 * outside the vehicle for trails; without a vehicle it disables itself. The per-frame update emits
 * ground particles and moves one trail per slipping wheel. A trail that is no longer needed is
 * detached, fades in a routine and then joins a queue, from which the next skid takes it before a
 * new copy is made. Impacts and lasting contacts end in the same particle method and share its
 * time limit.
 */
#include "game/fx/VehicleVFX.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Instantiate.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleEmitParams.h"
#include "game/core/GroundConfig.h"
#include "game/core/VehicleController.h"
#include "game/core/Wheel.h"

namespace game {

namespace {
// Relative speeds (m/s) at or below this length have no direction.
constexpr float MinDirectionLength = 0.00001f;
} // namespace

// Wheels that are not skidding keep an entry with a null trail, so the map's size would not give
// this count.
int VehicleVFX::ActiveTrailCount() const {
    return static_cast<int>(std::count_if(_ActiveTrails.begin(), _ActiveTrails.end(),
                                          [](const auto& entry) { return static_cast<bool>(entry.second); }));
}

void VehicleVFX::FailWithoutVehicle() {
    engine::Log::Error("[" + GetObject().Name + "] VehicleVFX without VehicleController in parent");
    SetEnabled(false);
}

void VehicleVFX::OnCreate() {
    // The template is copied, never drawn itself.
    if (engine::TrailRenderer* trail = TrailRef.Get()) trail->GetObject().SetActive(false);

    // Everything below needs the vehicle, so a failed lookup returns before any event, container
    // or telemetry provider is set up.
    Vehicle = GetComponentInParent<VehicleController>();
    VehicleController* vehicle = Vehicle.Get();
    if (vehicle == nullptr) {
        FailWithoutVehicle();
        return;
    }

    vehicle->BeforeResetVehicleAction.Subscribe([this] { ResetAllTrails(); }, this);
    vehicle->CollisionAction.Subscribe(
        [this](VehicleController* hit, const engine::Collision& collision) { PlayCollisionParticles(hit, collision); },
        this);
    vehicle->CollisionStayAction.Subscribe(
        [this](VehicleController* touching, const engine::Collision& collision) { CollisionStay(touching, collision); },
        this);

    engine::Scene& scene = GetObject().GetScene();
    // A holder left in another scene is not this scene's.
    if (!EffectsHolder || &EffectsHolder->GetObject().GetScene() != &scene) {
        EffectsHolder = &scene.CreateObject(EffectsHolderName).GetTransform();
    }
    // Released trails hang under this object rather than under the vehicle, so marks on the ground
    // do not move with it.
    ParentForEffects =
        &scene.CreateObject(ParentForEffectsPrefix + vehicle->GetObject().Name, EffectsHolder.Get()).GetTransform();

    _ActiveTrails.clear();
    for (const auto& wheel : vehicle->Wheels) {
        if (wheel) _ActiveTrails[wheel.Get()] = nullptr;
    }

    engine::Telemetry::AddProvider([this](engine::Telemetry::Record& record) { AddTelemetry(record); }, this);
}

void VehicleVFX::OnUpdate() {
    VehicleController* vehicle = Vehicle.Get();
    if (vehicle == nullptr) return;
    // One draw per frame for every wheel.
    const float random = engine::Random::Global().Value();
    for (const auto& entry : vehicle->Wheels) {
        Wheel* wheel = entry.Get();
        if (wheel == nullptr) continue;
        // Slip in either direction counts; it picks the particle system and is a condition for the
        // trail.
        const bool slip = wheel->HasForwardSlip() || wheel->HasSideSlip();
        if (!wheel->IsDead() && vehicle->VehicleIsVisible() && wheel->CurrentGroundConfig() != nullptr) {
            EmitWheelParticle(*wheel, slip, random);
        }
        // Visibility is not tested here, so an unseen vehicle still leaves marks, while its
        // particles are skipped.
        const bool draw = !wheel->IsDead() && !wheel->StopEmitFX && wheel->IsGrounded() && slip;
        // Called even when nothing is to be drawn, because that call is what releases the wheel's
        // trail.
        UpdateTrail(*wheel, draw);
    }
}

// The caller must have checked that the wheel has a ground config, as it is dereferenced at once.
// A config without a system for the current slip state emits nothing.
void VehicleVFX::EmitWheelParticle(Wheel& wheel, bool slip, float random) {
    const GroundConfig& config = *wheel.CurrentGroundConfig();
    engine::ParticleSystem* system = (slip ? config.SlipParticles : config.IdleParticles).Get();
    if (system == nullptr) return;
    const VehicleController& vehicle = *Vehicle;

    const float temperatureFactor = config.TemperatureDependent ? wheel.WheelTemperature : 1.f;
    float speedFactor = 1.f;
    if (config.SpeedDependent) {
        // Converts revolutions per minute to rim speed: a radius of 0.3 at 600 RPM gives 0.3 * pi
        // * 600 / 30, about 18.8. Taking the larger of this and the vehicle's speed lets a wheel
        // spinning on the spot still throw particles.
        const float rimSpeed = wheel.Radius() * engine::math::Pi * wheel.RPM() / 30.f;
        speedFactor = engine::math::Clamp01(std::max(vehicle.CurrentSpeed, rimSpeed) / FullParticlesSpeed);
    }
    // With a random value of 0.5, temperature 0.8 and speed factor 0.5, k is 0.2: a start lifetime
    // of 2 becomes 0.4, while a start size of 3 becomes 0.6 and is raised to the minimum of 1.
    const float k = random * temperatureFactor * speedFactor;

    const engine::WheelHit& hit = wheel.Hit;
    const engine::Vector3 bodyVelocity = vehicle.RB != nullptr ? vehicle.RB->Velocity() : engine::Vector3(0.f);
    engine::ParticleEmitParams params;
    params.Position = engine::Vector3(wheel.Position.x, wheel.HitPoint.y, wheel.Position.z);
    params.Velocity = bodyVelocity + hit.SidewaysDir * hit.SidewaysSlip - hit.ForwardDir * hit.ForwardSlip;
    // Random start values scale from their upper end; the colour is the system's own.
    params.StartSize = std::max(system->StartSize.Constant() * k, 1.f);
    params.StartLifetime = system->StartLifetime.Constant() * k;
    system->Emit(params, 1);
}

// The wheel's map entry is the whole state: null means no trail is being drawn. Losing slip or
// changing surface colour hands the trail over for fading and empties the entry.
void VehicleVFX::UpdateTrail(Wheel& wheel, bool hasSlip) {
    engine::Ref<engine::TrailRenderer>& active = _ActiveTrails[&wheel];
    if (!hasSlip) {
        if (engine::TrailRenderer* trail = active.Get()) SetTrailAsFree(*trail);
        active = nullptr;
        return;
    }

    const engine::Transform& wheelTransform = wheel.GetTransform();
    const engine::Vector3 view = wheel.WheelView ? wheel.WheelView->Position() : wheel.Position;
    // Goes from the wheel's centre down its own up axis to the tyre's edge, then back up by the
    // offset. A radius of 0.35 with an offset of 0.05 would put the point 0.30 below the centre.
    const engine::Vector3 point = view + wheelTransform.Up() * (OffsetHitHeightForTrail - wheel.Radius());
    const GroundConfig* ground = wheel.CurrentGroundConfig();
    const engine::Color tint = ground != nullptr ? ground->SkidColor : GroundConfig{}.SkidColor;
    if (engine::TrailRenderer* trail = active.Get()) {
        // The colour doubles as the record of which surface the trail belongs to, so changing
        // StartColor elsewhere would end the trail on the next frame. Surfaces of equal colour
        // share one trail.
        if (trail->StartColor == tint) {
            trail->GetTransform().SetPosition(point);
            return;
        }
        // Onto another surface: that trail ends here and one in the new surface's colour starts.
        SetTrailAsFree(*trail);
        active = nullptr;
    }
    engine::TrailRenderer* trail = GetTrail(point);
    // The entry stays null, so the next slipping frame tries again.
    if (trail == nullptr) return;
    trail->StartColor = tint;
    trail->EndColor = engine::Color{tint.r, tint.g, tint.b, 0};
    trail->GetTransform().SetParent(&wheel.GetTransform(), true);
    active = trail;
}

engine::TrailRenderer* VehicleVFX::GetTrail(const engine::Vector3& startPos) {
    engine::TrailRenderer* trail = nullptr;
    // A queued trail destroyed with its container since is skipped.
    while (trail == nullptr && !FreeTrails.empty()) {
        trail = FreeTrails.front().Get();
        FreeTrails.pop();
    }
    if (trail == nullptr) {
        if (!TrailRef) return nullptr;
        // Copies are added only when the queue has no live trail, so the pool grows to the number
        // of trails drawn or fading at once.
        trail = engine::InstantiateComponent(TrailRef.Get(), ParentForEffects.Get());
        if (trail == nullptr) return nullptr;
    }
    trail->GetTransform().SetPosition(startPos);
    // Needed for new copies as well as reused ones, since the template was deactivated at
    // creation.
    trail->GetObject().SetActive(true);
    // Clearing comes after the move, so a reused trail does not draw a streak from its previous
    // place to the new one.
    trail->Clear();
    return trail;
}

void VehicleVFX::SetTrailAsFree(engine::TrailRenderer& trail) { StartRoutine(WaitVisibleTrail(&trail)); }

void VehicleVFX::ResetAllTrails() {
    for (auto& [wheel, active] : _ActiveTrails) {
        if (engine::TrailRenderer* trail = active.Get()) SetTrailAsFree(*trail);
        // Emptied at once, so a wheel still slipping after the reset starts a fresh trail while
        // the old one fades.
        active = nullptr;
    }
}

engine::Routine VehicleVFX::WaitVisibleTrail(engine::Ref<engine::TrailRenderer> trail) {
    engine::TrailRenderer* released = trail.Get();
    if (released == nullptr) co_return;
    // Off the wheel, the marks stay where they were drawn while they fade.
    released->GetTransform().SetParent(ParentForEffects.Get(), true);
    // Waits as long as the trail keeps its points. The trail may be destroyed meanwhile, so the
    // reference is resolved again afterwards.
    co_await engine::WaitSeconds{released->Time};
    released = trail.Get();
    if (released == nullptr) co_return;
    released->Clear();
    released->GetObject().SetActive(false);
    // Queued only after fading and deactivation, so GetTrail cannot hand out a trail whose marks
    // are still showing.
    FreeTrails.push(trail);
}

// Lasting contact with something that has no body needs only the vehicle's own speed. Against a
// body, the velocity difference must also exceed the limit; it is compared squared, which avoids a
// root.
void VehicleVFX::CollisionStay(VehicleController* vehicle, const engine::Collision& collision) {
    if (vehicle == nullptr || vehicle->CurrentSpeed < MinCollisionStaySpeed) return;
    if (collision.OtherBody != nullptr) {
        const engine::Vector3 own = vehicle->RB != nullptr ? vehicle->RB->Velocity() : engine::Vector3(0.f);
        const engine::Vector3 difference = collision.OtherBody->Velocity() - own;
        // Riding along with a body (pushing it, side by side) is no impact.
        if (glm::dot(difference, difference) <= MinCollisionStayBodySpeedSquared) return;
    }
    PlayCollisionParticles(vehicle, collision);
}

void VehicleVFX::PlayCollisionParticles(VehicleController* vehicle, const engine::Collision& collision) {
    if (vehicle == nullptr || !vehicle->VehicleIsVisible()) return;
    const double now = engine::Time::GameTime();
    // Game time sums float frame durations: a gap of exactly MinTimeBetweenCollisions counts.
    if (_CollisionPlayed &&
        now - static_cast<double>(LastCollisionTime) + engine::Time::DueTolerance < MinTimeBetweenCollisions) {
        return;
    }
    // The time is taken before a system is looked up, so a contact that finds no particles still
    // holds back the next one.
    LastCollisionTime = static_cast<float>(now);
    _CollisionPlayed = true;

    const engine::Vector3 relative = collision.RelativeVelocity;
    const float length = glm::length(relative);
    const engine::Vector3 direction = length > MinDirectionLength ? relative / length : engine::Vector3(0.f);
    // Keeps the part of the relative velocity along the first contact's normal. A velocity of (3,
    // 0, 4) against normal (0, 0, 1) has length 5 and gives 5 * 0.8 = 4; sliding exactly along a
    // surface gives 0.
    const float strength = length * std::abs(glm::dot(direction, collision.GetContact(0).Normal));
    const int layer = collision.Other != nullptr ? collision.Other->GetObject().Layer() : 0;

    engine::ParticleSystem* system = GetParticlesForCollision(layer, strength);
    if (system == nullptr) return;
    for (int i = 0; i < collision.ContactCount(); ++i) {
        // One shared system is moved to each contact point in turn, so a hit creates no objects.
        system->GetTransform().SetPosition(collision.GetContact(i).Point);
        system->Play(true);
    }
}

// The first matching entry wins, so list order matters where ranges overlap. A match without
// particles returns null and does not fall back to the default.
engine::ParticleSystem* VehicleVFX::GetParticlesForCollision(int layer, float collisionMagnitude) const {
    for (const CollissionParticles& entry : CollisionParticlesList) {
        if (entry.Matches(layer, collisionMagnitude)) return entry.Particles.Get();
    }
    return DefaultCollisionParticles.Get();
}

void VehicleVFX::AddTelemetry(engine::Telemetry::Record& record) const {
    const VehicleController* vehicle = Vehicle.Get();
    // Other vehicles running this component leave the record untouched, so they cannot overwrite
    // the player's values under the same key.
    if (vehicle == nullptr || !vehicle->IsPlayerVehicle) return;
    record["fx"] = {{"trails_active", ActiveTrailCount()}, {"trails_pooled", FreeTrails.size()}};
}

} // namespace game
