// One-shots take their voices from the pool the audio system makes at start-up: playing
// them, ending them and, with the pool full, taking the quietest one's voice allocate nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "tests/fixtures/allocations/HeapAllocations.h"

namespace {

TEST(OneShotPoolAllocation, PlayingEndingAndTakingVoicesAllocatesNothing) {
    engine::AudioSystemConfig config;
    config.Output = engine::AudioOutput::Null;
    config.OneShotVoices = 8;
    engine::AudioSystem audio(config);
    const engine::AudioClip clip(std::vector<std::int16_t>(300), 1, 1000); // 0.3 s
    std::vector<engine::Ref<engine::AudioVoice>> handles;
    handles.reserve(64);

    const long before = testing_support::HeapAllocations();
    int started = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // Three a frame against eight voices: most starts take a playing one's voice.
        for (int i = 0; i < 3; ++i) {
            engine::AudioVoiceSettings settings;
            settings.Volume = 0.1f + 0.3f * static_cast<float>(i);
            if (engine::Ref<engine::AudioVoice> shot = audio.PlayOneShot(&clip, settings)) ++started;
        }
        audio.Update(1.f / 60);
        if (handles.size() < 4) handles.push_back(audio.PlayOneShot(&clip, {})); // a few handles kept
    }
    const long allocations = testing_support::HeapAllocations() - before;

    EXPECT_EQ(started, 180);
    EXPECT_EQ(audio.VoiceCount(), 8u);
    EXPECT_EQ(allocations, 0);
}

} // namespace
