/*
 * Builds a WAV file image in memory and puts it on disk. Encode writes the header and samples
 * through small helpers that append bytes in little-endian order. WriteIfChanged compares such an
 * image with the existing file and replaces that file only when they differ.
 */
#include "tools/soundgen/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace soundgen {
namespace {
// Lowest byte first: 44 becomes 2C 00 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutId(std::vector<std::uint8_t>& out, const char (&id)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}
} // namespace

std::vector<std::uint8_t> WavWriter::Encode(const Signal& samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutId(out, "RIFF");
    // The RIFF size leaves out the first 8 bytes (the id and this field), so it is 44 - 8 = 36
    // plus the data.
    Put32(out, 36 + dataBytes);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second: one channel of 2 bytes per sample, so 22050 Hz gives 44100.
    Put32(out, static_cast<std::uint32_t>(sampleRate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutId(out, "data");
    Put32(out, dataBytes);
    for (double x : samples) {
        // Scaling by 32767 keeps both ends within 16 bits: 1.0 gives 32767, -1.0 gives -32767, and
        // 0.5 gives 16384 (16383.5 rounded away from zero).
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767.0));
        Put16(out, static_cast<std::uint16_t>(value));
    }
    return out;
}

bool WavWriter::WriteIfChanged(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                               std::string& error) {
    {
        // The inner block closes this reader before the rename below, since Windows can refuse to
        // replace an open file.
        std::ifstream existing(file, std::ios::binary);
        if (existing) {
            const std::vector<std::uint8_t> current((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
            if (current == bytes) return true;
        }
    }
    // Written beside the target and renamed, so a reader never sees half a file.
    const std::filesystem::path temporary = file.string() + ".part";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!stream) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code failure;
    std::filesystem::rename(temporary, file, failure);
    if (failure) {
        error = "cannot replace " + file.string() + ": " + failure.message();
        return false;
    }
    return true;
}

} // namespace soundgen
