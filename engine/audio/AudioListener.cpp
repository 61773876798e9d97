/*
 * Enabling registers the component with its scene's AudioSystem and disabling removes it; the
 * disable hook and the query use FindService and accept that there may be no system.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"

namespace engine {

bool AudioListener::IsActiveListener() const {
    const AudioSystem* system = GetObject().GetScene().FindService<AudioSystem>();
    return system != nullptr && system->ActiveListener() == this;
}

void AudioListener::OnEnable() { GetObject().GetScene().Service<AudioSystem>().AddListener(*this); }

void AudioListener::OnDisable() {
    if (AudioSystem* system = GetObject().GetScene().FindService<AudioSystem>()) system->RemoveListener(*this);
}

} // namespace engine
