/*
 * Checks a single voice: its play state and clock, looping, what a change of clip does, and the
 * gain and direction worked out from its settings and the listener. The clock script runs on three
 * outputs, the rest on the silent one, where time moves only by the step given to Update. Gain and
 * direction are read straight after Play, while a later move of the listener shows only after an
 * Update.
 */
#include "engine/audio/AudioVoice.h"

#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "tests/engine/audio/AudioFixture.h"

namespace {

using engine::AudioOutput;
using engine::AudioRolloff;
using engine::AudioSystem;
using engine::AudioVoice;

engine::AudioSystemConfig ConfigFor(AudioOutput output) {
    engine::AudioSystemConfig config;
    config.Output = output;
    return config;
}

class AudioVoiceTest : public audiotest::AudioFixture {
protected:
    AudioSystem Audio{ConfigFor(AudioOutput::Null)};
};

// The play-state and clock script every output must follow alike: the silent back end keeps
// exactly the state the real one does.
class AudioVoiceClockTest : public audiotest::AudioFixture, public ::testing::WithParamInterface<AudioOutput> {};

// One continuous script: a step starts from the state the one before it left, so inserting or
// reordering steps changes the expected times of those that follow.
TEST_P(AudioVoiceClockTest, PlayStateAndClockFollowFrameTimeAndPitch) {
    AudioSystem audio(ConfigFor(GetParam()));
    const auto clip = audiotest::Tone(440, 1.0);
    AudioVoice& voice = audio.CreateVoice();
    voice.SetClip(clip.get());
    // Act runs first, then the clock moves by Advance, and the last three fields are the state
    // expected after both.
    struct Step {
        const char* What;
        std::function<void()> Act;
        float Advance;
        bool Playing;
        bool Paused;
        float Time;
    };
    // Time grows by the step times the pitch: 0.25 + 0.25 * 2 = 0.75, then 0.2 * 0.5 brings 0.85
    // and 0.05 * 0.5 brings 0.875. The next 0.3 * 0.5 would reach 1.025, past the one-second clip,
    // so the voice stops and its time returns to 0.
    const Step steps[] = {
        {"before play", [] {}, 0.1f, false, false, 0.f},
        {"play", [&] { voice.Play(); }, 0.f, true, false, 0.f},
        {"a quarter second", [] {}, 0.25f, true, false, 0.25f},
        {"pitch 2 doubles the pace", [&] { voice.Settings.Pitch = 2; }, 0.25f, true, false, 0.75f},
        {"pitch 0 holds, still playing", [&] { voice.Settings.Pitch = 0; }, 0.5f, true, false, 0.75f},
        {"pitch 0.5 resumes slowly", [&] { voice.Settings.Pitch = 0.5f; }, 0.2f, true, false, 0.85f},
        {"pause holds", [&] { voice.Pause(); }, 0.5f, false, true, 0.85f},
        {"unpause carries on", [&] { voice.UnPause(); }, 0.05f, true, false, 0.875f},
        {"the end stops and rewinds", [] {}, 0.3f, false, false, 0.f},
        {"play again restarts", [&] { voice.Settings.Pitch = 1; voice.Play(); }, 0.5f, true, false, 0.5f},
        {"seek", [&] { voice.SetTime(0.9f); }, 0.f, true, false, 0.9f},
        {"stop rewinds", [&] { voice.Stop(); }, 0.5f, false, false, 0.f},
        {"a stopped voice ignores seeks", [&] { voice.SetTime(0.5f); }, 0.f, false, false, 0.f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        // Acting before the update makes a new pitch count for the whole of this step.
        step.Act();
        audio.Update(step.Advance);
        EXPECT_EQ(voice.IsPlaying(), step.Playing);
        EXPECT_EQ(voice.IsPaused(), step.Paused);
        EXPECT_NEAR(voice.Time(), step.Time, 1e-5f);
    }
}

// Device can be listed even for machines without sound hardware: the system then falls back to the
// silent output, which must pass the same script.
INSTANTIATE_TEST_SUITE_P(EveryOutput, AudioVoiceClockTest,
                         ::testing::Values(AudioOutput::Null, AudioOutput::Loopback, AudioOutput::Device),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must differ. The explicit std::string keeps the
                             // lambda's return type the same on all paths.
                             switch (info.param) {
                             case AudioOutput::Null: return std::string("Null");
                             case AudioOutput::Loopback: return std::string("Loopback");
                             case AudioOutput::Device: return std::string("Device");
                             }
                             return std::string("Unknown");
                         });

TEST_F(AudioVoiceTest, LoopingVoicesWrapAndNeverEnd) {
    const auto clip = audiotest::Blank(1.0);
    AudioVoice& voice = Audio.CreateVoice();
    voice.SetClip(clip.get());
    voice.Settings.Loop = true;
    voice.Play();
    // 25 steps of 0.1 s make 2.5 s, two full rounds and 0.5 s. The tolerance is wider than
    // elsewhere because rounding adds up over the steps.
    for (int frame = 0; frame < 25; ++frame) Audio.Update(0.1f);
    EXPECT_TRUE(voice.IsPlaying());
    EXPECT_NEAR(voice.Time(), 0.5f, 1e-4f);
    voice.SetTime(1.0f); // the end of a loop is its start
    EXPECT_NEAR(voice.Time(), 0.f, 1e-6f);
    // A time before the start must give 0 and not a negative position.
    voice.SetTime(-3.f);
    EXPECT_EQ(voice.Time(), 0.f);
}

TEST_F(AudioVoiceTest, ClipChangesAndUnloadsStopTheVoice) {
    // Not const, unlike the second clip, because the test destroys it while the voice is playing
    // it.
    auto first = audiotest::Blank(1.0);
    const auto second = audiotest::Blank(1.0);
    AudioVoice& voice = Audio.CreateVoice();
    voice.SetClip(first.get());
    voice.Play();
    voice.SetClip(first.get());
    EXPECT_TRUE(voice.IsPlaying()); // the same clip again changes nothing
    voice.SetClip(second.get());
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_EQ(voice.Clip(), second.get());

    voice.SetClip(first.get());
    voice.Play();
    first.reset();
    // The voice must notice at once that its clip is gone, before any update, or it would hand out
    // a dangling pointer. Its play state is checked only after the next update.
    EXPECT_EQ(voice.Clip(), nullptr);
    Audio.Update(0.02f);
    EXPECT_FALSE(voice.IsPlaying());
    voice.Play(); // nothing to play
    EXPECT_FALSE(voice.IsPlaying());
}

TEST_F(AudioVoiceTest, GainFollowsVolumeDistanceRolloffAndBlend) {
    struct Case {
        const char* Name;
        float Volume;
        bool Mute;
        float Blend;
        AudioRolloff Rolloff;
        float Min, Max;
        float Distance;
        float Gain;
    };
    // Linear falloff runs from the minimum to the maximum distance: (11 - 6) / (11 - 1) = 0.5.
    // Logarithmic falloff stops at the maximum, so distance 20 with limits 2 and 10 gives 2 / 10 =
    // 0.2. Half blend averages the flat gain 1 and the distance gain 0.25 to 0.625.
    const Case cases[] = {
        {"2D ignores distance", 0.8f, false, 0.f, AudioRolloff::Logarithmic, 1, 500, 100, 0.8f},
        {"inside the minimum distance", 1.f, false, 1.f, AudioRolloff::Logarithmic, 5, 500, 3, 1.f},
        {"logarithmic: min over distance", 1.f, false, 1.f, AudioRolloff::Logarithmic, 1, 500, 4, 0.25f},
        {"logarithmic holds beyond the maximum", 1.f, false, 1.f, AudioRolloff::Logarithmic, 2, 10, 20, 0.2f},
        {"linear halfway", 1.f, false, 1.f, AudioRolloff::Linear, 1, 11, 6, 0.5f},
        {"linear beyond the maximum", 1.f, false, 1.f, AudioRolloff::Linear, 1, 11, 30, 0.f},
        {"half blend mixes both", 1.f, false, 0.5f, AudioRolloff::Logarithmic, 1, 500, 4, 0.625f},
        {"volume scales", 0.5f, false, 1.f, AudioRolloff::Logarithmic, 1, 500, 2, 0.25f},
        {"volume is clamped", 1.5f, false, 0.f, AudioRolloff::Logarithmic, 1, 500, 0, 1.f},
        {"negative volume is silence", -1.f, false, 0.f, AudioRolloff::Logarithmic, 1, 500, 0, 0.f},
        {"mute", 1.f, true, 0.f, AudioRolloff::Logarithmic, 1, 500, 0, 0.f},
    };
    const auto clip = audiotest::Blank(10.0);
    // Off the origin and turned, so a distance measured from the origin would fail, and so would a
    // gain that changed with the listener's rotation.
    Audio.SetListenerPose({10, 2, -3}, engine::math::Euler({0, 30, 0}));
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        AudioVoice& voice = Audio.CreateVoice();
        voice.SetClip(clip.get());
        voice.Settings.Volume = item.Volume;
        voice.Settings.Mute = item.Mute;
        voice.Settings.SpatialBlend = item.Blend;
        voice.Settings.Rolloff = item.Rolloff;
        voice.Settings.MinDistance = item.Min;
        voice.Settings.MaxDistance = item.Max;
        // Straight up from the listener, so the offset is the distance itself.
        voice.Settings.Position = glm::vec3(10, 2, -3) + glm::vec3(0, item.Distance, 0);
        voice.Play();
        EXPECT_NEAR(voice.Gain(), item.Gain, 1e-5f);
        Audio.DestroyVoice(voice);
    }
}

TEST_F(AudioVoiceTest, DirectionIsInTheListenersFrame) {
    struct Case {
        const char* Name;
        glm::vec3 ListenerAt;
        float ListenerYaw;
        glm::vec3 SourceAt;
        float Blend;
        glm::vec3 Direction;
    };
    // Sine and cosine of 45 degrees, about 0.7071: half of the 90 degrees between straight ahead
    // and a source on the right.
    const float half = std::sqrt(0.5f);
    // Directions are unit vectors with x to the right, y up and z ahead. A zero vector means
    // centred, for 2D voices and for a source at the listener's own position, where no direction
    // exists to normalise.
    const Case cases[] = {
        {"to the right", {0, 0, 0}, 0, {5, 0, 0}, 1, {1, 0, 0}},
        {"ahead", {0, 0, 0}, 0, {0, 0, 3}, 1, {0, 0, 1}},
        {"above", {0, 0, 0}, 0, {0, 2, 0}, 1, {0, 1, 0}},
        {"listener turned right: the source is ahead", {0, 0, 0}, 90, {5, 0, 0}, 1, {0, 0, 1}},
        {"listener turned round: the source is on the left", {0, 0, 0}, 180, {5, 0, 0}, 1, {-1, 0, 0}},
        {"listener moved past the source", {10, 0, 0}, 0, {5, 0, 0}, 1, {-1, 0, 0}},
        {"half blend halves the angle", {0, 0, 0}, 0, {5, 0, 0}, 0.5f, {half, 0, half}},
        {"2D is centred", {0, 0, 0}, 0, {5, 0, 0}, 0, {0, 0, 0}},
        {"at the listener is centred", {1, 1, 1}, 0, {1, 1, 1}, 1, {0, 0, 0}},
    };
    const auto clip = audiotest::Blank(10.0);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        Audio.SetListenerPose(item.ListenerAt, engine::math::Euler({0, item.ListenerYaw, 0}));
        AudioVoice& voice = Audio.CreateVoice();
        voice.SetClip(clip.get());
        voice.Settings.SpatialBlend = item.Blend;
        voice.Settings.Position = item.SourceAt;
        voice.Play();
        EXPECT_NEAR(voice.Direction().x, item.Direction.x, 1e-5f);
        EXPECT_NEAR(voice.Direction().y, item.Direction.y, 1e-5f);
        EXPECT_NEAR(voice.Direction().z, item.Direction.z, 1e-5f);
        // Moving the listener afterwards shows at the next update.
        Audio.SetListenerPose(item.SourceAt + glm::vec3(0, 0, -1), engine::math::Identity());
        Audio.Update(0);
        // A 2D voice keeps its zero direction wherever the listener goes, so it is left out.
        if (item.Blend > 0) {
            EXPECT_NEAR(voice.Direction().z, 1.f, 1e-5f);
        }
        Audio.DestroyVoice(voice);
    }
}

TEST_F(AudioVoiceTest, RefsReadNullOnceTheVoiceIsDestroyed) {
    AudioVoice& voice = Audio.CreateVoice();
    // The handle outlives the voice and can be asked afterwards; the plain reference must not be
    // used once DestroyVoice has run.
    const engine::Ref<AudioVoice> handle(&voice);
    EXPECT_EQ(Audio.VoiceCount(), 1u);
    Audio.DestroyVoice(voice);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(Audio.VoiceCount(), 0u);
}

} // namespace
