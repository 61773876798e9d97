#include "game/game/AttachTo.h"

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/game/LevelFixture.h"

namespace {

using engine::Vector3;

class AttachToTest : public leveltest::LevelFixture {};

// At load the part goes under its target with its file pose as the pose relative to it, so
// it rides along, and a trigger on it becomes part of the target's body.
TEST_F(AttachToTest, APartRidesOnItsTargetAtItsFilePose) {
    LoadObjects(R"({"name": "Cart", "position": [10, 1, 0], "rotation": [0, 90, 0], "components": [
                     {"type": "Rigidbody", "IsKinematic": true}, {"type": "BoxCollider"}]},
                   {"name": "Sensor", "position": [0, 0, 2], "components": [
                     {"type": "AttachTo", "Target": "#Cart"}, {"type": "BoxCollider", "IsTrigger": true}]},
                   {"name": "Loose", "position": [3, 0, 0], "components": [{"type": "AttachTo"}]})");
    ASSERT_EQ(Logged.Errors(), 0);
    engine::SceneObject& cart = Object("Cart");
    engine::SceneObject& sensor = Object("Cart/Sensor");
    EXPECT_EQ(sensor.GetTransform().Parent(), &cart.GetTransform());
    EXPECT_NEAR(glm::length(sensor.GetTransform().Position() - Vector3(12, 1, 0)), 0.f, 1e-4f); // 2 m ahead of the turned cart
    cart.GetTransform().SetPosition(Vector3(10, 1, 5));
    Frames(2, Step);
    EXPECT_NEAR(glm::length(sensor.GetTransform().Position() - Vector3(12, 1, 5)), 0.f, 1e-4f);
    EXPECT_EQ(sensor.GetComponent<engine::BoxCollider>()->AttachedRigidbody(), cart.GetComponent<engine::Rigidbody>());
    EXPECT_EQ(Object("Loose").GetTransform().Parent(), nullptr) << "without a target it stays where it is";
}

} // namespace
