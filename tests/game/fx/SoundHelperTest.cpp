/*
 * Checks two helpers against a live scene: changing the sound time scale must alter neither the
 * engine's time scale nor a playing source, and adding a listener must be harmless to repeat.
 */
#include "game/fx/SoundHelper.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "tests/engine/audio/AudioFixture.h"

namespace {

using game::SoundHelper;

class SoundHelperTest : public audiotest::AudioFixture {};

TEST_F(SoundHelperTest, ChangingTheSoundTimeScaleLeavesTimeAndPlaybackAlone) {
    // Five seconds outlast the one second played below, so the position is not affected by
    // reaching the clip's end.
    const auto clip = audiotest::Blank(5.0);
    engine::SceneObject& object = CurrentScene().CreateObject("Radio");
    auto& source = object.AddComponent<engine::AudioSource>();
    source.Clip = clip.get();
    source.Play();
    engine::Time::SetTimeScale(0.5f);
    SoundHelper::ChangeSoundTimeScale(0.5f);
    // Ten frames of 0.1 s make 1 s unscaled, but only 0.5 s at this time scale.
    Frames(10, 0.1f);
    EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
    EXPECT_EQ(source.Pitch, 1.f);
    // The mixer runs on unscaled time: one second of frames plays one second of sound.
    EXPECT_NEAR(source.Time(), 1.f, 1e-4f);
    // The time scale is static state, so it is put back for later tests.
    engine::Time::SetTimeScale(1.f);
}

TEST_F(SoundHelperTest, AListenerIsAddedOnlyWhereThereIsNone) {
    engine::SceneObject& car = CurrentScene().CreateObject("Car");
    SoundHelper::TryAddAudioListiner(car);
    auto* added = car.GetComponent<engine::AudioListener>();
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->IsActiveListener());
    // The second call must find the first listener and add nothing.
    SoundHelper::TryAddAudioListiner(car);
    std::vector<engine::AudioListener*> listeners;
    car.GetComponents(listeners);
    EXPECT_EQ(listeners.size(), 1u);

    // An existing listener is left as it is, even when switched off.
    engine::SceneObject& truck = CurrentScene().CreateObject("Truck");
    auto& own = truck.AddComponent<engine::AudioListener>();
    own.SetEnabled(false);
    SoundHelper::TryAddAudioListiner(truck);
    listeners.clear();
    truck.GetComponents(listeners);
    ASSERT_EQ(listeners.size(), 1u);
    EXPECT_EQ(listeners[0], &own);
    EXPECT_FALSE(own.Enabled());
    EXPECT_TRUE(added->IsActiveListener());
}

} // namespace
