#pragma once
// What renders the voices of an AudioSystem. The system keeps every voice's play state and
// clock itself and tells the back end only what to sound, so the silent back end and the
// OpenAL one behave the same to game code. Back-end voice ids are positive; 0 means "this
// voice makes no sound" (silent back end, or out of hardware voices).
#include <memory>
#include <string>

#include <glm/vec3.hpp>

namespace engine {

class AudioClip;

enum class AudioOutput {
    Device,   // the sound card (or a named device); the silent back end when none opens
    Null,     // silent: play state and timing only
    Loopback, // mixes into memory on request (tests, offline rendering)
};

// How one voice should sound right now.
struct AudioVoiceOutput {
    float Gain = 1;                // 0..1, volume times distance attenuation
    float Pitch = 1;               // playback speed; 0 only while held
    glm::vec3 Direction{0.f};      // listener space, engine axes (x right, y up, z forward); zero: centred
    bool Loop = false;
    bool Sounding = true;          // false: held where it is (paused, or pitch 0)
    double Time = 0;               // s, the voice's clock, for back ends that must catch up
};

class AudioBackEnd {
public:
    virtual ~AudioBackEnd() = default;

    // The back end for `output` (`deviceName` empty: the default device; `sampleRate` for
    // loopback), or null with the reason in `failure`. Null output never fails.
    static std::unique_ptr<AudioBackEnd> Create(AudioOutput output, const std::string& deviceName, int sampleRate,
                                                std::string& failure);

    virtual AudioOutput Output() const = 0;
    // Starts `clip` from `offsetSeconds` as a new back-end voice; 0 when it cannot sound.
    virtual int Start(const AudioClip& clip, double offsetSeconds, const AudioVoiceOutput& output) = 0;
    // Applies gain, pitch, direction, looping and sounding/held to a started voice.
    virtual void Apply(int voice, const AudioVoiceOutput& output) = 0;
    virtual void Seek(int voice, double offsetSeconds) = 0;
    // Stops a voice and frees it; the id is invalid afterwards.
    virtual void Stop(int voice) = 0;
    // Drops data kept for clips that no longer exist (no voice plays them any more).
    virtual void Collect() {}

    // Mixing rate in Hz; 0 for the silent back end.
    virtual int SampleRate() const { return 0; }
    // Loopback only: mixes `frames` frames of interleaved stereo floats; false otherwise.
    virtual bool Render(float* /*interleavedStereo*/, int /*frames*/) { return false; }
};

} // namespace engine
