// A frame of the test track allocates nothing once the drive is under way: the shipped scene
// loaded as the game loads it (every frame service; null render and audio back ends), the
// player's car driven by a held input, whole frames counted (fixed steps, effects, sounds,
// the HUD and render submission).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/BuildList.h"
#include "engine/data/Resources.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputService.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/PointerBridge.h"
#include "engine/ui/UiSystem.h"
#include "game/core/B.h"
#include "game/core/CarController.h"
#include "game/game/GameTypes.h"
#include "tests/fixtures/allocations/HeapAllocations.h"
#include "tests/steady/ShippedContent.h"

namespace {

constexpr float FrameSeconds = 1.f / 60;
constexpr int WarmUpFrames = 150;  // 2.5 s: engine started, first gears, the HUD's first colour fades, dust and wheel sounds under way
constexpr int CountedFrames = 120; // 2 s more down the road

struct Drive {
    const char* Name;
    float Throttle; // the held "Acceleration" axis, 0..1
    float Steer;    // the held "Steer" axis, -1..1
};

class TestTrackAllocation : public testing::TestWithParam<Drive> {
protected:
    void SetUp() override {
        steadytest::UseShippedContent();
        _AudioDefaults = engine::AudioSystem::DefaultConfig();
        engine::AudioSystem::SetDefaultConfig({.Output = engine::AudioOutput::Null});
        engine::UiSystem::SetScreenSize({1280, 720});
        engine::Runtime& runtime = engine::Runtime::Get();
        runtime.Reset();
        engine::BuildList::InstallInto(runtime);
        engine::InputSystem::Reset();
        engine::InputSystem::SetMap(engine::InputMap::Load());
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::InputSystem::Reset();
        engine::AudioSystem::SetDefaultConfig(_AudioDefaults);
        steadytest::ReleaseShippedContent();
    }

private:
    engine::AudioSystemConfig _AudioDefaults;
};

TEST_P(TestTrackAllocation, TakesNothingFromTheHeapFrameAfterFrame) {
    const Drive& drive = GetParam();
    engine::Runtime& runtime = engine::Runtime::Get();
    // The same drive once before, in a scene of its own: what a process makes once (recycled
    // routine memory at its peak, sizes first met) is then made, as in a game that has run a
    // while; everything the counted scene needs it makes at its own load and warm-up.
    ASSERT_TRUE(runtime.LoadSceneNow("TestTrack"));
    ASSERT_TRUE(engine::InputSystem::HoldAxis("Acceleration", drive.Throttle));
    ASSERT_TRUE(engine::InputSystem::HoldAxis("Steer", drive.Steer));
    for (int i = 0; i < WarmUpFrames + CountedFrames; ++i) runtime.Tick(FrameSeconds);

    ASSERT_TRUE(runtime.LoadSceneNow("TestTrack"));
    // The services of a game frame, as the game makes them.
    engine::Scene& scene = runtime.ActiveScene();
    scene.Service<engine::InputService>();
    scene.Service<engine::AudioSystem>();
    scene.Service<engine::RenderSystem>();
    scene.Service<engine::PointerBridge>();
    scene.Service<engine::UiSystem>();
    const engine::SceneObject* player = scene.Find("Car");
    ASSERT_NE(player, nullptr);
    const auto* car = player->GetComponent<game::CarController>();
    const auto* body = player->GetComponent<engine::Rigidbody>();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(body, nullptr);

    for (int i = 0; i < WarmUpFrames; ++i) runtime.Tick(FrameSeconds);
    const engine::Vector3 start = body->Position();
    std::int64_t fixedSteps = 0;
    const auto counting = runtime.AfterFixedStep().Subscribe([&fixedSteps] { ++fixedSteps; });
    const std::int64_t firstFrame = engine::Time::FrameCount();
    const long long errorsBefore = engine::Log::ErrorCount();
    const long before = testing_support::HeapAllocations();
    for (int i = 0; i < CountedFrames; ++i) runtime.Tick(FrameSeconds);
    const long allocations = testing_support::HeapAllocations() - before;
    runtime.AfterFixedStep().Unsubscribe(counting);

    // Whole frames of a car that really drives, with its engine heard.
    EXPECT_EQ(engine::Time::FrameCount() - firstFrame, CountedFrames);
    EXPECT_GE(fixedSteps, CountedFrames / 2);
    EXPECT_GT(car->CurrentSpeed, 5.f);
    EXPECT_GT(glm::length(body->Position() - start), 15.f);
    int playing = 0;
    for (const engine::AudioSource* source : player->GetComponentsInChildren<engine::AudioSource>()) {
        if (source->IsPlaying()) ++playing;
    }
    EXPECT_GT(playing, 0);
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
    EXPECT_EQ(allocations, 0) << "heap allocations in " << CountedFrames << " frames";
}

INSTANTIATE_TEST_SUITE_P(Drives, TestTrackAllocation,
                         testing::Values(Drive{"StraightAtFullThrottle", 1.f, 0.f},
                                         Drive{"WideCurveAtTwoThirdsThrottle", 0.67f, 0.35f}),
                         [](const testing::TestParamInfo<Drive>& info) { return std::string(info.param.Name); });

} // namespace
