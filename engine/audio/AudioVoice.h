#pragma once
// One playing instance of a clip, owned by an AudioSystem: the handle through which sources,
// one-shots and tests drive the audio service without scene objects. The voice keeps its own
// play state and clock, so IsPlaying and Time are the same on every back end.
//
// Settings are read when the voice starts and on every AudioSystem::Update. The clock
// advances in Update by the frame's duration times the pitch; a non-looping voice stops when
// its clock reaches the clip's length.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/AudioBackEnd.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class AudioClip;
class AudioSystem;

// How a 3D voice fades with distance from the listener.
enum class AudioRolloff {
    Logarithmic, // MinDistance / distance, held at MaxDistance's level beyond it
    Linear,      // full at MinDistance down to silence at MaxDistance
};

struct AudioVoiceSettings {
    bool Loop = false;
    bool Mute = false;
    float Volume = 1;         // 0..1, clamped
    float Pitch = 1;          // playback speed; 0 (or less) holds the voice silently in place
    float SpatialBlend = 0;   // 0 = 2D (centred, no attenuation) .. 1 = 3D, clamped
    float MinDistance = 1;    // m, full volume up to here (3D)
    float MaxDistance = 500;  // m, attenuation ends here (3D)
    AudioRolloff Rolloff = AudioRolloff::Logarithmic;
    glm::vec3 Position{0.f};  // world position (m), used by 3D voices
};

class AudioVoice : public Object {
public:
    ~AudioVoice() override;
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    AudioVoiceSettings Settings;

    AudioSystem& System() const { return *_System; }

    // Assigning a different clip stops the voice.
    void SetClip(const AudioClip* clip);
    const AudioClip* Clip() const { return _Clip.Get(); }

    // Plays the clip from its start (restarting a playing voice); nothing without a clip.
    void Play();
    // Stops and rewinds to 0.
    void Stop();
    // Holds a playing voice where it is; UnPause carries on from there.
    void Pause();
    void UnPause();
    // Started and neither paused nor stopped. A voice held by pitch 0 is still playing.
    bool IsPlaying() const { return _State == State::Playing; }
    bool IsPaused() const { return _State == State::Paused; }
    // Playing, not muted away by pitch 0: what the back end is asked to sound.
    bool IsSounding() const { return _State == State::Playing && Settings.Pitch > 0; }

    // Playback position in seconds, 0..clip length.
    float Time() const { return static_cast<float>(_Time); }
    // Moves the position of a playing or paused voice (clamped into the clip; a looping
    // voice wraps); a stopped voice ignores it, as Play starts from 0.
    void SetTime(float seconds);

    // As of the last start or update: volume times distance attenuation, and the direction
    // to the voice in listener space (engine axes; zero when centred).
    float Gain() const { return _Output.Gain; }
    const glm::vec3& Direction() const { return _Output.Direction; }

private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };

    explicit AudioVoice(AudioSystem& system) : _System(&system) {}
    // Moves the clock on by `seconds` of frame time, then pushes the settings out.
    void Advance(double seconds);
    // Recomputes the output from the settings and the listener, and hands it to the back end.
    void Refresh();
    void ComputeOutput();
    void ReleaseBackEnd();
    // Back to a new voice's state (stopped, no clip, default settings), for reuse.
    void Reset();

    AudioSystem* _System;
    Ref<const AudioClip> _Clip;
    double _Length = 0;
    double _Time = 0;
    State _State = State::Stopped;
    int _BackEndVoice = 0;
    bool _Pooled = false; // a one-shot voice of the system's pool
    AudioVoiceOutput _Output;
};

} // namespace engine
