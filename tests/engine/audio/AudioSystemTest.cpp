/*
 * Exercises the audio system as a whole: opening an output, the pool of one-shot voices, and what
 * the mixer delivers. Tests on the silent output move time with Update and then read voice counts,
 * play states and handles. Tests on the loopback output pull samples with RenderSamples and
 * measure their level or frequency. A change to a voice's Settings is followed by an Update before
 * the test listens, since that is the step that carries it to the mixer; Pause, UnPause and Stop
 * are followed by listening directly.
 */
#include "engine/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "tests/engine/audio/AudioFixture.h"

namespace {

using audiotest::ChannelRms;
using audiotest::ZeroCrossingHz;
using engine::AudioOutput;
using engine::AudioSystem;
using engine::AudioVoice;
using engine::LogLevel;

// Fields not named here keep the configuration's own defaults, so a test that needs another pool
// size changes OneShotVoices on the result before it builds its system.
engine::AudioSystemConfig ConfigFor(AudioOutput output, std::string device = {}) {
    engine::AudioSystemConfig config;
    config.Output = output;
    config.DeviceName = std::move(device);
    return config;
}

// Holds no system of its own: a test builds one with the configuration it needs, or goes through
// the fixture's scene.
class AudioSystemTest : public audiotest::AudioFixture {};

// Renders into memory: what reaches the samples, not only the bookkeeping.
class AudioLoopbackTest : public audiotest::AudioFixture {
protected:
    // Members are destroyed in reverse order, so the clip below goes before this system does.
    // Voices cope with that: one whose clip is gone reads a null clip.
    AudioSystem Audio{ConfigFor(AudioOutput::Loopback)};
    // One second at 440 Hz is a whole number of cycles, so a looping voice passes from the end to
    // the start without a jump that would disturb the measurements.
    std::unique_ptr<engine::AudioClip> Sine = audiotest::Tone(440, 1.0);

    // The settings are in place before Play, so the voice starts with them and needs no Update
    // first. The system owns the voice and it loops until stopped or destroyed, so a test that
    // measures several cases has to destroy each voice before the next, or the tones would mix.
    // The reference is dead after DestroyVoice.
    AudioVoice& Looping(float pitch = 1, float volume = 1) {
        AudioVoice& voice = Audio.CreateVoice();
        voice.SetClip(Sine.get());
        voice.Settings.Loop = true;
        voice.Settings.Pitch = pitch;
        voice.Settings.Volume = volume;
        voice.Play();
        return voice;
    }
    // Skips the first frames the mixer may still be fading in, then renders `seconds`.
    std::vector<float> Listen(double seconds) {
        // A twentieth of a second, for example 2400 frames at 48000 a second. The samples are
        // dropped, but the sound has moved on by that much.
        Audio.RenderSamples(Audio.SampleRate() / 20);
        return Audio.RenderSamples(static_cast<int>(seconds * Audio.SampleRate()));
    }
};

TEST_F(AudioSystemTest, AnOutputThatCannotOpenFallsBackToSilenceWithOneInfoLine) {
    // A name that matches no device forces the failure on any machine, with or without sound
    // hardware.
    AudioSystem audio(ConfigFor(AudioOutput::Device, "no-such-output-device"));
    EXPECT_EQ(audio.Output(), AudioOutput::Null);
    // ASSERT rather than EXPECT, because the next lines index the first entry.
    ASSERT_EQ(Logged.Lines().size(), 1u);
    EXPECT_EQ(Logged.Lines()[0].Level, LogLevel::Info);
    EXPECT_EQ(Logged.Lines()[0].Message,
              "Audio: the output device 'no-such-output-device' cannot be opened; sound is off (silent back end)");
    // A rate of 0 and an empty result are how the silent output shows that it makes no samples.
    // Code that divides by the rate must therefore look at the output first.
    EXPECT_EQ(audio.SampleRate(), 0);
    EXPECT_TRUE(audio.RenderSamples(256).empty());

    // The silent system still plays by the clock.
    const auto clip = audiotest::Blank(0.5);
    AudioVoice& voice = audio.CreateVoice();
    voice.SetClip(clip.get());
    voice.Play();
    // 0.4 s is short of the clip's 0.5 s; the next 0.2 s makes 0.6 s, past the end, and the voice
    // stops.
    audio.Update(0.4f);
    EXPECT_TRUE(voice.IsPlaying());
    audio.Update(0.2f);
    EXPECT_FALSE(voice.IsPlaying());
}

TEST_F(AudioSystemTest, TheDefaultDeviceOpensOrFallsBackNeverFailing) {
    AudioSystem audio(ConfigFor(AudioOutput::Device));
    // Whether a device opens depends on the machine, so both outcomes pass, each with its own
    // rule: an open device logs nothing and has a rate above 0, a fallback is silent and logs its
    // line once.
    if (audio.Output() == AudioOutput::Device) {
        EXPECT_EQ(Logged.Lines().size(), 0u);
        EXPECT_GT(audio.SampleRate(), 0);
    } else {
        EXPECT_EQ(audio.Output(), AudioOutput::Null);
        EXPECT_EQ(Logged.Count(LogLevel::Info, "Audio: the default output device cannot be opened; sound is off (silent back end)"), 1);
    }
    // Holds for both outcomes: a missing device is reported as information and must not count as
    // an error.
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(AudioSystemTest, SceneSystemsUseTheDefaultConfiguration) {
    UseSceneOutput(AudioOutput::Loopback);
    EXPECT_EQ(SceneAudio().Output(), AudioOutput::Loopback);
    // Compares addresses: the fixture's helper and the scene's service lookup must give the same
    // object, not two systems configured alike.
    EXPECT_EQ(&SceneAudio(), &CurrentScene().Service<AudioSystem>());
    // The reset comes before the second choice, so the scene asked for afterwards gets its audio
    // system with the silent output instead of the loopback one.
    engine::Runtime::Get().Reset();
    UseSceneOutput(AudioOutput::Null);
    EXPECT_EQ(SceneAudio().Output(), AudioOutput::Null);
    // Choosing the silent output on purpose is not a fallback, so it logs nothing.
    EXPECT_EQ(Logged.Lines().size(), 0u);
}

TEST_F(AudioSystemTest, OneShotsAreRemovedWhenTheyEnd) {
    AudioSystem audio(ConfigFor(AudioOutput::Null));
    const auto clip = audiotest::Blank(0.3);
    engine::AudioVoiceSettings settings;
    settings.Loop = true; // one-shots never loop
    const engine::Ref<AudioVoice> shot = audio.PlayOneShot(clip.get(), settings);
    // Ref is checked before it is dereferenced; a failed ASSERT ends the test here instead of
    // crashing on the next line.
    ASSERT_NE(shot.Get(), nullptr);
    EXPECT_TRUE(shot->IsPlaying());
    EXPECT_EQ(audio.VoiceCount(), 1u);
    // No clip gives an empty handle, so callers can pass on a missing clip and test the result.
    EXPECT_EQ(audio.PlayOneShot(nullptr, settings).Get(), nullptr);
    // 14 frames of 0.02 s make 0.28 s, still inside the 0.3 s clip. Two more make 0.32 s, a whole
    // frame beyond nothing being left to play, so rounding in the sums cannot change the outcome.
    for (int frame = 0; frame < 14; ++frame) audio.Update(0.02f);
    EXPECT_NE(shot.Get(), nullptr);
    for (int frame = 0; frame < 2; ++frame) audio.Update(0.02f);
    EXPECT_EQ(shot.Get(), nullptr);
    EXPECT_EQ(audio.VoiceCount(), 0u);
}

TEST_F(AudioSystemTest, ClipAtPointIsAThreeDimensionalOneShotOnTheActiveScene) {
    const auto clip = audiotest::Blank(0.1);
    const engine::Ref<AudioVoice> shot = AudioSystem::PlayClipAtPoint(clip.get(), {0, 0, 8}, 0.5f);
    ASSERT_NE(shot.Get(), nullptr);
    // The static call takes no system, so it has to find the one that belongs to the active scene.
    EXPECT_EQ(&shot->System(), &SceneAudio());
    EXPECT_EQ(shot->Settings.SpatialBlend, 1.f);
    EXPECT_EQ(shot->Settings.Position, glm::vec3(0, 0, 8));
    // Volume 0.5 times the logarithmic falloff, minimum distance 1 over distance 8, gives 0.0625.
    EXPECT_NEAR(shot->Gain(), 0.5f / 8, 1e-6f); // heard from the origin: no listener, no camera
    EXPECT_NEAR(shot->Direction().z, 1.f, 1e-6f);
    EXPECT_EQ(AudioSystem::PlayClipAtPoint(nullptr, {0, 0, 0}).Get(), nullptr);
    // Six frames of 0.02 s make 0.12 s, enough to end the 0.1 s clip. The fixture steps whole
    // frames here, so the scene's own loop must be what updates the system.
    Frames(6, 0.02f);
    EXPECT_EQ(shot.Get(), nullptr);
    EXPECT_EQ(SceneAudio().VoiceCount(), 0u);
}

// A full pool: a new one-shot takes the voice of the quietest (held or paused ones count as
// silent, the oldest of equals), whose handle reads null at once; the rest play on.
TEST_F(AudioSystemTest, AFullPoolGivesTheQuietestOneShotsVoiceToTheNewOne) {
    struct Case {
        const char* Name;
        float Volumes[3];
        int Held; // -1, or the one-shot held by pitch 0 (Pitch) or paused
        bool Pause;
        // Index of the shot, in starting order, whose voice the new one must get.
        int Taken;
    };
    // The last two cases set the loudest shot aside. With volumes 0.2, 0.4 and 0.9 and shot 2 held
    // at pitch 0, shot 2 counts as 0 and goes, although its volume setting is the highest and shot
    // 0 is only at 0.2.
    const Case cases[] = {
        {"the quietest", {0.8f, 0.2f, 0.5f}, -1, false, 1},
        {"equals: the oldest", {0.5f, 0.5f, 0.5f}, -1, false, 0},
        {"the youngest when it is quietest", {0.9f, 0.6f, 0.1f}, -1, false, 2},
        {"a paused one is silent", {0.3f, 0.9f, 0.6f}, 1, true, 1},
        {"one held by pitch 0 is silent", {0.2f, 0.4f, 0.9f}, 2, false, 2},
    };
    const auto clip = audiotest::Blank(1.0);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        engine::AudioSystemConfig config = ConfigFor(AudioOutput::Null);
        // Exactly as many voices as the case has volumes, so the loop below fills the pool and the
        // next one-shot has to displace one.
        config.OneShotVoices = 3;
        AudioSystem audio(config);
        EXPECT_EQ(audio.OneShotCapacity(), 3);
        std::vector<engine::Ref<AudioVoice>> shots;
        for (float volume : item.Volumes) {
            engine::AudioVoiceSettings settings;
            settings.Volume = volume;
            shots.push_back(audio.PlayOneShot(clip.get(), settings));
            ASSERT_NE(shots.back().Get(), nullptr);
        }
        if (item.Held >= 0) {
            AudioVoice& held = *shots[static_cast<std::size_t>(item.Held)];
            if (item.Pause) held.Pause();
            else held.Settings.Pitch = 0;
        }
        // Takes the playing shots to 0.1 s while a held or paused one stays at 0. The Time checks
        // below use that difference to show that the survivors were neither restarted nor moved
        // on.
        audio.Update(0.1f);
        EXPECT_EQ(audio.VoiceCount(), 3u);

        engine::AudioVoiceSettings loud;
        loud.Volume = 1;
        const engine::Ref<AudioVoice> added = audio.PlayOneShot(clip.get(), loud);
        ASSERT_NE(added.Get(), nullptr);
        EXPECT_TRUE(added->IsPlaying());
        // The voice taken over may have been at 0.1 s; the new sound must start from its own
        // beginning and with its own volume.
        EXPECT_EQ(added->Time(), 0.f);
        EXPECT_EQ(added->Settings.Volume, 1.f);
        // Still three: the new shot replaces one and the pool does not grow.
        EXPECT_EQ(audio.VoiceCount(), 3u);
        for (std::size_t i = 0; i < shots.size(); ++i) {
            SCOPED_TRACE(i);
            if (static_cast<int>(i) == item.Taken) {
                EXPECT_EQ(shots[i].Get(), nullptr);
            } else {
                ASSERT_NE(shots[i].Get(), nullptr);
                // The survivors must not share the new shot's voice, which a non-null handle alone
                // would not show.
                EXPECT_NE(shots[i].Get(), added.Get());
                EXPECT_FLOAT_EQ(shots[i]->Time(), item.Held == static_cast<int>(i) ? 0.f : 0.1f);
            }
        }
        // The one that gave way never comes back, also once its voice is free again.
        for (int frame = 0; frame < 60; ++frame) audio.Update(0.02f);
        // 60 frames of 0.02 s make 1.2 s, longer than the 1.0 s clip, so the added shot has ended
        // too and its voice is free.
        EXPECT_EQ(shots[static_cast<std::size_t>(item.Taken)].Get(), nullptr);
    }
}

// A pooled voice plays many one-shots in turn: a handle names one sound only, reading null
// once that sound ends, never the later sound on the same voice; this holds however many
// ended handles are kept.
TEST_F(AudioSystemTest, AHandleToAnEndedOneShotStaysNullWhenItsVoicePlaysAgain) {
    engine::AudioSystemConfig config = ConfigFor(AudioOutput::Null);
    config.OneShotVoices = 2;
    AudioSystem audio(config);
    const auto clip = audiotest::Blank(0.05);
    // Keeping the old handles is the point of the test: they must stay null while later sounds
    // reuse the same two voices.
    std::vector<engine::Ref<AudioVoice>> ended;
    for (int round = 0; round < 12; ++round) { // more handles than the pool keeps spare identities
        SCOPED_TRACE(round);
        const engine::Ref<AudioVoice> shot = audio.PlayOneShot(clip.get(), {});
        ASSERT_NE(shot.Get(), nullptr);
        EXPECT_TRUE(shot->IsPlaying());
        // Checked while the new shot is playing, the moment at which a stale handle could mistake
        // it for its own sound.
        for (const auto& old : ended) EXPECT_EQ(old.Get(), nullptr);
        // 0.1 s is twice the clip's length, so one update ends the shot and frees its voice before
        // the next round.
        audio.Update(0.1f);
        EXPECT_EQ(shot.Get(), nullptr);
        EXPECT_EQ(audio.VoiceCount(), 0u);
        ended.push_back(shot);
    }
    // Stopping a one-shot through its handle, or destroying its voice, ends it the same way.
    const engine::Ref<AudioVoice> stopped = audio.PlayOneShot(clip.get(), {});
    const engine::Ref<AudioVoice> destroyed = audio.PlayOneShot(clip.get(), {});
    ASSERT_TRUE(stopped && destroyed);
    stopped->Stop();
    // Destroying acts at once, so this handle is null and one voice remains. The stopped shot
    // still counts until the next update removes it, and a step of 0 is enough for that.
    audio.DestroyVoice(*destroyed);
    EXPECT_EQ(destroyed.Get(), nullptr);
    EXPECT_EQ(audio.VoiceCount(), 1u);
    audio.Update(0);
    EXPECT_EQ(stopped.Get(), nullptr);
    EXPECT_EQ(audio.VoiceCount(), 0u);
}

// An empty pool has no voice to take over either, so PlayOneShot must return an empty handle
// before it looks for the quietest.
TEST_F(AudioSystemTest, WithoutOneShotVoicesNoOneShotPlays) {
    engine::AudioSystemConfig config = ConfigFor(AudioOutput::Null);
    config.OneShotVoices = 0;
    AudioSystem audio(config);
    const auto clip = audiotest::Blank(0.3);
    EXPECT_EQ(audio.PlayOneShot(clip.get(), {}).Get(), nullptr);
    EXPECT_EQ(audio.VoiceCount(), 0u);
    AudioVoice& voice = audio.CreateVoice(); // voices of their own are not pooled
    voice.SetClip(clip.get());
    voice.Play();
    EXPECT_EQ(audio.VoiceCount(), 1u);
}

TEST_F(AudioLoopbackTest, PitchReachesTheSamples) {
    struct Case {
        float Pitch;
        double Hz;
    };
    // At pitch 2 the 0.55 s that Listen renders use up 1.1 s of the clip, so this case also runs
    // across the loop point.
    for (const Case& item : {Case{1, 440}, Case{2, 880}, Case{0.5f, 220}}) {
        SCOPED_TRACE(item.Pitch);
        AudioVoice& voice = Looping(item.Pitch);
        const std::vector<float> samples = Listen(0.5);
        const double measured = ZeroCrossingHz(samples, 0, Audio.SampleRate());
        std::printf("pitch %.1f: %.2f Hz (expected %.0f)\n", item.Pitch, measured, item.Hz);
        // Over half a second, 1 Hz amounts to half a cycle, so the tolerance allows for cycles cut
        // off at the two ends but not for a wrong pitch.
        EXPECT_NEAR(measured, item.Hz, 1.0);
        Audio.DestroyVoice(voice);
    }
}

TEST_F(AudioLoopbackTest, VolumeScalesTheLevel) {
    AudioVoice& voice = Looping();
    const double full = ChannelRms(Listen(0.25), 0);
    voice.Settings.Volume = 0.5f;
    // A step of 0 hands the new volume to the mixer without moving the clock. Any ramp between the
    // levels falls into the part that Listen drops.
    Audio.Update(0);
    const double half = ChannelRms(Listen(0.25), 0);
    voice.Settings.Volume = 0;
    Audio.Update(0);
    const double none = ChannelRms(Listen(0.25), 0);
    std::printf("rms at volume 1: %.4f, 0.5: %.4f (ratio %.3f), 0: %.6f\n", full, half, half / full, none);
    EXPECT_GT(full, 0.05);
    // The ratio does not depend on how loud the tone itself is. The check above it makes sure
    // there was a real level to divide by.
    EXPECT_NEAR(half / full, 0.5, 0.02);
    EXPECT_LT(none, 1e-4);
}

TEST_F(AudioLoopbackTest, ThreeDimensionalSourcesArePannedFromTheListener) {
    struct Case {
        const char* Name;
        // Degrees about the up axis; positive turns the listener to the right, so -90 brings a
        // source on +z to the right ear.
        float ListenerYaw;
        glm::vec3 Source;
        bool RightLouder;
    };
    const Case cases[] = {
        {"source on the right", 0, {4, 0, 0}, true},
        {"source on the left", 0, {-4, 0, 0}, false},
        {"listener turned round", 180, {4, 0, 0}, false},
        {"listener turned left: forward is now on the right", -90, {0, 0, 4}, true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        Audio.SetListenerPose({0, 0, 0}, engine::math::Euler({0, item.ListenerYaw, 0}));
        AudioVoice& voice = Looping();
        voice.Settings.SpatialBlend = 1;
        voice.Settings.Position = item.Source;
        Audio.Update(0);
        const std::vector<float> samples = Listen(0.2);
        const double left = ChannelRms(samples, 0);
        const double right = ChannelRms(samples, 1);
        std::printf("%s: left %.4f right %.4f\n", item.Name, left, right);
        // A factor of 3 checks the side clearly without fixing the mixer's exact panning law.
        if (item.RightLouder) EXPECT_GT(right, 3 * left);
        else EXPECT_GT(left, 3 * right);
        // 4 m away with a 1 m minimum distance: a quarter of the level of the same source centred.
        EXPECT_NEAR(voice.Gain(), 0.25f, 1e-6f);
        Audio.DestroyVoice(voice);
    }
    // The listener is still turned by -90 from the last case, yet a voice left without spatial
    // blend must be equally loud in both channels.
    AudioVoice& centred = Looping(); // 2D
    const std::vector<float> samples = Listen(0.2);
    EXPECT_NEAR(ChannelRms(samples, 0), ChannelRms(samples, 1), 1e-4);
    Audio.DestroyVoice(centred);

    // Ahead and behind both reach the ears alike, but the library's stereo mix lowers sounds
    // from behind: that tells the two apart, and so checks the forward axis.
    Audio.SetListenerPose({0, 0, 0}, engine::math::Identity());
    double level[2];
    for (int side = 0; side < 2; ++side) {
        AudioVoice& voice = Looping();
        voice.Settings.SpatialBlend = 1;
        voice.Settings.Position = {0, 0, side == 0 ? 4.f : -4.f};
        Audio.Update(0);
        const std::vector<float> heard = Listen(0.2);
        EXPECT_NEAR(ChannelRms(heard, 0), ChannelRms(heard, 1), 1e-4);
        // One channel is enough, since the line above has shown the two to be equal.
        level[side] = ChannelRms(heard, 0);
        Audio.DestroyVoice(voice);
    }
    std::printf("ahead %.4f behind %.4f\n", level[0], level[1]);
    EXPECT_GT(level[0], 1.2 * level[1]);
}

TEST_F(AudioLoopbackTest, PitchZeroAndPauseAreSilentAndResume) {
    AudioVoice& voice = Looping();
    const double playing = ChannelRms(Listen(0.1), 0);
    voice.Settings.Pitch = 0;
    // Pitch is a setting, so it needs this update to reach the mixer, both to hold the voice and
    // to let it go on. Pause, UnPause and Stop below are heard without one.
    Audio.Update(0.1f);
    const double held = ChannelRms(Listen(0.1), 0);
    voice.Settings.Pitch = 1;
    Audio.Update(0.1f);
    const double resumed = ChannelRms(Listen(0.1), 0);
    voice.Pause();
    const double paused = ChannelRms(Listen(0.1), 0);
    voice.UnPause();
    const double unpaused = ChannelRms(Listen(0.1), 0);
    voice.Stop();
    const double stopped = ChannelRms(Listen(0.1), 0);
    EXPECT_GT(playing, 0.05);
    EXPECT_LT(held, 1e-4);
    // Compared with the level at the start, so a voice that came back at the wrong volume fails as
    // well as one that stayed silent.
    EXPECT_NEAR(resumed, playing, 0.01);
    EXPECT_LT(paused, 1e-4);
    EXPECT_NEAR(unpaused, playing, 0.01);
    EXPECT_LT(stopped, 1e-4);
}

TEST_F(AudioLoopbackTest, AVoiceStartedAtPitchZeroWaitsForPitch) {
    AudioVoice& voice = Looping(0);
    // A voice held by pitch 0 counts as playing although nothing is heard; the sound starts once
    // an update sees another pitch, with no second Play.
    EXPECT_TRUE(voice.IsPlaying());
    EXPECT_LT(ChannelRms(Listen(0.1), 0), 1e-4);
    voice.Settings.Pitch = 1;
    Audio.Update(0);
    EXPECT_GT(ChannelRms(Listen(0.1), 0), 0.05);
}

TEST_F(AudioLoopbackTest, OverlappingOneShotsAddUp) {
    engine::AudioVoiceSettings settings;
    settings.Volume = 0.25f;
    Audio.PlayOneShot(Sine.get(), settings);
    const double one = ChannelRms(Listen(0.1), 0);
    // Two shots started together play in phase, so their levels add.
    AudioSystem both(ConfigFor(AudioOutput::Loopback));
    // A second system is needed because the first shot is still sounding: Listen used only 0.15 s
    // of its one-second clip.
    both.PlayOneShot(Sine.get(), settings);
    both.PlayOneShot(Sine.get(), settings);
    // The same skip and the same tenth of a second as Listen(0.1), so both measurements cover the
    // same stretch of the tone.
    both.RenderSamples(both.SampleRate() / 20);
    const double two = ChannelRms(both.RenderSamples(both.SampleRate() / 10), 0);
    EXPECT_GT(one, 0.02);
    // Equal waves in phase double the level; two unrelated signals would give only about 1.41, so
    // this also shows that both started on the same frame.
    EXPECT_NEAR(two / one, 2.0, 0.05);
}

} // namespace
