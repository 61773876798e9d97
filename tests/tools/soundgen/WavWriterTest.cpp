/*
 * Checks the bytes of an encoded WAV file and the rule that a file is rewritten only when its
 * content differs. The first test decodes header fields and samples from memory; the second works
 * on a real file in the temporary folder and uses its write time to tell a rewrite from a skipped
 * one.
 */
#include "tools/soundgen/WavWriter.h"

#include <fstream>
#include <iterator>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using soundgen::WavWriter;

// Reads little-endian. The top byte is made unsigned before the shift, since a promoted int could
// be shifted into its sign bit.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::int16_t S16(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::int16_t>(b[at] | b[at + 1] << 8); }

TEST(WavWriterTest, WritesACanonicalMonoPcmFile) {
    const std::vector<std::uint8_t> bytes = WavWriter::Encode({0.0, 0.5, -0.5, 1.0, -1.0, 2.0, -2.0}, 22050);
    ASSERT_EQ(bytes.size(), 44u + 14u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out its own 8 leading bytes: 58 in all gives 50.
    EXPECT_EQ(U32(bytes, 4), 36u + 14u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(bytes, 16), 16u);
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 1); // PCM
    EXPECT_EQ(bytes[22] | bytes[23] << 8, 1); // mono
    EXPECT_EQ(U32(bytes, 24), 22050u);
    EXPECT_EQ(U32(bytes, 28), 44100u);
    EXPECT_EQ(bytes[32] | bytes[33] << 8, 2);
    EXPECT_EQ(bytes[34] | bytes[35] << 8, 16);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(U32(bytes, 40), 14u);
    // The values fit a scale of 32767: 0.5 gives 16383.5, rounded to 16384, and 2.0 is held at
    // 32767.
    const std::int16_t expected[] = {0, 16384, -16384, 32767, -32767, 32767, -32767}; // rounded, clamped
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(S16(bytes, 44 + 2 * i), expected[i]) << i;
}

TEST(WavWriterTest, UnchangedFilesAreLeftAlone) {
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("soundgen-writer-" + std::to_string(::getpid()) + ".wav");
    std::filesystem::remove(file);
    // Both encodings have the same length, so a comparison of sizes alone could not tell them
    // apart.
    const auto first = WavWriter::Encode({0.1, 0.2}, 8000);
    const auto second = WavWriter::Encode({0.3, 0.2}, 8000);
    std::string error;
    ASSERT_TRUE(WavWriter::WriteIfChanged(file, first, error)) << error;
    // Stamp the file with a time long past: only a real rewrite can change it.
    const auto past = std::filesystem::file_time_type(std::chrono::hours(24 * 365));
    std::filesystem::last_write_time(file, past);
    ASSERT_TRUE(WavWriter::WriteIfChanged(file, first, error)) << error;
    EXPECT_EQ(std::filesystem::last_write_time(file), past);
    ASSERT_TRUE(WavWriter::WriteIfChanged(file, second, error)) << error;
    EXPECT_NE(std::filesystem::last_write_time(file), past);
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, second);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
    std::filesystem::remove(file);

    EXPECT_FALSE(WavWriter::WriteIfChanged("/nonexistent-folder/x.wav", first, error));
    // The message names the .part file, the one that could not be opened.
    EXPECT_EQ(error, "cannot write /nonexistent-folder/x.wav.part");
}

} // namespace
