/*
 * Checks where scene audio is heard from: the active listener, failing that the main camera,
 * failing that the origin. The table-driven tests run their steps in order on one scene, so a step
 * starts from the state the earlier ones left behind. Which listener is active is read straight
 * after a change, while the position is read after a frame has carried it to the audio system. The
 * last test goes on to the output, turning one listener around a fixed source and comparing the
 * levels of the two rendered channels.
 */
#include "engine/audio/AudioListener.h"

#include <functional>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "tests/engine/audio/AudioFixture.h"

namespace {

using audiotest::ChannelRms;
using engine::AudioListener;
using engine::AudioOutput;
using engine::SceneObject;

class AudioListenerTest : public audiotest::AudioFixture {
protected:
    // The position is set before the component is added, and adding it to an active object enables
    // it. The order of these calls therefore decides which listener is active.
    AudioListener& ListenerAt(const char* name, const glm::vec3& position) {
        SceneObject& object = CurrentScene().CreateObject(name);
        object.GetTransform().SetPosition(position);
        return object.AddComponent<AudioListener>();
    }
};

TEST_F(AudioListenerTest, TheMostRecentlyEnabledListenerIsActive) {
    AudioListener& car = ListenerAt("Car", {1, 0, 0});
    AudioListener& walker = ListenerAt("Walker", {2, 0, 0});
    AudioListener& camera = ListenerAt("Camera", {3, 0, 0});
    struct Step {
        const char* What;
        std::function<void()> Act;
        AudioListener* Active;
        float HeardFromX;
    };
    // Enable order starts as car, walker, camera, and the latest one still enabled wins. Disabling
    // the camera leaves the walker on top, and toggling the car moves it above the walker.
    // Deactivating the car uncovers the walker again. Once the walker is destroyed nothing is
    // left, since the camera is still disabled and the car inactive.
    const Step steps[] = {
        {"the last added", [] {}, &camera, 3},
        {"disabling it falls back to the one before", [&] { camera.SetEnabled(false); }, &walker, 2},
        {"re-enabling one makes it active", [&] {
             // The car is already enabled, so it has to go off first for the next call to count as
             // a fresh enable.
             car.SetEnabled(false);
             car.SetEnabled(true);
         }, &car, 1},
        {"deactivating its object", [&] { car.GetObject().SetActive(false); }, &walker, 2},
        {"destroying counts at once", [&] { CurrentScene().Destroy(walker.GetObject()); }, nullptr, 0},
        {"none left: the origin", [] {}, nullptr, 0},
        {"activating an object enables its listener", [&] { car.GetObject().SetActive(true); }, &car, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        step.Act();
        EXPECT_EQ(SceneAudio().ActiveListener(), step.Active);
        // The walker is left out because its object is destroyed partway through, after which the
        // reference must not be used.
        for (AudioListener* listener : {&car, &camera}) EXPECT_EQ(listener->IsActiveListener(), listener == step.Active);
        // The active listener is expected to be right before this frame; the position is checked
        // only after it.
        Frames(1);
        EXPECT_EQ(SceneAudio().ListenerPosition(), glm::vec3(step.HeardFromX, 0, 0));
    }
}

TEST_F(AudioListenerTest, WithoutAListenerSoundIsHeardFromTheMainCameraElseTheOrigin) {
    SceneObject& camera = CurrentScene().CreateObject("Camera");
    // The tag alone marks the main camera here, as the object gets no camera component. The second
    // object stays untagged, so hearing from x = 50 would mean the tag was ignored.
    camera.Tag = "MainCamera";
    camera.GetTransform().SetPositionAndRotation({0, 5, -10}, engine::math::Euler({20, 45, 0}));
    SceneObject& other = CurrentScene().CreateObject("Other camera");
    other.GetTransform().SetPosition({50, 0, 0});
    Frames(1);
    EXPECT_EQ(SceneAudio().ListenerPosition(), glm::vec3(0, 5, -10));
    EXPECT_NEAR(engine::math::Angle(SceneAudio().ListenerRotation(), engine::math::Euler({20, 45, 0})), 0.f, 0.05f);

    AudioListener& listener = ListenerAt("Walker", {7, 0, 0});
    Frames(1);
    EXPECT_EQ(SceneAudio().ListenerPosition(), glm::vec3(7, 0, 0));
    // With its only listener disabled, the system goes back to the tagged camera instead of
    // keeping the last listener position.
    listener.SetEnabled(false);
    Frames(1);
    EXPECT_EQ(SceneAudio().ListenerPosition(), glm::vec3(0, 5, -10));
    camera.SetActive(false);
    Frames(1);
    EXPECT_EQ(SceneAudio().ListenerPosition(), glm::vec3(0, 0, 0));
    EXPECT_NEAR(engine::math::Angle(SceneAudio().ListenerRotation(), engine::math::Identity()), 0.f, 1e-3f);
}

// The camera is found once and then followed; a new search comes when it is destroyed,
// deactivated or untagged, or the system serves another scene.
TEST_F(AudioListenerTest, TheMainCameraIsFollowedUntilItIsGone) {
    SceneObject& first = CurrentScene().CreateObject("First camera");
    first.Tag = "MainCamera";
    first.GetTransform().SetPosition({1, 0, 0});
    SceneObject& second = CurrentScene().CreateObject("Second camera");
    second.Tag = "MainCamera";
    second.GetTransform().SetPosition({2, 0, 0});
    struct Step {
        const char* What;
        std::function<void()> Act;
        glm::vec3 HeardFrom;
    };
    // Both cameras are tagged, so the expected position tells which one is in use. Tagging the
    // first again does not win it back, but it makes it the only candidate when the second is
    // deactivated, and it is then heard from its moved position (1, 4, 0).
    const Step steps[] = {
        {"the first in find order", [] {}, {1, 0, 0}},
        {"followed as it moves", [&] { first.GetTransform().SetPosition({1, 4, 0}); }, {1, 4, 0}},
        {"untagged: the next one", [&] { first.Tag = "Untagged"; }, {2, 0, 0}},
        {"tagged again: the one found stays", [&] { first.Tag = "MainCamera"; }, {2, 0, 0}},
        {"deactivated: searched again", [&] { second.SetActive(false); }, {1, 4, 0}},
        {"reactivated: the one found stays", [&] { second.SetActive(true); }, {1, 4, 0}},
        {"destroyed: searched again", [&] { CurrentScene().Destroy(first); }, {2, 0, 0}},
        {"none left: the origin", [&] { CurrentScene().Destroy(second); }, {0, 0, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        step.Act();
        Frames(1);
        EXPECT_EQ(SceneAudio().ListenerPosition(), step.HeardFrom);
    }
    // A camera made later is found.
    SceneObject& third = CurrentScene().CreateObject("Third camera");
    // The tag arrives after the object was created, with no camera being followed, so the search
    // in the next frame must pick it up.
    third.Tag = "MainCamera";
    third.GetTransform().SetPosition({3, 0, 0});
    Frames(1);
    EXPECT_EQ(SceneAudio().ListenerPosition(), glm::vec3(3, 0, 0));

    // The same system rendering another scene does not follow this one's camera.
    engine::Scene other;
    SceneObject& elsewhere = other.CreateObject("Camera elsewhere");
    elsewhere.Tag = "MainCamera";
    elsewhere.GetTransform().SetPosition({0, 0, 9});
    // Render is called directly because no frame runs for this second scene.
    SceneAudio().Render(other);
    EXPECT_EQ(SceneAudio().ListenerPosition(), glm::vec3(0, 0, 9));
    SceneAudio().Render(CurrentScene());
    EXPECT_EQ(SceneAudio().ListenerPosition(), glm::vec3(3, 0, 0));
}

// End to end through the scene: a listener's pose decides which ear hears a source.
TEST_F(AudioListenerTest, TheListenersPoseReachesTheRenderedChannels) {
    // This must come before anything asks the scene for its audio system, since the setting only
    // reaches systems made afterwards.
    UseSceneOutput(AudioOutput::Loopback);
    const auto sine = audiotest::Tone(440, 1.0);
    SceneObject& horn = CurrentScene().CreateObject("Horn");
    // The source plays on awake by default, so the horn stays inactive until clip, loop and blend
    // are set; activating it then starts the sound without a Play call.
    horn.SetActive(false);
    horn.GetTransform().SetPosition({6, 0, 0});
    auto& source = horn.AddComponent<engine::AudioSource>();
    source.Clip = sine.get();
    source.Loop = true;
    source.SpatialBlend = 1;
    horn.SetActive(true);
    AudioListener& listener = ListenerAt("Driver", {0, 0, 0});

    enum class Louder { Right, Left, Neither };
    struct Case {
        const char* Name;
        float Yaw;
        Louder Side;
    };
    // At yaw 0 the listener looks along +z, with the horn at +x on its right. Yaw 90 turns it to
    // face +x, and 180 swaps the ears.
    const Case cases[] = {
        {"facing forward: on the right", 0, Louder::Right},
        {"facing back: on the left", 180, Louder::Left},
        {"facing it: straight ahead", 90, Louder::Neither},
        {"facing away: straight behind", -90, Louder::Neither},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        listener.GetTransform().SetRotation(engine::math::Euler({0, item.Yaw, 0}));
        Frames(1);
        // The first 2400 frames are thrown away, so that the measurement starts after the turn has
        // settled.
        SceneAudio().RenderSamples(2400);
        const std::vector<float> samples = SceneAudio().RenderSamples(9600);
        const double left = ChannelRms(samples, 0);
        const double right = ChannelRms(samples, 1);
        std::printf("%s: left %.4f right %.4f\n", item.Name, left, right);
        // Two silent channels would pass the equal-levels check below, so some sound is required
        // first.
        EXPECT_GT(left + right, 0.02);
        switch (item.Side) {
        case Louder::Right: EXPECT_GT(right, 3 * left); break;
        case Louder::Left: EXPECT_GT(left, 3 * right); break;
        case Louder::Neither: EXPECT_NEAR(left, right, 0.02 * (left + right)); break;
        }
    }
}

} // namespace
