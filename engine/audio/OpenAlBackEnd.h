#pragma once
// The OpenAL Soft back end: one device and context, an OpenAL source per sounding voice and a
// buffer per clip (uploaded on first play). Every source is listener-relative with OpenAL's
// own attenuation off, because the AudioSystem computes gain and direction itself; OpenAL
// only pans and resamples. Stereo clips are not panned (OpenAL spatialises mono only).
#include <memory>
#include <string>

#include "engine/audio/AudioBackEnd.h"

namespace engine {

class OpenAlBackEnd : public AudioBackEnd {
public:
    // The named output device (empty: the default one), or null with the reason in `failure`.
    static std::unique_ptr<OpenAlBackEnd> OpenDevice(const std::string& name, std::string& failure);
    // A loopback device that mixes stereo floats at `sampleRate` on Render (ALC_SOFT_loopback).
    static std::unique_ptr<OpenAlBackEnd> OpenLoopback(int sampleRate, std::string& failure);
    ~OpenAlBackEnd() override;
    OpenAlBackEnd(const OpenAlBackEnd&) = delete;
    OpenAlBackEnd& operator=(const OpenAlBackEnd&) = delete;

    AudioOutput Output() const override;
    int Start(const AudioClip& clip, double offsetSeconds, const AudioVoiceOutput& output) override;
    void Apply(int voice, const AudioVoiceOutput& output) override;
    void Seek(int voice, double offsetSeconds) override;
    void Stop(int voice) override;
    void Collect() override;
    int SampleRate() const override;
    bool Render(float* interleavedStereo, int frames) override;

private:
    struct State;
    explicit OpenAlBackEnd(std::unique_ptr<State> state);
    std::unique_ptr<State> _State;
};

} // namespace engine
