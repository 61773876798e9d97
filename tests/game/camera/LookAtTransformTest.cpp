/*
 * Points a game::LookAtTransform at a target and compares the object's world forward and up
 * vectors after one frame. A table covers turned parents and both offsets. A second test destroys
 * the target before any frame has run and expects the rotation to stay as it was.
 */
#include "game/camera/LookAtTransform.h"

#include <gtest/gtest.h>

#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Vector3;
namespace math = engine::math;

class LookAtTransformTest : public testing_support::RuntimeFixture {};

TEST_F(LookAtTransformTest, TurnsTowardTheTargetInItsParentsSpaceThenByTheOffset) {
    struct Case {
        const char* Name;
        float ParentYaw;       // degrees
        Vector3 Target;        // world
        Vector3 PositionOffset;
        Vector3 RotationOffset;
        // Forward alone would miss a roll, so up is compared too.
        Vector3 Forward;       // expected world forward
        Vector3 Up;            // expected world up
    };
    const float half = 0.70710678f;
    // In "offset in a turned parent", the 90 degree yaw makes the target at world +X lie at (0, 0,
    // 10) in parent space. Adding (-10, 0, 0) gives (-10, 0, 10), which is (10, 0, 10) in the
    // world and normalises to (half, 0, half).
    const Case cases[] = {
        {"ahead", 0.f, {0, 0, 10}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"turned parent", 90.f, {0, 0, 10}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"to the side", 0.f, {-10, 0, 0}, {0, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
        // The offset is a direction in parent space, added to the target's.
        {"position offset", 0.f, {0, 0, 10}, {0, 10, 0}, {0, 0, 0}, {0, half, half}, {0, half, -half}},
        {"offset in a turned parent", 90.f, {10, 0, 0}, {-10, 0, 0}, {0, 0, 0}, {half, 0, half}, {0, 1, 0}},
        // The rotation offset comes after the look, in the object's own frame.
        {"rotation offset", 0.f, {0, 0, 10}, {0, 0, 0}, {0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
        {"roll offset", 90.f, {0, 0, 10}, {0, 0, 0}, {0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
    };
    // One target serves all cases, while each case builds its own parent and head.
    engine::Transform& target = CurrentScene().CreateObject("Target").GetTransform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        engine::SceneObject& parent = CurrentScene().CreateObject("Parent");
        parent.GetTransform().SetPositionAndRotation({0, 0, 0}, math::Euler({0, c.ParentYaw, 0}));
        engine::SceneObject& head = CurrentScene().CreateObject("Head", &parent.GetTransform());
        auto& look = head.AddComponent<game::LookAtTransform>();
        look.TargetTransform = &target;
        look.LocalPositionOffset = c.PositionOffset;
        look.RotationOffset = c.RotationOffset;
        target.SetPosition(c.Target);
        // A single frame must give the full turn, so smoothing would fail here.
        Frames(1);
        EXPECT_LT(glm::distance(head.GetTransform().Forward(), c.Forward), 1e-4f);
        EXPECT_LT(glm::distance(head.GetTransform().Up(), c.Up), 1e-4f);
        CurrentScene().Destroy(parent);
        Frames(1);
    }
}

TEST_F(LookAtTransformTest, WithoutATargetTheObjectKeepsItsRotation) {
    engine::SceneObject& head = CurrentScene().CreateObject("Head");
    head.GetTransform().SetRotation(math::Euler({0, 30, 0}));
    auto& look = head.AddComponent<game::LookAtTransform>();
    engine::SceneObject& target = CurrentScene().CreateObject("Target");
    look.TargetTransform = &target.GetTransform();
    CurrentScene().Destroy(target);
    Frames(2);
    EXPECT_NEAR(math::Angle(head.GetTransform().Rotation(), math::Euler({0, 30, 0})), 0.f, 1e-3f);
}

} // namespace
