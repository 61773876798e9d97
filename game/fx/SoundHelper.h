#pragma once
// The audio features that depend on the build, in one place so game code need not ask which
// build it runs in. This build mixes one listener, so split screen plays no sound of its own.
namespace engine {
class SceneObject;
}

namespace game {

class SoundHelper {
public:
    SoundHelper() = delete;

    // Whether split screen may be used with sound; always false here (one listener).
    static constexpr bool SoundSupportSplitScreen() { return false; }
    // Follows a change of the game's time scale; does nothing here, as the mixer runs on
    // unscaled time.
    static void ChangeSoundTimeScale(float timeScale);
    // Adds an audio listener to `object` when it has none; an existing one is left as it is.
    static void TryAddAudioListiner(engine::SceneObject& object);
};

} // namespace game
