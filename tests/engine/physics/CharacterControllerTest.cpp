/*
 * Drives a CharacterController over small scenes of ground, walls, steps and ramps, and checks
 * where its feet end up. Walker places the controller and Walk plays the part of a movement
 * script: each frame it reads IsGrounded, builds a displacement, calls Move and then runs the
 * frame. The last two tests leave Move out and look at the capsule as the rest of the world meets
 * it, through rays and a moving body.
 */
#include "engine/physics/CharacterController.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class CharacterControllerTest : public test::PhysicsFixture {
protected:
    // A walker standing on the ground at (x, 0, z): capsule 2 m tall, centre 1 m up.
    CharacterController& Walker(const Vector3& feet = Vector3(0.f)) {
        SceneObject& walker = CurrentScene().CreateObject("Walker");
        // Starts 2 cm above the wanted height, so the capsule does not begin in contact with the
        // ground.
        walker.GetTransform().SetPosition(feet + Vector3(0.f, 0.02f, 0.f));
        CharacterController& controller = walker.AddComponent<CharacterController>();
        controller.SetCenter(Vector3(0.f, 1.f, 0.f));
        return controller;
    }
    // Walks with `velocity` (m/s) and gravity for `frames` frames, as a walker script would.
    void Walk(CharacterController& controller, const Vector3& velocity, int frames) {
        float fall = 0;
        for (int i = 0; i < frames; ++i) {
            // IsGrounded still tells the outcome of the previous Move. On the ground a constant -1
            // m/s keeps pressing the walker down, so contact is found again each frame; in the air
            // the fall speed grows by 9.81 * 0.02 per frame.
            fall = controller.IsGrounded() ? -1.f : fall - 9.81f * 0.02f;
            // Move takes a displacement, not a velocity, hence the factor of 0.02 s per frame: 50
            // frames at 2 m/s make 2 m.
            controller.Move((velocity + Vector3(0.f, fall, 0.f)) * 0.02f);
            Frames(1);
        }
    }
    Vector3 Feet(const CharacterController& controller) { return controller.GetTransform().Position(); }
};

TEST_F(CharacterControllerTest, WalksOnFlatGroundAndStaysGrounded) {
    Ground();
    CharacterController& walker = Walker();
    Walk(walker, Vector3(0.f, 0.f, 2.f), 50);
    EXPECT_TRUE(walker.IsGrounded());
    EXPECT_NEAR(Feet(walker).z, 2.f, 0.05f);
    EXPECT_NEAR(Feet(walker).y, 0.f, 0.03f);
}

TEST_F(CharacterControllerTest, SlidesAlongAWallInsteadOfStopping) {
    Ground();
    SceneObject& wall = CurrentScene().CreateObject("Wall");
    wall.GetTransform().SetPosition(Vector3(0.f, 1.f, 2.f));
    wall.AddComponent<BoxCollider>().SetSize(Vector3(20.f, 2.f, 1.f));
    CharacterController& walker = Walker();
    // Over 2 s the walker would reach z = 4 with nothing in the way, while x should still advance
    // by 1 m/s * 2 s = 2 m.
    Walk(walker, Vector3(1.f, 0.f, 2.f), 100);
    // Stopped by the wall's face at z = 1.5, minus the radius; still moving along x.
    EXPECT_NEAR(Feet(walker).z, 1.f, 0.03f);
    EXPECT_NEAR(Feet(walker).x, 2.f, 0.2f);
    EXPECT_NE(walker.LastCollisionFlags() & CharacterController::Sides, 0u);
}

TEST_F(CharacterControllerTest, ClimbsStepsUpToStepOffset) {
    struct Case {
        float Step;
        bool Climbed;
    };
    for (const Case& c : std::vector<Case>{{0.2f, true}, {0.5f, false}}) {
        // Each case needs an empty world, or the step and walker of the case before would stand in
        // the way.
        Runtime::Get().Reset();
        Ground();
        SceneObject& step = CurrentScene().CreateObject("Step");
        // Raised by half its height, the step stands on the ground with its top at c.Step. Its
        // front face is at z = 3 - 1 = 2, so a blocked walker stops one radius short, at 1.5.
        step.GetTransform().SetPosition(Vector3(0.f, c.Step * 0.5f, 3.f));
        step.AddComponent<BoxCollider>().SetSize(Vector3(4.f, c.Step, 2.f));
        CharacterController& walker = Walker();
        walker.SetStepOffset(0.3f);
        Walk(walker, Vector3(0.f, 0.f, 2.f), 100);
        if (c.Climbed) {
            EXPECT_NEAR(Feet(walker).y, c.Step, 0.03f) << c.Step;
            EXPECT_GT(Feet(walker).z, 2.5f) << c.Step;
        } else {
            EXPECT_NEAR(Feet(walker).z, 1.5f, 0.03f) << c.Step;
        }
        EXPECT_TRUE(walker.IsGrounded());
    }
}

TEST_F(CharacterControllerTest, WalksUpGentleSlopesButNotSteepOnes) {
    for (float angle : {20.f, 60.f}) {
        Runtime::Get().Reset();
        Ground();
        SceneObject& ramp = CurrentScene().CreateObject("Ramp");
        ramp.GetTransform().SetPosition(Vector3(0.f, 0.f, 2.f));
        // The negative angle about x lifts the +z end, so the walker goes uphill.
        ramp.GetTransform().SetRotation(math::AngleAxis(-angle, Vector3(1.f, 0.f, 0.f)));
        ramp.AddComponent<BoxCollider>().SetSize(Vector3(4.f, 0.1f, 20.f));
        CharacterController& walker = Walker();
        // Without a step offset, any height gained comes from walking the slope and not from
        // stepping onto it.
        walker.SetStepOffset(0.f);
        Walk(walker, Vector3(0.f, 0.f, 2.f), 150);
        if (angle < walker.SlopeLimit()) {
            EXPECT_GT(Feet(walker).y, 1.f) << angle;
        } else {
            EXPECT_LT(Feet(walker).y, 0.5f) << angle;
        }
    }
}

TEST_F(CharacterControllerTest, FallsOffALedgeAndIsNotGroundedInTheAir) {
    // The ground ends at z = 2, and 60 frames at 3 m/s would carry the walker to 3.6, leaving time
    // to fall.
    Ground(0.f, Vector3(4.f, 1.f, 4.f));
    CharacterController& walker = Walker();
    Walk(walker, Vector3(0.f, 0.f, 3.f), 60);
    EXPECT_FALSE(walker.IsGrounded());
    EXPECT_LT(Feet(walker).y, -1.f);
}

TEST_F(CharacterControllerTest, RaysStartingInsideTheCapsuleDoNotSeeItButOthersDo) {
    CharacterController& walker = Walker(Vector3(0.f, 10.f, 0.f));
    // The capsule's centre is at y 11.02, so this ray starts inside it. No ground exists here that
    // could be hit instead.
    const auto inside = World().Raycast(Vector3(0.f, 11.f, 0.f), Vector3(0.f, 0.f, 1.f), 10.f);
    EXPECT_FALSE(inside.has_value());
    const auto outside = World().Raycast(Vector3(0.f, 11.f, -5.f), Vector3(0.f, 0.f, 1.f), 10.f);
    ASSERT_TRUE(outside.has_value());
    EXPECT_EQ(outside->Collider, &walker);
    EXPECT_NEAR(outside->Distance, 4.5f, 5e-3f);
}

TEST_F(CharacterControllerTest, BodiesBumpIntoTheCapsule) {
    World().SetGravity(Vector3(0.f));
    CharacterController& walker = Walker();
    SceneObject& ball = Ball("Ball", Vector3(0.f, 1.f, -3.f));
    ball.GetComponent<Rigidbody>()->SetVelocity(Vector3(0.f, 0.f, 4.f));
    Record(walker.GetObject(), "Walker");
    // Unhindered, the ball would travel 4 m/s * 1.2 s = 4.8 m and end near z = 1.8, beyond the
    // walker. The walker itself must not be pushed.
    Frames(60);
    EXPECT_LT(ball.GetTransform().Position().z, -0.9f);
    EXPECT_EQ(Count("Walker.Enter"), 1);
    EXPECT_NEAR(Feet(walker).z, 0.f, 1e-6f);
}

} // namespace
} // namespace engine
