/*
 * Checks that damageable parts can be built from JSON content once their types are registered. A
 * mesh and a scene are written as temporary content, the scene is loaded, and the parts are then
 * read back for their designer values, defaults and the values they work out for themselves at
 * creation.
 */
#include "game/damage/DamageTypes.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/data/SceneSerializer.h"
#include "engine/render/RenderTypes.h"
#include "game/damage/MoveableDO.h"
#include "tests/fixtures/RuntimeFixture.h"
#include "tests/game/core/TempContent.h"

namespace game {
namespace {

class DamageTypesTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::RegisterRenderTypes();
        RegisterDamageTypes();
        RegisterDamageTypes(); // harmless twice
    }

    gametest::TempContent Content;
};

TEST_F(DamageTypesTest, PartsLoadFromContentWithTheirMeshCentre) {
    Content.Write("meshes/Hood", R"({"type": "Mesh", "Vertices": [[0, 0, 0], [4, 0, 0], [4, 2, 0], [0, 2, 2]],
                                     "Triangles": [0, 1, 2, 0, 2, 3]})");
    Content.Write("scenes/Garage", R"({"type": "Scene", "objects": [
        {"name": "Hood", "position": [0, 1, 2], "components": [
            {"type": "MeshFilter", "SharedMesh": "meshes/Hood"},
            {"type": "MoveableDO", "Health": 40, "MaxDamage": 15}]},
        {"name": "Engine", "components": [{"type": "DamageableObject"}]},
        {"name": "Glass", "components": [{"type": "DamageableObject", "MaxDamage": "inf", "Health": 5}]}]})");
    ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), "scenes/Garage"));
    EXPECT_EQ(Logged.Errors(), 0);

    auto* hood = CurrentScene().Find("Hood")->GetComponent<MoveableDO>();
    ASSERT_NE(hood, nullptr);
    EXPECT_EQ(hood->InitHealth, 40);
    EXPECT_EQ(hood->MaxDamage, 15);
    // The mean of the four vertices: x is (0+4+4+0)/4 = 2, y is (0+0+2+2)/4 = 1 and z is 2/4 =
    // 0.5.
    EXPECT_EQ(hood->LocalCenterPoint, engine::Vector3(2, 1, 0.5f));
    EXPECT_EQ(hood->InitialPos, engine::Vector3(0, 1, 2));

    auto* enginePart = CurrentScene().Find("Engine")->GetComponent<DamageableObject>();
    ASSERT_NE(enginePart, nullptr);
    // The scene gives this part no values, so the defaults show: 100 health and no cap on a single
    // hit.
    EXPECT_EQ(enginePart->InitHealth, 100);
    EXPECT_TRUE(std::isinf(enginePart->MaxDamage));

    auto* glass = CurrentScene().Find("Glass")->GetComponent<DamageableObject>();
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->InitHealth, 5);
    // JSON has no number for infinity, so content writes it as the string "inf".
    EXPECT_TRUE(std::isinf(glass->MaxDamage));
}

} // namespace
} // namespace game
