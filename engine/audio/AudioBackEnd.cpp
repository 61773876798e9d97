/*
 * Picks the concrete back end for the requested output; the two OpenAL factories can fail and give
 * their reason in `failure`, while the silent one is built directly and leaves `failure`
 * untouched.
 */
#include "engine/audio/AudioBackEnd.h"

#include "engine/audio/NullAudioBackEnd.h"
#include "engine/audio/OpenAlBackEnd.h"

namespace engine {

std::unique_ptr<AudioBackEnd> AudioBackEnd::Create(AudioOutput output, const std::string& deviceName, int sampleRate,
                                                   std::string& failure) {
    switch (output) {
    case AudioOutput::Device: return OpenAlBackEnd::OpenDevice(deviceName, failure);
    case AudioOutput::Loopback: return OpenAlBackEnd::OpenLoopback(sampleRate, failure);
    case AudioOutput::Null: break;
    }
    return std::make_unique<NullAudioBackEnd>();
}

} // namespace engine
