#pragma once
// The wheel sounds of one kind of ground: a rolling clip and a skid clip, and, while the
// vehicle runs, the source that voices them and what its wheels on this ground did this frame.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "game/core/GroundType.h"

namespace game {

class GroundSound {
public:
    // ---- designer fields
    game::GroundType GroundType = game::GroundType::Default;
    engine::Ref<engine::AudioClip> IdleGroundClip; // rolling
    engine::Ref<engine::AudioClip> SlipGroundClip; // skidding

    // ---- run-time state, filled by the vehicle's sounds
    engine::Ref<engine::AudioSource> Source; // plays this entry; set on first use
    float Slip = 0;                          // highest normalised slip collected this frame
    int WheelsCount = 0;                     // wheels on this ground this frame

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("GroundType", &GroundSound::GroundType);
        type.Field("IdleGroundClip", &GroundSound::IdleGroundClip);
        type.Field("SlipGroundClip", &GroundSound::SlipGroundClip);
    }
};

} // namespace game
