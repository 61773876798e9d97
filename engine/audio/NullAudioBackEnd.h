#pragma once
// The silent back end: used when no output device opens, for headless runs and in tests.
// It renders nothing; the AudioSystem still keeps every voice's play state and clock.
#include "engine/audio/AudioBackEnd.h"

namespace engine {

class NullAudioBackEnd : public AudioBackEnd {
public:
    AudioOutput Output() const override { return AudioOutput::Null; }
    // Every voice is silent, so no back-end voice is ever made.
    int Start(const AudioClip&, double, const AudioVoiceOutput&) override { return 0; }
    void Apply(int, const AudioVoiceOutput&) override {}
    void Seek(int, double) override {}
    void Stop(int) override {}
};

} // namespace engine
