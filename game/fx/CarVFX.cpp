/*
 * Turns the car's state and events into particles. OnCreate narrows the base's vehicle to a car
 * and subscribes the handlers for engine health, backfire and engine start. OnUpdate polls load
 * and boost each frame, while the handlers react as events arrive. Without a car nothing is
 * subscribed and OnUpdate stops after the base step.
 */
#include "game/fx/CarVFX.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/core/CarController.h"
#include "game/core/OtherExtentions.h"
#include "game/damage/DamageableObject.h"

namespace game {

namespace {
void SetActive(const engine::Ref<engine::ParticleSystem>& system, bool active) {
    if (engine::ParticleSystem* set = system.Get()) OtherExtentions::SetActive(*set, active);
}
} // namespace

void CarVFX::EmitEach(const std::vector<engine::Ref<engine::ParticleSystem>>& systems) {
    for (const auto& system : systems) {
        if (system) system->Emit(1);
    }
}

void CarVFX::OnCreate() {
    VehicleVFX::OnCreate();
    Car = dynamic_cast<CarController*>(Vehicle.Get());
    CarController* car = Car.Get();
    if (car == nullptr) {
        FailWithoutVehicle();
        return;
    }

    // The smoke levels change only on a health event, so they need a known state before the first
    // one arrives.
    SetActive(EngineHealth75Particles, false);
    SetActive(EngineHealth50Particles, false);
    SetActive(EngineHealth25Particles, false);

    if (DamageableObject* engine = car->EngineDamageableObject.Get()) {
        engine->OnChangeHealthAction.Subscribe([this](float change) { OnChangeHealthEngine(change); }, this);
    }
    car->BackFireAction.Subscribe([this] { OnBackFire(); }, this);
    car->OnStartEngineAction.Subscribe([this](float delay) { OnStartEngine(delay); }, this);
}

void CarVFX::OnUpdate() {
    VehicleVFX::OnUpdate();
    const CarController* car = Car.Get();
    if (car == nullptr) return;
    if (!ExhaustParticles.empty() && car->EngineLoad >= MinExhaustEngineLoad) EmitEach(ExhaustParticles);
    if (car->InBoost && car->CurrentAcceleration > 0.f) EmitEach(BoostParticles);
}

void CarVFX::OnChangeHealthEngine(float /*changeValue*/) {
    const CarController* car = Car.Get();
    const DamageableObject* engine = car != nullptr ? car->EngineDamageableObject.Get() : nullptr;
    if (engine == nullptr) return;
    const float health = engine->HealthPercent;
    // The 75 level excludes the lower ones, but 50 and 25 overlap: health 0.6 lights only the
    // first, 0.4 only the second, 0.2 the second and third together.
    SetActive(EngineHealth75Particles, health > 0.5f && health <= 0.75f);
    SetActive(EngineHealth50Particles, health <= 0.5f);
    SetActive(EngineHealth25Particles, health <= 0.25f);
}

void CarVFX::OnBackFire() { EmitEach(BackFireParticles); }

void CarVFX::OnStartEngine(float startEngineDellay) {
    if (!ExhaustParticles.empty()) StartRoutine(OnStartEngineCoroutine(startEngineDellay));
}

engine::Routine CarVFX::OnStartEngineCoroutine(float startEngineDellay) {
    co_await engine::WaitSeconds{startEngineDellay * 0.5f};
    // A delay of 1 s waits 0.5 s, then puffs for about 0.5 s, one particle per system per frame,
    // so the amount follows the frame rate. A zero delay emits nothing.
    float timer = startEngineDellay * 0.5f;
    while (timer > 0.f) {
        EmitEach(ExhaustParticles);
        co_await engine::WaitFrame{};
        timer -= engine::Time::DeltaTime();
    }
}

} // namespace game
