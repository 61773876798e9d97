/*
 * Checks the terrain collider as a surface and as a painted grid. Rays, SampleHeight and a falling
 * box must agree on the height between samples, and world points must map to the right paint cell.
 * Most tests start from the same small ridge, whose samples lie 10 m apart. Data of the wrong size
 * must leave the terrain as it was.
 */
#include "engine/physics/TerrainCollider.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class TerrainColliderTest : public test::PhysicsFixture {
protected:
    // A 3 x 3 field over 20 x 20 m with its corner at (10, 2, 10): a ridge along z in the middle.
    TerrainCollider& Hills() {
        SceneObject& land = CurrentScene().CreateObject("Land");
        land.GetTransform().SetPosition(Vector3(10.f, 2.f, 10.f));
        TerrainCollider& terrain = land.AddComponent<TerrainCollider>();
        // The samples run along x first, then z, so each group of three is one row at constant z.
        // They are metres above the object: the ridge's 4 plus the object's 2 gives 6 in the
        // world.
        terrain.SetHeights(3, Vector3(20.f, 10.f, 20.f), {0.f, 4.f, 0.f, 0.f, 4.f, 0.f, 0.f, 4.f, 2.f});
        return terrain;
    }
};

TEST_F(TerrainColliderTest, RaysMeetTheHeightfieldWhereTheSamplesSayAndSampleHeightAgrees) {
    TerrainCollider& terrain = Hills();
    struct Case {
        float X, Z;   // world
        float Height; // world
    };
    // The rows between samples depend on how each cell is split. At (25, 25) the split joins the
    // samples 4 and 0, giving 2 + 2 = 4; the other diagonal would join 4 and 2 and give 5. At (22,
    // 22) the near triangle drops a fifth of the way from 4 to 0, so 3.2 + 2 = 5.2.
    const std::vector<Case> cases = {
        {10.f, 10.f, 2.f},  // the corner sample
        {20.f, 10.f, 6.f},  // the ridge
        {15.f, 10.f, 4.f},  // halfway up
        {29.9f, 29.9f, 4.f},   // by the far corner sample (2 m): its triangle is tilted both ways
        {20.f, 25.f, 6.f},
        {25.f, 25.f, 4.f},     // on the cell's diagonal, between ridge (6) and valley (2)
        {22.f, 22.f, 5.2f},    // the near triangle, sloping down from the ridge
    };
    for (const Case& c : cases) {
        const auto hit = World().Raycast(Vector3(c.X, 50.f, c.Z), Vector3(0.f, -1.f, 0.f), 100.f);
        ASSERT_TRUE(hit.has_value()) << c.X << "," << c.Z;
        EXPECT_NEAR(hit->Point.y, c.Height, 1e-3f) << c.X << "," << c.Z;
        EXPECT_NEAR(terrain.SampleHeight(Vector3(c.X, 0.f, c.Z)), c.Height, 1e-4f) << c.X << "," << c.Z;
    }
    // The field begins at x = 10, so a ray at x = 5 has nothing to hit.
    EXPECT_FALSE(World().Raycast(Vector3(5.f, 50.f, 15.f), Vector3(0.f, -1.f, 0.f), 100.f).has_value());
}

TEST_F(TerrainColliderTest, ABoxLandsOnTheField) {
    SceneObject& land = CurrentScene().CreateObject("Land");
    land.GetTransform().SetPosition(Vector3(-10.f, 1.f, -10.f));
    land.AddComponent<TerrainCollider>().SetHeights(2, Vector3(20.f, 1.f, 20.f), {2.f, 2.f, 2.f, 2.f});
    SceneObject& box = Box("Box", Vector3(0.f, 6.f, 0.f));
    Frames(120);
    // The surface is at 1 + 2 = 3 m and the box adds its half height of 0.5. The samples exceed
    // the size's y of 1 and still count in full.
    EXPECT_NEAR(box.GetTransform().Position().y, 3.5f, 0.02f);
    EXPECT_NEAR(box.GetComponent<Rigidbody>()->Velocity().y, 0.f, 0.05f);
}

TEST_F(TerrainColliderTest, PaintedLayersAreReadByCell) {
    TerrainCollider& terrain = Hills();
    // 2 x 2 cells of 3 layers: (0,0) asphalt, (1,0) grass, (0,1) sand, (1,1) a grass/sand tie.
    terrain.SetWeights(2, 3, {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.2f, 0.8f, 0.f, 0.5f, 0.5f});
    EXPECT_EQ(terrain.LayerCount(), 3);
    EXPECT_EQ(terrain.AlphamapResolution(), 2);
    EXPECT_EQ(terrain.CellSize(), Vector2(10.f, 10.f));
    struct Case {
        Vector3 Point;
        int X, Z;
        bool Inside;
        int Dominant;
    };
    // A cell is the offset from the corner divided by 10 m: x = 25 gives 15 / 10, cell 1. The last
    // point lies beyond two sides and is clamped on each axis separately, with Inside telling the
    // caller so. In the tied cell the lower layer index, 1, wins.
    const std::vector<Case> cases = {
        {Vector3(11.f, 0.f, 11.f), 0, 0, true, 0},
        {Vector3(25.f, 0.f, 11.f), 1, 0, true, 1},
        {Vector3(11.f, 0.f, 29.f), 0, 1, true, 2},
        {Vector3(29.f, 0.f, 29.f), 1, 1, true, 1},
        {Vector3(-5.f, 0.f, 50.f), 0, 1, false, 2}, // outside: clamped to the nearest cell
    };
    for (const Case& c : cases) {
        const TerrainCollider::Cell cell = terrain.WorldToCell(c.Point);
        EXPECT_EQ(cell.X, c.X);
        EXPECT_EQ(cell.Z, c.Z);
        EXPECT_EQ(cell.Inside, c.Inside);
        EXPECT_EQ(terrain.DominantLayer(cell.X, cell.Z), c.Dominant);
    }
    ASSERT_EQ(terrain.Weights(0, 1).size(), 3u);
    EXPECT_FLOAT_EQ(terrain.Weights(0, 1)[2], 0.8f);
}

TEST_F(TerrainColliderTest, DataOfTheWrongSizeIsRefusedWithAnErrorLine) {
    TerrainCollider& terrain = Hills();
    terrain.SetHeights(3, Vector3(20.f), {1.f, 2.f});
    // The nine old heights survive the refused call. The weights also fail, as 2 x 2 cells of 2
    // layers need 8 values; no layers were painted before, so the count stays 0 and the queries
    // below must cope with an unpainted terrain.
    EXPECT_EQ(terrain.Heights().size(), 9u);
    terrain.SetWeights(2, 2, {1.f});
    EXPECT_EQ(terrain.LayerCount(), 0);
    EXPECT_EQ(Logged.Errors(), 2);
    EXPECT_EQ(Logged.Count(LogLevel::Error,
                           "TerrainCollider 'Land': 2 heights do not fill a 3 x 3 grid; the heights are unchanged"),
              1);
    EXPECT_TRUE(terrain.Weights(0, 0).empty());
    EXPECT_EQ(terrain.DominantLayer(0, 0), 0);
}

} // namespace
} // namespace engine
