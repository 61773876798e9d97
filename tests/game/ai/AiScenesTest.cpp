// The AI scenes as shipped: each loads without an error line and walls its cars in.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/CarController.h"
#include "tests/game/ai/AiDrivingFixture.h"

namespace {

class AiScenesTest : public gametest::AiDrivingFixture {};

// Each of the three scenes is checked with sixteen level rays, evenly spread over the full circle,
// from each car. Requiring at least two cars keeps the ray loop from passing with nothing checked.
TEST_F(AiScenesTest, EachAISceneLoadsCleanlyAndAllRaysFromItsCarsMeetAWall) {
    for (const char* scene : {"scenes/RaceTrack", "scenes/DriftCourse", "scenes/PursuitArena"}) {
        // Emptied so that the error count covers only this scene's load and first step.
        Logged.Clear();
        LoadShippedScene(scene, false);
        EXPECT_EQ(Logged.Errors(), 0) << scene;
        engine::PhysicsWorld& world = engine::PhysicsWorld::Of(CurrentScene());
        const std::vector<game::CarController*> cars = CurrentScene().FindAll<game::CarController>();
        EXPECT_GE(cars.size(), 2u) << scene;
        for (const game::CarController* car : cars) {
            for (int k = 0; k < 16; ++k) {
                // Turns from +Z towards +X: k = 4 is 90 degrees, direction (1, 0, 0).
                const float a = engine::math::Deg2Rad * 22.5f * static_cast<float>(k);
                // From beside the car, so the ray does not start inside it.
                const engine::Vector3 direction(std::sin(a), 0.f, std::cos(a));
                const engine::Vector3 origin = car->GetTransform().Position() + direction * 3.f + engine::Vector3(0, 0.6f, 0);
                // Triggers are ignored because a zone the cars can drive through would otherwise
                // count as a wall.
                const auto hit = world.Raycast(origin, direction, 2000.f, engine::LayerMask::Default(), engine::QueryTriggers::Ignore);
                ASSERT_TRUE(hit.has_value()) << scene << " " << car->GetObject().Name << " " << k;
                EXPECT_GT(hit->Collider->GetObject().Name.size(), 0u);
            }
        }
    }
}

} // namespace
