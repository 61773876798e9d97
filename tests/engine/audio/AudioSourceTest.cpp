/*
 * Checks a source's life: what starts and stops it, how its clock runs, what reaches the output,
 * and how its settings are cloned and loaded. Most tests use blank clips on the silent back end
 * and step frames of known length, so play time and voice counts can be predicted exactly. The
 * level tests choose the loopback output before the scene's audio is first used, then render
 * samples and compare RMS values. Play, Stop and a change of clip show in the source's own state
 * at once, whereas changed settings and positions are checked on the voices after a frame.
 */
#include "engine/audio/AudioSource.h"

#include <functional>

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/data/Instantiate.h"
#include "engine/data/SceneSerializer.h"
#include "tests/engine/audio/AudioFixture.h"

namespace {

using audiotest::ChannelRms;
using engine::AudioOutput;
using engine::AudioRolloff;
using engine::AudioSource;
using engine::LogLevel;
using engine::SceneObject;

class AudioSourceTest : public audiotest::AudioFixture {
protected:
    // At Blank's default rate of 1000 these are 500 and 5000 samples. The short clip is meant to
    // run out during a test, the long one to outlast the frames a test runs.
    std::unique_ptr<engine::AudioClip> Short = audiotest::Blank(0.5);
    std::unique_ptr<engine::AudioClip> Long = audiotest::Blank(5.0);

    // An active object whose source holds `clip`; PlayOnAwake off, so tests start it.
    AudioSource& SourceOn(const char* name, const engine::AudioClip* clip) {
        SceneObject& object = CurrentScene().CreateObject(name);
        // PlayOnAwake is on by default and takes effect when the object becomes active, so the
        // object stays inactive until it has been switched off.
        object.SetActive(false);
        AudioSource& source = object.AddComponent<AudioSource>();
        source.PlayOnAwake = false;
        source.Clip = const_cast<engine::AudioClip*>(clip);
        object.SetActive(true);
        return source;
    }
};

TEST_F(AudioSourceTest, PlayOnAwakeStartsWheneverTheSourceBecomesActiveAndEnabled) {
    struct Case {
        const char* Name;
        bool PlayOnAwake;
        std::function<void(SceneObject& object, AudioSource& source)> Wake;
        bool Playing;
    };
    // Each case starts from an inactive object and reaches the active and enabled state by another
    // route. The last one takes the same route as the first with PlayOnAwake off, showing that the
    // flag is what starts playback.
    const Case cases[] = {
        {"object activated", true, [](SceneObject& object, AudioSource&) { object.SetActive(true); }, true},
        {"component enabled", true,
         [](SceneObject& object, AudioSource& source) {
             // Disabled first, so that activating the object is not enough and the later enable
             // has to start playback.
             source.SetEnabled(false);
             object.SetActive(true);
             source.SetEnabled(true);
         },
         true},
        {"parent activated", true,
         [this](SceneObject& object, AudioSource&) {
             SceneObject& parent = CurrentScene().CreateObject("Parent");
             parent.SetActive(false);
             // Under an inactive parent the object's own activation has no effect yet; playback
             // waits for the parent.
             object.GetTransform().SetParent(&parent.GetTransform());
             object.SetActive(true);
             parent.SetActive(true);
         },
         true},
        {"reactivated after a stop", true,
         [](SceneObject& object, AudioSource& source) {
             object.SetActive(true);
             // Stop ends the first playback, so only the new activation can account for the source
             // playing afterwards.
             source.Stop();
             object.SetActive(false);
             object.SetActive(true);
         },
         true},
        {"without play on awake", false, [](SceneObject& object, AudioSource&) { object.SetActive(true); }, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        SceneObject& object = CurrentScene().CreateObject(item.Name);
        object.SetActive(false);
        AudioSource& source = object.AddComponent<AudioSource>();
        source.Clip = Long.get();
        source.PlayOnAwake = item.PlayOnAwake;
        EXPECT_FALSE(source.IsPlaying());
        item.Wake(object, source);
        EXPECT_EQ(source.IsPlaying(), item.Playing);
    }
}

TEST_F(AudioSourceTest, DisabledOrInactiveSourcesAreSilentAndIgnorePlay) {
    struct Case {
        const char* Name;
        std::function<void(AudioSource&)> Silence;
    };
    const Case cases[] = {
        {"component disabled", [](AudioSource& source) { source.SetEnabled(false); }},
        {"object deactivated", [](AudioSource& source) { source.GetObject().SetActive(false); }},
        {"parent deactivated",
         [this](AudioSource& source) {
             SceneObject& parent = CurrentScene().CreateObject("Parent");
             source.GetTransform().SetParent(&parent.GetTransform());
             parent.SetActive(false);
         }},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        // Voice counts cover the whole audio system, so each case needs a fresh runtime to start
        // again from zero.
        engine::Runtime::Get().Reset();
        AudioSource& source = SourceOn("Source", Long.get());
        source.Play();
        source.PlayOneShot(Short.get());
        // One voice for the main clip and one for the one-shot.
        EXPECT_EQ(SceneAudio().VoiceCount(), 2u);
        item.Silence(source);
        EXPECT_FALSE(source.IsPlaying());
        // The source reports silence at once, but its voices are only expected to be gone after a
        // frame.
        Frames(1);
        EXPECT_EQ(SceneAudio().VoiceCount(), 0u);
        // Neither call may leave anything behind while the source is silenced: no playing state,
        // no one-shot and no voice.
        source.Play();
        source.PlayOneShot(Short.get());
        EXPECT_FALSE(source.IsPlaying());
        EXPECT_EQ(source.OneShotCount(), 0);
        EXPECT_EQ(SceneAudio().VoiceCount(), 0u);
    }
}

TEST_F(AudioSourceTest, PlaybackFollowsFrameTimeAndEndsWithTheClip) {
    AudioSource& source = SourceOn("Source", Short.get());
    source.Play();
    // Ten frames of 0.02 s put the clip at 0.2 s.
    Frames(10, 0.02f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.2f, 1e-4f);
    source.Pitch = 1.5f;
    // Pitch scales the clock: 6 x 0.02 x 1.5 adds 0.18 s, giving 0.38 s. The five frames after
    // that add 0.15 s and would reach 0.53 s, beyond the end of the clip, so the source stops and
    // its time returns to 0.
    Frames(6, 0.02f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.38f, 1e-4f);
    Frames(5, 0.02f); // passes 0.5 s: a non-looping clip ends
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.f);

    source.Loop = true;
    source.Pitch = 1;
    source.Play();
    // 0.8 s of playing on a 0.5 s loop wraps once and leaves the time at 0.3 s.
    Frames(40, 0.02f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.3f, 1e-3f);
    source.SetTime(0.1f);
    EXPECT_NEAR(source.Time(), 0.1f, 1e-6f);
}

TEST_F(AudioSourceTest, PitchZeroHoldsSilentlyAndResumes) {
    AudioSource& source = SourceOn("Source", Long.get());
    source.Play();
    Frames(5, 0.02f);
    source.Pitch = 0;
    // A full second passes with the time held at 0.1 s. The source still counts as playing, and
    // only its voice reports that it is not sounding.
    Frames(50, 0.02f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.1f, 1e-4f);
    ASSERT_NE(source.Voice(), nullptr);
    EXPECT_FALSE(source.Voice()->IsSounding());
    source.Pitch = 1;
    Frames(5, 0.02f);
    EXPECT_TRUE(source.Voice()->IsSounding());
    EXPECT_NEAR(source.Time(), 0.2f, 1e-4f);
}

TEST_F(AudioSourceTest, PauseStopAndClipChanges) {
    AudioSource& source = SourceOn("Source", Long.get());
    source.Play();
    Frames(5, 0.02f);
    source.Pause();
    // Paused frames do not move the clock, so the five frames after UnPause end at 0.2 s and not
    // 0.3 s.
    Frames(5, 0.02f);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.1f, 1e-4f);
    source.UnPause();
    Frames(5, 0.02f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.2f, 1e-4f);

    // Another clip stops what played at once; Play then plays the new one.
    source.Clip = Short.get();
    // The source already reports the change here, before any frame has run; the voice is checked
    // after the next one.
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.f);
    Frames(1);
    EXPECT_FALSE(source.Voice()->IsPlaying());
    source.Play();
    EXPECT_EQ(source.Voice()->Clip(), Short.get());
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.f);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndEndOnTheirOwn) {
    AudioSource& source = SourceOn("Source", Long.get());
    source.Play();
    source.PlayOneShot(Short.get(), 0.5f);
    Frames(10, 0.02f);
    source.PlayOneShot(Short.get());
    // A null clip adds no shot, so the count below is 2 and not 3.
    source.PlayOneShot(nullptr);
    EXPECT_EQ(source.OneShotCount(), 2);
    EXPECT_EQ(SceneAudio().VoiceCount(), 3u);
    EXPECT_TRUE(source.IsPlaying()); // one-shots leave the main clip alone
    // The first shot is now 0.2 + 0.32 = 0.52 s old and has ended, while the second is at 0.32 s.
    // Ten more frames take the second to 0.52 s as well.
    Frames(16, 0.02f);
    EXPECT_EQ(source.OneShotCount(), 1); // the first ended after 0.5 s
    Frames(10, 0.02f);
    EXPECT_EQ(source.OneShotCount(), 0);
    EXPECT_EQ(SceneAudio().VoiceCount(), 1u);

    source.PlayOneShot(Short.get());
    source.Stop(); // stops the one-shots too
    EXPECT_EQ(source.OneShotCount(), 0);
    Frames(1);
    // The remaining voice is the source's main one, which stays counted after Stop; the voice of
    // the one-shot is gone.
    EXPECT_EQ(SceneAudio().VoiceCount(), 1u);
}

TEST_F(AudioSourceTest, OneShotLevelsAreScaledByTheSourceVolume) {
    UseSceneOutput(AudioOutput::Loopback);
    const auto sine = audiotest::Tone(440, 1.0);
    // A separate system plays the same tone at full level. Later results are divided by its RMS,
    // so the test does not depend on the absolute level the mixer produces.
    engine::AudioSystem reference(engine::AudioSystemConfig{AudioOutput::Loopback, {}, 48000});
    reference.PlayOneShot(sine.get(), {});
    reference.RenderSamples(2400);
    // 4800 frames at 48000 Hz last 0.1 s, which is 44 whole cycles of 440 Hz, so the RMS does not
    // depend on where in a cycle the measurement starts.
    const double full = ChannelRms(reference.RenderSamples(4800), 0);

    // The source has no clip of its own, which one-shots do not need.
    AudioSource& source = SourceOn("Source", nullptr);
    source.Volume = 0.5f;
    source.PlayOneShot(sine.get(), 0.5f);
    SceneAudio().RenderSamples(2400);
    const double one = ChannelRms(SceneAudio().RenderSamples(4800), 0);
    source.PlayOneShot(sine.get(), 0.5f);
    source.Volume = 0.8f; // read at the end of the frame, by both shots
    // A frame of zero length passes the new volume to the shots without adding any frame time.
    Frames(1, 0.f);
    SceneAudio().RenderSamples(2400);
    const double two = ChannelRms(SceneAudio().RenderSamples(4800), 0);
    std::printf("one-shot rms: full %.4f, volume 0.5 x scale 0.5 %.4f (ratio %.3f), two at 0.5: %.4f\n", full, one,
                one / full, two);
    // Source volume and shot scale multiply: 0.5 x 0.5 = 0.25 of the full level.
    EXPECT_NEAR(one / full, 0.25, 0.01);
    // The second shot starts 0.15 s (66 whole cycles) after the first, so they are in phase
    // and, at 0.8 x 0.5 each after the volume change, add up to 0.8 of the full level.
    EXPECT_NEAR(two / full, 0.8, 0.02);
}

TEST_F(AudioSourceTest, WhatTheOutputHearsFollowsTheSourcesState) {
    UseSceneOutput(AudioOutput::Loopback);
    const auto sine = audiotest::Tone(440, 1.0);
    AudioSource& source = SourceOn("Source", sine.get());
    // Looping keeps the one-second tone from running out, so a silent step can only come from the
    // change it makes.
    source.Loop = true;
    source.Play();
    // The frame hands the source's current state to the voice. The next 1200 samples per channel
    // are dropped so that a change can settle before the level is measured.
    const auto level = [&] {
        Frames(1);
        SceneAudio().RenderSamples(1200);
        return ChannelRms(SceneAudio().RenderSamples(4800), 0);
    };
    struct Step {
        const char* What;
        std::function<void()> Act;
        bool Audible;
    };
    // The steps build on each other. After the component is enabled again the source stays silent,
    // because SourceOn turned PlayOnAwake off, and it takes an explicit Play to be heard.
    const Step steps[] = {
        {"playing", [] {}, true},
        {"pitch 0", [&] { source.Pitch = 0; }, false},
        {"pitch back", [&] { source.Pitch = 1; }, true},
        {"muted", [&] { source.Mute = true; }, false},
        {"unmuted", [&] { source.Mute = false; }, true},
        {"component disabled", [&] { source.SetEnabled(false); }, false},
        {"enabled again without play on awake", [&] { source.SetEnabled(true); }, false},
        {"played", [&] { source.Play(); }, true},
        {"object deactivated", [&] { source.GetObject().SetActive(false); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        step.Act();
        const double rms = level();
        if (step.Audible) EXPECT_GT(rms, 0.05);
        else EXPECT_LT(rms, 1e-4);
    }
}

TEST_F(AudioSourceTest, ThreeDimensionalPositionFollowsTheObject) {
    AudioSource& source = SourceOn("Source", Long.get());
    source.SpatialBlend = 1;
    source.MinDistance = 1;
    source.GetTransform().SetPosition({2, 0, 0});
    source.Play();
    // Without a listener or a main camera, sound is heard from the origin. The default logarithmic
    // rolloff gives MinDistance / distance, here 1 / 2, and the voice has it straight after Play,
    // before any frame.
    EXPECT_NEAR(source.Voice()->Gain(), 0.5f, 1e-6f);
    EXPECT_NEAR(source.Voice()->Direction().x, 1.f, 1e-6f);
    struct Step {
        glm::vec3 Position;
        float Gain;
        glm::vec3 Direction;
    };
    // Distances 4 and 8 give 1/4 and 1/8. At 0.5 the source is nearer than MinDistance, where the
    // gain stays at 1 instead of rising to 2. The direction is a unit vector from the listener
    // towards the source.
    for (const Step& step : {Step{{0, 0, 4}, 0.25f, {0, 0, 1}}, Step{{-8, 0, 0}, 0.125f, {-1, 0, 0}},
                             Step{{0, 0.5f, 0}, 1.f, {0, 1, 0}}}) {
        source.GetTransform().SetPosition(step.Position);
        Frames(1);
        EXPECT_NEAR(source.Voice()->Gain(), step.Gain, 1e-6f);
        EXPECT_NEAR(glm::length(source.Voice()->Direction() - step.Direction), 0.f, 1e-5f);
    }
    // A child follows its parent's moves.
    SceneObject& car = CurrentScene().CreateObject("Car");
    source.GetTransform().SetParent(&car.GetTransform(), false);
    // The local offset of 1 and the car's 9 put the source 10 away, hence a gain of 0.1.
    source.GetTransform().SetLocalPosition({0, 0, 1});
    car.GetTransform().SetPosition({0, 0, 9});
    Frames(1);
    EXPECT_NEAR(source.Voice()->Gain(), 0.1f, 1e-6f);
}

TEST_F(AudioSourceTest, ClonesCopyEverySetting) {
    // The values differ from the defaults, so a setting missed by the copy would show up as its
    // default.
    AudioSource& original = SourceOn("Original", Long.get());
    original.Loop = true;
    original.PlayOnAwake = false;
    original.Mute = true;
    original.Volume = 0.3f;
    original.Pitch = 1.7f;
    original.SpatialBlend = 0.6f;
    original.MinDistance = 3;
    original.MaxDistance = 40;
    original.Rolloff = AudioRolloff::Linear;
    const auto same = [&](const AudioSource& copy) {
        EXPECT_EQ(copy.Clip.Get(), Long.get());
        EXPECT_EQ(copy.Loop, true);
        EXPECT_EQ(copy.PlayOnAwake, false);
        EXPECT_EQ(copy.Mute, true);
        EXPECT_FLOAT_EQ(copy.Volume, 0.3f);
        EXPECT_FLOAT_EQ(copy.Pitch, 1.7f);
        EXPECT_FLOAT_EQ(copy.SpatialBlend, 0.6f);
        EXPECT_FLOAT_EQ(copy.MinDistance, 3.f);
        EXPECT_FLOAT_EQ(copy.MaxDistance, 40.f);
        EXPECT_EQ(copy.Rolloff, AudioRolloff::Linear);
    };
    AudioSource* clone = engine::InstantiateComponent(&original);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, &original);
    same(*clone);
    // PlayOnAwake was copied as off, so the clone must not start by itself.
    EXPECT_FALSE(clone->IsPlaying());

    // A clone of a playing source with play on awake starts on its own; its playback is its own.
    original.PlayOnAwake = true;
    original.Mute = false;
    original.Play();
    Frames(10, 0.02f);
    AudioSource* playing = engine::InstantiateComponent(&original);
    EXPECT_TRUE(playing->IsPlaying());
    // The original has already played for ten frames, so a time of 0 shows that the clone begins
    // at the start and does not take over the original's position.
    EXPECT_EQ(playing->Time(), 0.f);
    EXPECT_NE(playing->Voice(), original.Voice());
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(AudioSourceTest, FieldsLoadFromScenesWithEngineDefaultsOtherwise) {
    // Four objects cover four situations: every listed field set, none set, an unknown enum name,
    // and a listener without fields.
    const engine::Json scene = engine::Json::parse(R"({"type": "Scene", "objects": [
        {"name": "Tuned", "components": [{"type": "AudioSource", "Loop": true, "PlayOnAwake": false, "Mute": true,
            "Volume": 0.4, "Pitch": 0.8, "SpatialBlend": 1, "MinDistance": 2, "MaxDistance": 60, "Rolloff": "Linear"}]},
        {"name": "Plain", "components": [{"type": "AudioSource"}]},
        {"name": "Wrong", "components": [{"type": "AudioSource", "Rolloff": "Cubic"}]},
        {"name": "Ear", "components": [{"type": "AudioListener"}]}
    ]})");
    engine::LoadContext context("scenes/Garage");
    // Loading succeeds even though one object holds an unknown rolloff name; that mistake is only
    // logged.
    ASSERT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), scene, context));
    const AudioSource& tuned = *CurrentScene().Find("Tuned")->GetComponent<AudioSource>();
    EXPECT_TRUE(tuned.Loop);
    EXPECT_FALSE(tuned.PlayOnAwake);
    EXPECT_TRUE(tuned.Mute);
    EXPECT_FLOAT_EQ(tuned.Volume, 0.4f);
    EXPECT_FLOAT_EQ(tuned.Pitch, 0.8f);
    EXPECT_FLOAT_EQ(tuned.SpatialBlend, 1.f);
    EXPECT_FLOAT_EQ(tuned.MinDistance, 2.f);
    EXPECT_FLOAT_EQ(tuned.MaxDistance, 60.f);
    EXPECT_EQ(tuned.Rolloff, AudioRolloff::Linear);
    // Fields left out of the JSON keep the component's defaults, which are pinned here one by one.
    // Changing a default would alter scenes that rely on leaving the field out.
    const AudioSource& plain = *CurrentScene().Find("Plain")->GetComponent<AudioSource>();
    EXPECT_EQ(plain.Clip.Get(), nullptr);
    EXPECT_FALSE(plain.Loop);
    EXPECT_TRUE(plain.PlayOnAwake);
    EXPECT_FLOAT_EQ(plain.Volume, 1.f);
    EXPECT_FLOAT_EQ(plain.Pitch, 1.f);
    EXPECT_FLOAT_EQ(plain.SpatialBlend, 0.f);
    EXPECT_FLOAT_EQ(plain.MinDistance, 1.f);
    EXPECT_FLOAT_EQ(plain.MaxDistance, 500.f);
    EXPECT_EQ(plain.Rolloff, AudioRolloff::Logarithmic);
    EXPECT_NE(CurrentScene().Find("Ear")->GetComponent<engine::AudioListener>(), nullptr);
    EXPECT_EQ(Logged.Errors(), 1);
    // The message starts with the name given to the load context, followed by the path to the
    // value. Indexes count from 0, so objects/2 is the one named Wrong.
    EXPECT_EQ(Logged.Count(LogLevel::Error, "scenes/Garage: /objects/2/components/0/Rolloff: unknown value 'Cubic' "
                                            "(expected one of: Logarithmic, Linear)"),
              1);
}

TEST_F(AudioSourceTest, ADestroyedSourceFallsSilentAndReleasesItsVoices) {
    AudioSource& source = SourceOn("Source", Long.get());
    source.Play();
    source.PlayOneShot(Long.get());
    // The Ref reads as null once the voice is gone, so it can be checked after the source is
    // destroyed, when a plain pointer would dangle.
    const engine::Ref<const engine::AudioVoice> voice(source.Voice());
    CurrentScene().Destroy(source.GetObject());
    // The voices are checked after a frame. A count of 0 covers both the main voice held above and
    // that of the one-shot, whose long clip could not have ended by itself.
    Frames(1);
    EXPECT_EQ(voice.Get(), nullptr);
    EXPECT_EQ(SceneAudio().VoiceCount(), 0u);
}

} // namespace
