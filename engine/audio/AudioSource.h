#pragma once
// Plays clips from its object: a main clip (Play, Stop, Pause) and any number of overlapping
// one-shots. Settings are plain fields; the audio system reads them, and the object's world
// position, every frame, so writes take effect by the end of the frame. Only a source that
// is enabled on an active object makes sound: disabling it or its object stops everything,
// and play requests made meanwhile are ignored. Cloning copies every setting below.
//
// Limitations: a pitch below 0 counts as 0 (no reverse playback); stereo clips play unpanned
// (only mono clips are placed in 3D); out-of-range settings are clamped where they are used
// (Volume to 0..1, SpatialBlend to 0..1, MaxDistance to at least MinDistance).
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldCodec.h"

// Designers name the rolloff in content files ("Rolloff": "Linear").
template <>
inline const engine::EnumTable<engine::AudioRolloff> engine::EnumNames<engine::AudioRolloff>{
    {engine::AudioRolloff::Logarithmic, "Logarithmic"}, {engine::AudioRolloff::Linear, "Linear"}};

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    Ref<AudioClip> Clip;         // what Play plays; a different clip stops the current playback
    bool Loop = false;
    bool PlayOnAwake = true;     // plays Clip whenever the source becomes active and enabled
    bool Mute = false;
    float Volume = 1;            // 0..1
    float Pitch = 1;             // playback speed; 0 holds silently in place, raising it resumes
    float SpatialBlend = 0;      // 0 = 2D (centred, no attenuation) .. 1 = 3D
    float MinDistance = 1;       // m, full volume within it (3D)
    float MaxDistance = 500;     // m, attenuation ends here (3D)
    AudioRolloff Rolloff = AudioRolloff::Logarithmic;

    // Plays Clip from its start (restarting it when playing).
    void Play();
    // Stops the main clip and every one-shot; Time goes back to 0.
    void Stop();
    // Holds the main clip and the one-shots where they are; UnPause carries on.
    void Pause();
    void UnPause();
    // The main clip is playing: true from Play until Stop, Pause, the end of a non-looping
    // clip (seen at the end of the frame that passes it) or a change of Clip. Pitch 0 does
    // not end it.
    bool IsPlaying() const;
    // Playback position of the main clip in seconds; 0 when it is not playing or paused.
    float Time() const;
    // Moves the main clip's position while it plays or is paused.
    void SetTime(float seconds);

    // Plays `clip` once over whatever else plays, at Volume times `volumeScale`, following
    // this source's pitch, position and 3D settings. Ignored without a clip.
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1);
    // One-shots of this source still playing.
    int OneShotCount() const;

    // The voice of the main clip, or null before the first Play (for tests and tools).
    const AudioVoice* Voice() const { return _Voice.Get(); }

    void OnEnable() override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Clip", &AudioSource::Clip);
        type.Field("Loop", &AudioSource::Loop);
        type.Field("PlayOnAwake", &AudioSource::PlayOnAwake);
        type.Field("Mute", &AudioSource::Mute);
        type.Field("Volume", &AudioSource::Volume);
        type.Field("Pitch", &AudioSource::Pitch);
        type.Field("SpatialBlend", &AudioSource::SpatialBlend);
        type.Field("MinDistance", &AudioSource::MinDistance);
        type.Field("MaxDistance", &AudioSource::MaxDistance);
        type.Field("Rolloff", &AudioSource::Rolloff);
    }

private:
    friend class AudioSystem;
    struct OneShot {
        Ref<AudioVoice> Voice;
        float VolumeScale = 1;
    };

    // Pushes the fields and the object's position to the voices (every frame).
    void Sync();
    AudioVoiceSettings CurrentSettings() const;
    void StopAll();

    Ref<AudioVoice> _Voice;
    std::vector<OneShot> _OneShots; // room for the system's whole one-shot pool, reserved when enabled
};

} // namespace engine
