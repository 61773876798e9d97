#pragma once
// The designer's record of one surface: tyre grip, the particles wheels throw on it and the
// colour of the marks a sliding tyre leaves (dark rubber on asphalt, brown ruts in dirt, pale
// furrows in snow).
// Wheels, vehicle sounds and effects share the records of the scene's ground detection.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/GroundType.h"

namespace game {

struct GroundConfig {
    std::string Caption;                           // editor label
    game::GroundType GroundType = game::GroundType::Default;
    engine::Ref<engine::ParticleSystem> IdleParticles; // rolling without sliding
    engine::Ref<engine::ParticleSystem> SlipParticles; // sliding
    bool TemperatureDependent = false;             // emission follows the wheel's temperature
    bool SpeedDependent = false;                   // emission follows the speed
    float WheelStiffness = 0;                      // becomes the stiffness of the wheel's friction curves
    engine::Color SkidColor{0.04f, 0.04f, 0.04f, 0.85f}; // skid trail colour; alpha: opacity where it is laid

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Caption", &GroundConfig::Caption);
        type.Field("GroundType", &GroundConfig::GroundType);
        type.Field("IdleParticles", &GroundConfig::IdleParticles);
        type.Field("SlipParticles", &GroundConfig::SlipParticles);
        type.Field("TemperatureDependent", &GroundConfig::TemperatureDependent);
        type.Field("SpeedDependent", &GroundConfig::SpeedDependent);
        type.Field("WheelStiffness", &GroundConfig::WheelStiffness);
        type.Field("SkidColor", &GroundConfig::SkidColor);
    }
};

} // namespace game
