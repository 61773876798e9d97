#pragma once
// A designer's choice of collision effect: which layers of the hit object it answers and the
// band of hit strengths it covers. One entry of VehicleVFX's collision table.
#include <limits>

#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

namespace game {

struct CollissionParticles {
    engine::Ref<engine::ParticleSystem> Particles;                       // effect to play
    engine::LayerMask CollisionLayer;                                    // layers of the hit object; none by default
    float MinMagnitudeCollision = 0;                                     // m/s, inclusive
    float MaxMagnitudeCollision = std::numeric_limits<float>::infinity(); // m/s, exclusive; "inf" in content

    // Whether a hit on an object on `layer` with strength `magnitude` picks this entry.
    bool Matches(int layer, float magnitude) const {
        return CollisionLayer.Contains(layer) && MinMagnitudeCollision <= magnitude && magnitude < MaxMagnitudeCollision;
    }

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Particles", &CollissionParticles::Particles);
        type.Field("CollisionLayer", &CollissionParticles::CollisionLayer);
        type.Field("MinMagnitudeCollision", &CollissionParticles::MinMagnitudeCollision);
        type.Field("MaxMagnitudeCollision", &CollissionParticles::MaxMagnitudeCollision);
    }
};

} // namespace game
