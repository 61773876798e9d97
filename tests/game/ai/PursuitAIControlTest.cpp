#include "game/ai/PursuitAIControl.h"

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/ai/AiFixture.h"

namespace {

using engine::Vector3;

class PursuitAIControlTest : public gametest::AiFixture {
protected:
    void SetUp() override {
        AiFixture::SetUp();
        Strip("Pad", -200.f, 200.f, -200.f, 200.f, game::GroundType::Asphalt);
    }
    // A box body resting on the pad at `position`.
    engine::Rigidbody& Target(const Vector3& position) {
        engine::SceneObject& object = CurrentScene().CreateObject("Target");
        object.GetTransform().SetPosition(position);
        object.AddComponent<engine::BoxCollider>().SetSize(Vector3(2, 1.5f, 4));
        auto& body = object.AddComponent<engine::Rigidbody>();
        body.SetMass(1000.f);
        return body;
    }
    void Wall(const Vector3& position) {
        engine::SceneObject& object = CurrentScene().CreateObject("Wall");
        object.GetTransform().SetPosition(position);
        object.AddComponent<engine::BoxCollider>().SetSize(Vector3(30, 4, 1));
    }
    game::PursuitAIControl& Pursuer(engine::Rigidbody* target, float yaw = 0.f) {
        game::CarController& car = Place("prefabs/Car", Vector3(0, 0.05f, 0), yaw);
        auto& driver = AddDriver<game::PursuitAIControl>(car, &Config<game::PursuitAIConfigAsset>());
        driver.TargetRB = target;
        return driver;
    }
};

// Nearer than 30 m the target counts as seen through anything, at once; farther it takes a
// clear sight ray with the target ahead, cast every 5 s (the first at 5 s of game time).
TEST_F(PursuitAIControlTest, ThePursuerSeesItsTargetCloseThroughWallsAndFarOnlyAlongAClearRayAhead) {
    struct Case {
        const char* Label;
        Vector3 Target;
        bool Wall;
        float Yaw;
        float SeenAfter; // s; 0: never within 12 s
    };
    const Case cases[] = {
        {"25 m behind a wall", Vector3(0, 0.8f, 25), true, 0, 0.02f},
        {"25 m behind the car", Vector3(0, 0.8f, -25), false, 0, 0.02f},
        {"100 m, clear, ahead", Vector3(0, 0.8f, 100), false, 0, 5.f},
        {"100 m behind a wall", Vector3(0, 0.8f, 100), true, 0, 0},
        {"100 m, clear, behind the car", Vector3(0, 0.8f, 100), false, 180, 0},
        {"160 m, beyond sight", Vector3(0, 0.8f, 160), false, 0, 0},
    };
    for (const Case& c : cases) {
        engine::Runtime::Get().Reset();
        SetUp();
        if (c.Wall) Wall(Vector3(0, 2, 12));
        game::PursuitAIControl& driver = Pursuer(&Target(c.Target), c.Yaw);
        const float seen = RunUntil([&] { return driver.InPursuit; }, 12.f);
        if (c.SeenAfter == 0) {
            EXPECT_FALSE(driver.InPursuit) << c.Label;
            // Waiting, it holds the hand brake and stays where it is.
            EXPECT_TRUE(driver.HandBrake()) << c.Label;
            EXPECT_LT(glm::length(driver.GetTransform().Position() - Vector3(0, 0, 0)), 0.5f) << c.Label;
        } else {
            EXPECT_TRUE(driver.InPursuit) << c.Label;
            EXPECT_NEAR(seen, c.SeenAfter, 0.05f) << c.Label;
        }
    }
}

TEST_F(PursuitAIControlTest, AnUnseenTargetIsLookedForAgainEveryHitDellayTime) {
    Wall(Vector3(0, 2, 40));
    game::PursuitAIControl& driver = Pursuer(&Target(Vector3(0, 0.8f, 100)));
    Run(6.f); // the first look, at 5 s, is blocked
    EXPECT_FALSE(driver.InPursuit);
    CurrentScene().Destroy(*CurrentScene().Find("Wall"));
    Run(3.5f); // 9.5 s: no look yet
    EXPECT_FALSE(driver.InPursuit);
    Run(1.f); // the look at 10 s
    EXPECT_TRUE(driver.InPursuit);
}

TEST_F(PursuitAIControlTest, AStandingTargetIsAimedAtWhereItStandsAndOneBehindIsTurnedToSlowly) {
    engine::Rigidbody& target = Target(Vector3(-20, 0.8f, -10));
    game::PursuitAIControl& driver = Pursuer(&target);
    Frames(1);
    target.SetVelocity(Vector3(0.f));
    driver.InPursuit = true;
    driver.Car()->CurrentSpeed = 3.f;
    driver.ForwardMove();
    EXPECT_NEAR(glm::length(driver.TargetPoint - target.Position()), 0.f, 1e-4f);
    EXPECT_NEAR(glm::length(driver.TurnPredictionPoint - target.Position()), 0.f, 1e-4f);
    // Behind and to the left: MinSpeed (6) from 3 m/s is a pedal of 1, full left.
    EXPECT_NEAR(driver.Acceleration(), 1.f, 1e-4f);
    EXPECT_FLOAT_EQ(driver.Horizontal(), -1.f);
    EXPECT_FALSE(driver.HandBrake());
    driver.Car()->CurrentSpeed = 12.f;
    driver.ForwardMove();
    EXPECT_NEAR(driver.BrakeReverse(), 0.5f, 1e-4f);
}

TEST_F(PursuitAIControlTest, AMovingTargetIsAimedAtAheadOfItsPath) {
    engine::Rigidbody& target = Target(Vector3(0, 0.8f, 50));
    game::PursuitAIControl& driver = Pursuer(&target);
    Frames(1);
    target.SetVelocity(Vector3(10, 0, 0));
    driver.InPursuit = true;
    driver.Car()->CurrentSpeed = 20.f;
    driver.ForwardMove();
    // The defaults read as seconds: 5 + 0.5 s ahead, and 11 + 0.6 s for the turn prediction.
    EXPECT_NEAR(driver.TargetPoint.x, target.Position().x + 55.f, 1e-3f);
    EXPECT_NEAR(driver.TurnPredictionPoint.x, target.Position().x + 116.f, 1e-3f);
    EXPECT_GT(driver.Horizontal(), 0.f);
}

TEST_F(PursuitAIControlTest, WithoutATargetOneErrorAndTheCarStaysPut) {
    game::PursuitAIControl& driver = Pursuer(nullptr);
    Run(2.f);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"[PursuitAIControl] Car: no TargetRB to chase"});
    EXPECT_FALSE(driver.Enabled());
    EXPECT_FLOAT_EQ(driver.Acceleration(), 0.f);
    EXPECT_LT(driver.Car()->CurrentSpeed, 0.1f);
}

} // namespace
