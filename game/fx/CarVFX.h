#pragma once
// The effects of a car on top of every vehicle's (VehicleVFX): exhaust smoke while the engine
// is loaded and puffs while it starts, backfire flames, boost flames, and engine smoke in
// three levels as the engine part's health drops. On the car's object or an object below it.
//
// The exhaust, backfire and boost systems are only emitted from (one particle per call), so
// they are set up not to play by themselves; the engine smoke systems play while their objects
// are on. Missing systems are skipped.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/ParticleSystem.h"
#include "game/fx/VehicleVFX.h"

namespace game {

class CarController;

class CarVFX : public VehicleVFX {
public:
    // EngineLoad from which the exhaust smokes.
    static constexpr float MinExhaustEngineLoad = 0.1f;

    // ---- designer fields
    std::vector<engine::Ref<engine::ParticleSystem>> ExhaustParticles;
    std::vector<engine::Ref<engine::ParticleSystem>> BackFireParticles;
    std::vector<engine::Ref<engine::ParticleSystem>> BoostParticles;
    engine::Ref<engine::ParticleSystem> EngineHealth75Particles; // on for 50 % < health <= 75 %
    engine::Ref<engine::ParticleSystem> EngineHealth50Particles; // on for health <= 50 %
    engine::Ref<engine::ParticleSystem> EngineHealth25Particles; // on for health <= 25 %, with the 50 one

    // ---- run-time state
    engine::Ref<CarController> Car; // Vehicle as a car

    // The base creation step, then: the car (when Vehicle is none, the error of the base is
    // logged again and the component disables itself), the engine smoke switched off, and the
    // engine part's health change, the backfire and the engine start subscribed.
    void OnCreate() override;
    // The base per-frame step, then exhaust smoke while EngineLoad >= MinExhaustEngineLoad
    // and boost flames while boosting under throttle.
    void OnUpdate() override;

    // Switches the engine smoke levels by the engine part's HealthPercent; the argument is
    // not used.
    void OnChangeHealthEngine(float changeValue);
    // One particle from each backfire system.
    void OnBackFire();
    // Exhaust puffs through the second half of an engine start taking `startEngineDellay` s.
    void OnStartEngine(float startEngineDellay);
    // Waits half the delay, then emits from each exhaust system every frame for the other half.
    engine::Routine OnStartEngineCoroutine(float startEngineDellay);

    template <class Builder>
    static void Reflect(Builder& type) {
        VehicleVFX::Reflect(type);
        type.Field("ExhaustParticles", &CarVFX::ExhaustParticles);
        type.Field("BackFireParticles", &CarVFX::BackFireParticles);
        type.Field("BoostParticles", &CarVFX::BoostParticles);
        type.Field("EngineHealth75Particles", &CarVFX::EngineHealth75Particles);
        type.Field("EngineHealth50Particles", &CarVFX::EngineHealth50Particles);
        type.Field("EngineHealth25Particles", &CarVFX::EngineHealth25Particles);
    }

private:
    // One particle from each system of `systems` that is set.
    static void EmitEach(const std::vector<engine::Ref<engine::ParticleSystem>>& systems);
};

} // namespace game
