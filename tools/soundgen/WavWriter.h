#pragma once
// Mono 16-bit PCM WAV files: the canonical 44-byte header, then the samples.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/soundgen/SignalOps.h"

namespace soundgen {

class WavWriter {
public:
    // The file image of `samples` (clamped to -1..1, rounded to 16 bits) at `sampleRate`.
    static std::vector<std::uint8_t> Encode(const Signal& samples, int sampleRate);
    // Writes `bytes` unless the file already holds exactly them, so an unchanged sound keeps
    // its time stamp. False, with `error` set, when the file cannot be written.
    static bool WriteIfChanged(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes, std::string& error);
};

} // namespace soundgen
