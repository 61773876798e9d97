/*
 * Checks a damageable part that can be pushed about in its parent's local axes. Adding the
 * component records where the part stands. MoveObject then shifts it from there, and RestoreObject
 * brings it back to the record whether or not its health has dropped.
 */
#include "game/damage/MoveableDO.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace game {
namespace {

using engine::Vector3;

class MoveableDOTest : public testing_support::RuntimeFixture {
protected:
    // A part created at local position `at` under a turned, moved parent.
    MoveableDO& MakePart(const Vector3& at) {
        engine::SceneObject& body = CurrentScene().CreateObject("Body");
        body.GetTransform().SetLocalPosition({3, 0, -2});
        // Under this turned and moved parent, a shift along the world's axes would end at another
        // local position, so the two cannot be mistaken for each other.
        body.GetTransform().SetLocalRotation(engine::math::Euler({0, 45, 0}));
        engine::SceneObject& object = CurrentScene().CreateObject("Bumper", &body.GetTransform());
        object.GetTransform().SetLocalPosition(at);
        return object.AddComponent<MoveableDO>();
    }
};

TEST_F(MoveableDOTest, CreationRunsTheBaseStepAndRecordsTheLocalPosition) {
    engine::Mesh mesh;
    mesh.Vertices = {{-1, 0, 0}, {1, 0, 2}};
    engine::SceneObject& object = CurrentScene().CreateObject("Bumper");
    object.GetTransform().SetLocalPosition({0.5f, 1, 2});
    object.AddComponent<engine::MeshFilter>().SharedMesh = &mesh;
    MoveableDO& part = object.AddComponent<MoveableDO>();
    EXPECT_EQ(part.InitialPos, Vector3(0.5f, 1, 2));
    EXPECT_TRUE(part.IsInited);
    EXPECT_EQ(part.InitHealth, 100);
    // The middle of the mesh's bounds, x from -1 to 1 and z from 0 to 2, in the part's own space:
    // its position in the scene is not added.
    EXPECT_EQ(part.LocalCenterPoint, Vector3(0, 0, 1));
    EXPECT_TRUE(std::isinf(part.MaxDamage));
}

TEST_F(MoveableDOTest, MovesInLocalAxesAndRestoreReturnsToTheCreationPosition) {
    MoveableDO& part = MakePart({1, 2, 3});
    part.MoveObject({0, 0, -0.1f});
    part.MoveObject({0.05f, 0, 0});
    part.MoveObject({0, -0.2f, 0});
    // The shifts add up whatever their order: 1 + 0.05, 2 - 0.2 and 3 - 0.1.
    EXPECT_LT(glm::length(part.GetTransform().LocalPosition() - Vector3(1.05f, 1.8f, 2.9f)), 1e-6f);
    part.SetDamage(40);

    int restoredBy = 0;
    part.OnChangeHealthAction.Subscribe([&](float change) { restoredBy += static_cast<int>(change); });
    part.RestoreObject();
    EXPECT_EQ(part.GetTransform().LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(part.Health, 100);
    EXPECT_EQ(restoredBy, 40);
}

TEST_F(MoveableDOTest, RestoreResetsThePositionEvenWithoutDamage) {
    MoveableDO& part = MakePart({0, 0, 0});
    part.MoveObject({0.3f, 0, 0});
    part.RestoreObject();
    EXPECT_EQ(part.GetTransform().LocalPosition(), Vector3(0));
}

} // namespace
} // namespace game
