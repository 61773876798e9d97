/*
 * Registers the clip asset and the source and listener components under fixed names. The static
 * initialiser runs once, so later calls do nothing and concurrent first calls wait.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

void RegisterAudioTypes() {
    static const bool registered = [] {
        TypeRegistry::RegisterAsset<AudioClip>("AudioClip");
        TypeRegistry::RegisterComponent<AudioSource>("AudioSource");
        TypeRegistry::RegisterComponent<AudioListener>("AudioListener");
        return true;
    }();
    (void)registered;
}

} // namespace engine
