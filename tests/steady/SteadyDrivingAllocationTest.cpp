// Steady driving allocates nothing: once the engines run and the effects are under way, a
// fixed step of a crowd of whole cars (physics, damage, sounds and effects on the null back
// ends) takes no memory from the heap. This program counts every heap
// allocation it makes, so it is a program of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/B.h"
#include "game/core/CarController.h"
#include "game/game/GameTypes.h"
#include "game/player/ScriptedCarControl.h"
#include "tests/fixtures/allocations/HeapAllocations.h"
#include "tests/steady/ShippedContent.h"


namespace {

constexpr float Step = 0.02f;
constexpr int WarmUpSteps = 75;   // 1.5 s: engines started, first gear in, exhaust and dust under way
constexpr int CountedSteps = 50;  // 1 s more, before the blocks meet
constexpr float Lane = 4.f;       // m between cars side by side
constexpr float Row = 7.f;        // m between rows
constexpr float Gap = 60.f;       // m between the two blocks' fronts

struct Crowd {
    const char* Name;
    int Cars;
    float Throttle; // 0..1, everyone alike
};

class SteadyDrivingAllocation : public testing::TestWithParam<Crowd> {
protected:
    void SetUp() override {
        steadytest::UseShippedContent();
        engine::Runtime::Get().Reset();
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        steadytest::ReleaseShippedContent();
    }
};

// Whole content cars (damage, sounds and effects on the null back ends) in two facing blocks
// on one box ground, as the crowd benchmark drives them, counted before they meet.
TEST_P(SteadyDrivingAllocation, TakesNothingFromTheHeapStepAfterStep) {
    const Crowd& crowd = GetParam();
    engine::Runtime& runtime = engine::Runtime::Get();
    engine::Scene& scene = runtime.ActiveScene();
    engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/GroundDetection"));
    engine::SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition({0.f, -0.5f, 0.f});
    ground.AddComponent<engine::BoxCollider>().SetSize({600.f, 1.f, 600.f});
    const auto* prefab = engine::Resources::Load<engine::Prefab>("prefabs/Car");
    ASSERT_NE(prefab, nullptr);
    std::vector<const engine::Rigidbody*> bodies;
    const int columns = 4;
    for (int i = 0; i < crowd.Cars; ++i) {
        const bool north = i % 2 == 1;
        const int slot = i / 2;
        const float x = Lane * (static_cast<float>(slot % columns) - (columns - 1) * 0.5f);
        const float z = (Gap * 0.5f + Row * static_cast<float>(slot / columns)) * (north ? 1.f : -1.f);
        engine::SceneObject* root = engine::Instantiate(prefab);
        ASSERT_NE(root, nullptr);
        root->GetTransform().SetPositionAndRotation({x, 0.05f, z},
                                                    engine::math::Euler(engine::Vector3(0.f, north ? 180.f : 0.f, 0.f)));
        auto& driver = root->AddComponent<game::ScriptedCarControl>();
        game::ScriptedControlEntry entry;
        entry.Acceleration = crowd.Throttle;
        driver.Entries = {entry};
        root->GetComponent<game::CarController>()->CarControl = &driver;
        bodies.push_back(root->GetComponent<engine::Rigidbody>());
    }

    runtime.RunFrames(WarmUpSteps, Step);
    const long before = testing_support::HeapAllocations();
    runtime.RunFrames(CountedSteps, Step);
    const long allocations = testing_support::HeapAllocations() - before;

    // Nothing allocated because the crowd drives, not because it stands still.
    for (const engine::Rigidbody* body : bodies) {
        ASSERT_NE(body, nullptr);
        EXPECT_GT(glm::length(body->Velocity()), 3.f);
    }
    EXPECT_EQ(allocations, 0) << "heap allocations in " << CountedSteps << " fixed steps";
}

INSTANTIATE_TEST_SUITE_P(Crowds, SteadyDrivingAllocation,
                         testing::Values(Crowd{"SixteenAtFullThrottle", 16, 1.f},
                                         Crowd{"EightAtTwoThirdsThrottle", 8, 0.67f}),
                         [](const testing::TestParamInfo<Crowd>& info) { return std::string(info.param.Name); });

} // namespace
