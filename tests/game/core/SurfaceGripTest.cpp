// Grip by surface, measured: the content car braking at full pedal (with ABS) on strips of
// snow, ice and gravel. The snow level's ice must hold the car least.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "game/core/GroundDetection.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;

class SurfaceGripTest : public gametest::DrivingFixture {
protected:
    // Speeds up on asphalt, drives onto a long strip of `surface` from z = 150 and brakes
    // fully there; returns the mean deceleration in g.
    float BrakingOn(game::GroundType surface) {
        Strip("Runway", -20.f, 20.f, -50.f, 150.f, game::GroundType::Asphalt);
        Strip("Test strip", -20.f, 20.f, 150.f, 800.f, surface);
        game::CarController& car = SpawnCar({Throttle(0, 1)});
        RunUntil([&] { return car.GetTransform().Position().z > 155.f; }, 30.f);
        EXPECT_GT(KmH(car), 50.f);
        EXPECT_GT(car.GetTransform().Position().z, 155.f);
        EXPECT_EQ(car.Wheels[0]->CurrentGroundConfig()->GroundType, surface);
        Driver().Entries = {Brake(0, 1)};
        Driver().OnStart();
        const float speed = car.CurrentSpeed;
        const Vector3 start = car.GetTransform().Position();
        RunUntil([&] { return car.CurrentSpeed < 0.3f; }, 40.f);
        const float distance = glm::length(car.GetTransform().Position() - start);
        return speed * speed / (2.f * distance * 9.81f);
    }
};

TEST_F(SurfaceGripTest, IceHoldsLessThanSnowAndSnowLessThanGravel) {
    std::map<game::GroundType, float> braking;
    const std::pair<game::GroundType, const char*> surfaces[] = {
        {game::GroundType::Gravel, "gravel"}, {game::GroundType::Snow, "snow"}, {game::GroundType::Ice, "ice"}};
    for (const auto& [surface, name] : surfaces) {
        engine::Runtime::Get().Reset();
        engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/GroundDetection"));
        braking[surface] = BrakingOn(surface);
        const float grip = game::GroundDetection::GetGroundConfig(surface).WheelStiffness;
        std::printf("braking on %-6s (grip %.2f): %.2f g\n", name, grip, braking[surface]);
        // A tyre that peaks near 1 x grip, held at its peak by ABS: within a third of that.
        EXPECT_NEAR(braking[surface], grip, grip / 3.f);
    }
    EXPECT_LT(braking[game::GroundType::Ice], braking[game::GroundType::Snow]);
    EXPECT_LT(braking[game::GroundType::Snow], braking[game::GroundType::Gravel]);
}

} // namespace
