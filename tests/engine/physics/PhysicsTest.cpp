/*
 * Checks that the static Physics shortcuts answer from the active scene's world, by casting at a
 * single wall and then replacing the scene.
 */
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class PhysicsTest : public test::PhysicsFixture {};

TEST_F(PhysicsTest, TheShortcutsQueryTheActiveScenesWorld) {
    SceneObject& wall = CurrentScene().CreateObject("Wall");
    wall.GetTransform().SetPosition(Vector3(0.f, 0.f, 5.f));
    wall.AddComponent<BoxCollider>();
    EXPECT_EQ(&Physics::World(), &World());
    const auto hit = Physics::Raycast(Vector3(0.f), Vector3(0.f, 0.f, 1.f));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Collider, wall.GetComponent<Collider>());
    std::array<RaycastHit, 4> hits{};
    EXPECT_EQ(Physics::RaycastAll(Vector3(0.f), Vector3(0.f, 0.f, 1.f), 10.f, hits), 1);
    // The wall's near face is at z = 4.5, so a sphere of radius 0.25 touches it after 4.25 m.
    EXPECT_NEAR(Physics::SphereCast(Vector3(0.f), 0.25f, Vector3(0.f, 0.f, 1.f))->Distance, 4.25f, 0.02f);
    // Layer 2 is outside the default mask, so the same ray now passes through the wall.
    wall.SetLayer(2);
    EXPECT_FALSE(Physics::Raycast(Vector3(0.f), Vector3(0.f, 0.f, 1.f)).has_value());
    // A new scene has a new world.
    Runtime::Get().Reset();
    EXPECT_FALSE(Physics::Raycast(Vector3(0.f), Vector3(0.f, 0.f, 1.f)).has_value());
}

} // namespace
} // namespace engine
