#pragma once
// A designer's choice of sound for a hit or a scrape: which layers it answers and the band of
// impact (or contact) speeds it covers.
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"

namespace game {

struct ColissionEvent {
    engine::Ref<engine::AudioClip> AudioClip;
    engine::LayerMask CollisionMask;                                     // layers of the other object; none by default
    float MinMagnitudeCollision = 0;                                     // m/s, inclusive
    float MaxMagnitudeCollision = std::numeric_limits<float>::infinity(); // m/s, exclusive; "inf" in content

    // Whether a contact with an object on `layer` at `magnitude` m/s picks this event.
    bool Matches(int layer, float magnitude) const {
        return CollisionMask.Contains(layer) && MinMagnitudeCollision <= magnitude && MaxMagnitudeCollision > magnitude;
    }

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("AudioClip", &ColissionEvent::AudioClip);
        type.Field("CollisionMask", &ColissionEvent::CollisionMask);
        type.Field("MinMagnitudeCollision", &ColissionEvent::MinMagnitudeCollision);
        type.Field("MaxMagnitudeCollision", &ColissionEvent::MaxMagnitudeCollision);
    }
};

} // namespace game
