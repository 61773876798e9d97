#pragma once
// Shared by the audio tests: a fresh runtime, the audio types registered, scene audio on the
// silent back end unless a test asks for another, a scratch content folder for WAV files,
// and helpers that make clips and measure rendered sound.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/data/Resources.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace audiotest {

// A sine of `hz` at `amplitude` (0..1), mono 16-bit.
inline std::unique_ptr<engine::AudioClip> Tone(double hz, double seconds, int rate = 48000, double amplitude = 0.5) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<std::int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
    }
    return std::make_unique<engine::AudioClip>(std::move(samples), 1, rate);
}

// Silence of a given length: for play-state tests, where only the clock matters.
inline std::unique_ptr<engine::AudioClip> Blank(double seconds, int rate = 1000) {
    return std::make_unique<engine::AudioClip>(std::vector<std::int16_t>(static_cast<std::size_t>(std::lround(seconds * rate))), 1, rate);
}

// Root-mean-square of one channel (0 left, 1 right) of interleaved stereo.
inline double ChannelRms(const std::vector<float>& stereo, int channel) {
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < stereo.size(); i += 2, ++count) sum += stereo[i] * stereo[i];
    return count == 0 ? 0 : std::sqrt(sum / static_cast<double>(count));
}

// Frequency of one channel from its sign changes: half a period lies between neighbouring
// crossings, each placed between its two samples by linear interpolation.
inline double ZeroCrossingHz(const std::vector<float>& stereo, int channel, int sampleRate) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = static_cast<std::size_t>(channel) + 2; i < stereo.size(); i += 2) {
        const float a = stereo[i - 2];
        const float b = stereo[i];
        if ((a < 0) == (b < 0)) continue;
        const double at = static_cast<double>(i / 2 - 1) + a / (a - b);
        if (first < 0) first = at;
        last = at;
        ++crossings;
    }
    if (crossings < 2) return 0;
    return (crossings - 1) / 2.0 / ((last - first) / sampleRate);
}

class AudioFixture : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::RegisterAudioTypes();
        _Saved = engine::AudioSystem::DefaultConfig();
        UseSceneOutput(engine::AudioOutput::Null);
        Folder = std::filesystem::temp_directory_path() /
                 ("wheelhouse-audio-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder / "sounds");
        engine::Resources::SetContentFolders({Folder});
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        engine::AudioClip::UnloadAll();
        engine::Resources::UnloadAll();
        engine::AudioSystem::SetDefaultConfig(_Saved);
        std::filesystem::remove_all(Folder);
    }

    // The output scene systems made from now on use.
    static void UseSceneOutput(engine::AudioOutput output) {
        engine::AudioSystemConfig config;
        config.Output = output;
        engine::AudioSystem::SetDefaultConfig(config);
    }
    engine::AudioSystem& SceneAudio() { return CurrentScene().Service<engine::AudioSystem>(); }

    std::filesystem::path Folder; // a content folder of this test's own

private:
    engine::AudioSystemConfig _Saved;
};

} // namespace audiotest
