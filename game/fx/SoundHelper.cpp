/*
 * Gives the time-scale hook an empty body and adds a listener only to an object that lacks one.
 */
#include "game/fx/SoundHelper.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/SceneObject.h"

namespace game {

void SoundHelper::ChangeSoundTimeScale(float /*timeScale*/) {}

void SoundHelper::TryAddAudioListiner(engine::SceneObject& object) {
    if (object.GetComponent<engine::AudioListener>() == nullptr) object.AddComponent<engine::AudioListener>();
}

} // namespace game
