#pragma once
// One scrape sound of a vehicle: the source playing a scrape clip and when the vehicle last
// touched something with it.
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

namespace game {

class FrictionSoundData {
public:
    engine::Ref<engine::AudioSource> Source;
    float LastFrictionTime = 0; // s, game time of the latest contact
};

} // namespace game
