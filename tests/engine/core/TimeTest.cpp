/*
 * Drives the runtime with frames of known length and compares the clocks with sums worked out by
 * hand. Some tests read the clocks after the frames; others place a ClockReader in the scene,
 * because delta time and game time read differently inside a fixed step than in an update.
 */
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace engine {
namespace {

// Samples the clocks from inside the hooks.
class ClockReader : public Component {
public:
    void OnFixedUpdate() override {
        FixedDelta = Time::DeltaTime();
        FixedFrame = Time::FrameCount();
        FixedGameTimes.push_back(Time::GameTime());
        InFixed = Time::InFixedStep();
    }
    void OnUpdate() override {
        UpdateDelta = Time::DeltaTime();
        UpdateFrame = Time::FrameCount();
        InUpdate = Time::InFixedStep();
    }
    // The starting values are ones no passing check accepts: -1 for times and frame numbers, and
    // both flags the opposite of what is expected. A hook that never ran therefore fails the test.
    float FixedDelta = -1, UpdateDelta = -1;
    std::int64_t FixedFrame = -1, UpdateFrame = -1;
    std::vector<double> FixedGameTimes;
    bool InFixed = false, InUpdate = true;
};

using TimeTest = testing_support::RuntimeFixture;

TEST_F(TimeTest, ClocksAdvanceWithScaledAndRealTime) {
    struct Segment {
        float TimeScale;
        int Frames;
        float FrameSeconds;
    };
    // Game time follows the scale and the per-frame cap; real time follows neither.
    const std::vector<Segment> segments = {{1.f, 10, 0.02f}, {0.f, 10, 0.05f}, {2.f, 5, 0.02f}, {1.f, 1, 1.f}};
    double game = 0, real = 0;
    std::int64_t frames = 0;
    for (const Segment& s : segments) {
        SCOPED_TRACE(testing::Message() << s.Frames << " frames of " << s.FrameSeconds << " s, scale " << s.TimeScale);
        Time::SetTimeScale(s.TimeScale);
        Frames(s.Frames, s.FrameSeconds);
        // The cap applies to the frame's length before the scale. The last segment's 1 s frame
        // counts as a third of a second of game time.
        const float delta = std::min(s.FrameSeconds, 1.f / 3) * s.TimeScale;
        game += delta * s.Frames;
        real += s.FrameSeconds * s.Frames;
        frames += s.Frames;
        EXPECT_NEAR(Time::GameTime(), game, 1e-5);
        EXPECT_NEAR(Time::TimeSinceSceneLoad(), game, 1e-5);
        EXPECT_NEAR(Time::RealTimeSinceStartup(), real, 1e-5);
        EXPECT_EQ(Time::FrameCount(), frames);
        EXPECT_FLOAT_EQ(Time::DeltaTime(), delta);
        EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), s.FrameSeconds);
    }
}

TEST_F(TimeTest, TimeSinceSceneLoadRestartsWithEachLoad) {
    Runtime& runtime = Runtime::Get();
    runtime.SetBuildList({{"Home", "scenes/Home.scene.json"}, {"Track", "scenes/Track.scene.json"}});
    // Reports success without building anything, which is enough for the load to count and restart
    // the scene clock.
    runtime.SetSceneLoader([](Scene&, const std::string&) { return true; });
    Frames(25);
    runtime.LoadScene("Track"); // at the end of the next frame
    Frames(1);
    // The load ends the 26th frame, so the scene clock reads zero while game time stands at 26 x
    // 0.02 = 0.52 s. Ten more frames bring real time to 0.72 s.
    EXPECT_NEAR(Time::TimeSinceSceneLoad(), 0.0, 1e-9);
    EXPECT_NEAR(Time::GameTime(), 0.52, 1e-5);
    Frames(10);
    EXPECT_NEAR(Time::TimeSinceSceneLoad(), 0.2, 1e-5);
    EXPECT_NEAR(Time::RealTimeSinceStartup(), 0.72, 1e-5);
    // The runtime is reached through a shared accessor, so the stub loader and build list are
    // taken out again.
    runtime.SetSceneLoader(nullptr);
    runtime.SetBuildList({});
}

TEST_F(TimeTest, InsideAFixedStepDeltaTimeIsTheStepAndGameTimeIsTheStepsTime) {
    ClockReader& clock = CurrentScene().CreateObject("Clock").AddComponent<ClockReader>();
    Frames(1, 0.1f); // five steps in one frame
    EXPECT_FLOAT_EQ(clock.FixedDelta, 0.02f);
    EXPECT_FLOAT_EQ(clock.UpdateDelta, 0.1f);
    EXPECT_TRUE(clock.InFixed);
    EXPECT_FALSE(clock.InUpdate);
    ASSERT_EQ(clock.FixedGameTimes.size(), 5u);
    // Game time moves step by step within the frame, 0.02, 0.04 and so on to 0.1, instead of
    // showing the frame's final time throughout.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(clock.FixedGameTimes[i], 0.02 * double(i + 1), 1e-6);
    EXPECT_NEAR(Time::GameTime(), 0.1, 1e-6);
}

TEST_F(TimeTest, AFrameHasOneNumberInEveryPhase) {
    ClockReader& clock = CurrentScene().CreateObject("Clock").AddComponent<ClockReader>();
    for (std::int64_t frame = 1; frame <= 3; ++frame) {
        Frames(1);
        EXPECT_EQ(clock.UpdateFrame, frame);
        // Fixed steps run before the update, so equal numbers mean the count goes up before the
        // first of them.
        EXPECT_EQ(clock.FixedFrame, frame);
    }
}

TEST_F(TimeTest, SettersKeepValuesUsable) {
    // A negative scale becomes zero. A zero step is replaced by a positive one, since steps of no
    // length could never use up a frame's time.
    Time::SetTimeScale(-2.f);
    EXPECT_EQ(Time::TimeScale(), 0.f);
    Time::SetFixedDeltaTime(0.f);
    EXPECT_GT(Time::FixedDeltaTime(), 0.f);
    Time::SetFixedDeltaTime(0.01f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.01f);
}

} // namespace
} // namespace engine
