#include "game/game/RoadBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sstream>

#include "engine/core/Runtime.h"
#include "engine/data/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/ObjectGroundEntity.h"
#include "game/game/GameTypes.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Vector3;

class RoadBuilderTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        game::RegisterGameTypes();
    }
    // A looped circle path of `radius` at height `height` (a waypoint every 10 degrees) with a
    // road builder of the defaults.
    game::RoadBuilder& Circle(float radius, float height, int waypoints = 36, const std::string& extra = "") {
        std::ostringstream json;
        json << R"({"name": "Track", "children": [)";
        for (int i = 0; i < waypoints; ++i) {
            const float a = engine::math::Deg2Rad * 360.f * static_cast<float>(i) / static_cast<float>(waypoints);
            json << (i ? ", " : "") << R"({"name": "P)" << i << R"(", "position": [)" << radius * std::cos(a) << ", "
                 << height << ", " << -radius * std::sin(a) << "]}";
        }
        json << R"(], "components": [{"type": "AIPath", "Waypoints": [)";
        for (int i = 0; i < waypoints; ++i) json << (i ? ", " : "") << R"({"Point": "#Track/P)" << i << R"(", "SpeedLimit": 20})";
        json << R"(]}, {"type": "RoadBuilder")" << extra << "}]}";
        LoadObjects(json.str());
        Frames(1);
        return *CurrentScene().Find("Track")->GetComponent<game::RoadBuilder>();
    }
    std::optional<engine::RaycastHit> Ray(const Vector3& origin, const Vector3& direction) {
        return engine::PhysicsWorld::Of(CurrentScene())
            .Raycast(origin, direction, 100.f, engine::LayerMask::Default(), engine::QueryTriggers::Ignore);
    }
};

// Across the whole width, road and shoulders, a wheel's ray lands on asphalt tiles; the
// barriers' inner faces stand BarrierOffset beyond the road's edges all the way round.
TEST_F(RoadBuilderTest, ARoadOfTilesFollowsThePathWithBarriersAlongBothEdges) {
    game::RoadBuilder& road = Circle(60.f, 0.f);
    const float length = 2.f * engine::math::Pi * 60.f; // about: the polyline is a little shorter
    EXPECT_NEAR(road.RoadTileCount(), std::lround(length / road.TileLength), 1);
    EXPECT_GT(road.BarrierTileCount(), 2 * road.RoadTileCount()); // shorter chords in the bend
    const float edge = road.RoadWidth * 0.5f + road.BarrierOffset;
    for (int k = 0; k < 72; ++k) {
        const float a = engine::math::Deg2Rad * 5.f * static_cast<float>(k) + 0.01f;
        const Vector3 outward(std::cos(a), 0.f, -std::sin(a));
        for (float across : {-edge + 0.2f, -3.f, 0.f, 4.f, edge - 0.2f}) {
            const auto down = Ray(outward * (60.f + across) + Vector3(0, 3, 0), Vector3(0, -1, 0));
            ASSERT_TRUE(down.has_value()) << k << " " << across;
            EXPECT_NEAR(down->Point.y, 0.f, 0.05f);
            const auto* surface = down->Collider->GetObject().GetComponent<game::ObjectGroundEntity>();
            ASSERT_NE(surface, nullptr);
            EXPECT_EQ(surface->GroundType, game::GroundType::Asphalt);
        }
        // Outward and inward from the centre line at bumper height: the barriers. The circle
        // through 36 waypoints runs a little inside the true circle between them.
        for (float side : {1.f, -1.f}) {
            const auto hit = Ray(outward * 60.f + Vector3(0, 0.5f, 0), outward * side);
            ASSERT_TRUE(hit.has_value()) << k;
            EXPECT_EQ(hit->Collider->GetObject().Name.rfind("Barrier", 0), 0u);
            EXPECT_NEAR(hit->Distance, edge, 0.35f) << k << " " << side;
        }
    }
}

// Kerbs along both edges and posts on both shoulders are batched into one roadside mesh per
// road tile, one sub-mesh per material, with no colliders; without their materials (or sizes)
// there is none.
TEST_F(RoadBuilderTest, KerbsAndPostsAreBatchedIntoOneMeshPerTile) {
    const std::vector<std::filesystem::path> previous = engine::Resources::ContentFolders();
    engine::Resources::SetContentFolders({std::filesystem::path(WHEELHOUSE_SOURCE_DIR) / "content"});
    const std::string materials = R"(, "KerbMaterial": "materials/KerbRed",
        "KerbAltMaterial": "materials/KerbWhite", "PostMaterial": "materials/RoadsidePost")";
    struct Case {
        std::string Fields;
        bool Kerbs, Posts;
    };
    const Case cases[] = {
        {materials + R"(, "KerbWidth": 0.9, "KerbLength": 3, "PostSpacing": 25)", true, true},
        {materials + R"(, "KerbWidth": 0.9, "KerbLength": 3)", true, false},
        {materials + R"(, "PostSpacing": 25)", false, true},
        {R"(, "KerbWidth": 0.9, "PostSpacing": 25)", false, false}, // no materials
    };
    for (const Case& c : cases) {
        engine::Runtime::Get().Reset();
        game::RegisterGameTypes();
        game::RoadBuilder& road = Circle(60.f, 0.f, 36, c.Fields);
        const float length = 2.f * engine::math::Pi * 60.f;
        // Both sides: one block per KerbLength, one post per PostSpacing (the polyline is a
        // little shorter than the circle).
        if (c.Kerbs) {
            EXPECT_NEAR(road.KerbCount(), 2.f * length / 3.f, 6.f) << c.Fields;
        } else {
            EXPECT_EQ(road.KerbCount(), 0) << c.Fields;
        }
        if (c.Posts) {
            EXPECT_NEAR(road.PostCount(), 2.f * length / 25.f, 4.f) << c.Fields;
        } else {
            EXPECT_EQ(road.PostCount(), 0) << c.Fields;
        }
        int roadside = 0;
        for (int i = 0; i < road.RoadTileCount(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Track/Roadside %03d", i);
            engine::SceneObject* object = CurrentScene().Find(name);
            if (object == nullptr) continue;
            ++roadside;
            const engine::Mesh* mesh = object->GetComponent<engine::MeshFilter>()->SharedMesh.Get();
            ASSERT_NE(mesh, nullptr);
            const auto* renderer = object->GetComponent<engine::MeshRenderer>();
            EXPECT_EQ(static_cast<int>(renderer->SharedMaterials.size()), mesh->SubMeshCount());
            // Both kerb colours on every tile; a post only on tiles a post position falls on.
            EXPECT_GE(mesh->SubMeshCount(), c.Kerbs ? 2 : 1) << name;
            EXPECT_LE(mesh->SubMeshCount(), (c.Kerbs ? 2 : 0) + (c.Posts ? 1 : 0)) << name;
            EXPECT_EQ(object->GetComponent<engine::Collider>(), nullptr) << name;
            // Everything stands on the road's level, at most a post's height up.
            for (const Vector3& v : mesh->Vertices) {
                const Vector3 world = object->GetTransform().Position() + v;
                EXPECT_GE(world.y, -0.01f);
                EXPECT_LE(world.y, 1.01f);
                const float fromCentre = glm::length(Vector3(world.x, 0, world.z));
                EXPECT_GT(fromCentre, 60.f - road.RoadWidth * 0.5f - road.BarrierOffset - 0.5f);
                EXPECT_LT(fromCentre, 60.f + road.RoadWidth * 0.5f + road.BarrierOffset + 0.5f);
                // Nothing on the driving lanes: kerbs start at the road's edges.
                EXPECT_GT(std::abs(fromCentre - 60.f), road.RoadWidth * 0.5f - 0.35f);
            }
        }
        if (c.Kerbs) {
            EXPECT_EQ(roadside, road.RoadTileCount()) << c.Fields;
        } else if (c.Posts) {
            EXPECT_GE(roadside, road.RoadTileCount() / 2) << c.Fields;
            EXPECT_LE(roadside, road.RoadTileCount()) << c.Fields;
        } else {
            EXPECT_EQ(roadside, 0) << c.Fields;
        }
    }
    engine::Runtime::Get().Reset();
    engine::Resources::SetContentFolders(previous);
}

// Trees stand in a row beyond each barrier, batched with the kerbs and posts, and keep clear
// of every stretch of the road: round a wide circle both rows stand, round a tight one the
// inner row would stand across the road and is left out.
TEST_F(RoadBuilderTest, TreesStandBeyondTheBarriersAndNeverOnTheRoad) {
    const std::vector<std::filesystem::path> previous = engine::Resources::ContentFolders();
    engine::Resources::SetContentFolders({std::filesystem::path(WHEELHOUSE_SOURCE_DIR) / "content"});
    const std::string trees = R"(, "TreeSpacing": 20, "TreeOffset": 8, "TreeMaterial": "materials/TreeBark",
        "TreeCrownMaterial": "materials/TreeLeaves")";
    struct Case {
        float Radius;
        int Rows;
    };
    for (const Case c : {Case{60.f, 2}, Case{15.f, 1}}) {
        engine::Runtime::Get().Reset();
        game::RegisterGameTypes();
        game::RoadBuilder& road = Circle(c.Radius, 0.f, 36, trees);
        const float length = 2.f * engine::math::Pi * c.Radius;
        EXPECT_NEAR(road.TreeCount(), c.Rows * length / 20.f, 3.f) << c.Radius;
        const float beyond = road.RoadWidth * 0.5f + road.BarrierOffset + road.BarrierThickness;
        int trunks = 0;
        for (int i = 0; i < road.RoadTileCount(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Track/Roadside %03d", i);
            engine::SceneObject* object = CurrentScene().Find(name);
            if (object == nullptr) continue;
            const engine::Mesh* mesh = object->GetComponent<engine::MeshFilter>()->SharedMesh.Get();
            const auto& materials = object->GetComponent<engine::MeshRenderer>()->SharedMaterials;
            ASSERT_EQ(static_cast<int>(materials.size()), mesh->SubMeshCount());
            ASSERT_EQ(mesh->SubMeshCount(), 2) << "trunks and crowns";
            ++trunks;
            for (const Vector3& v : mesh->Vertices) {
                const Vector3 world = object->GetTransform().Position() + v;
                const float fromCurve = std::abs(glm::length(Vector3(world.x, 0, world.z)) - c.Radius);
                // A crown reaches back at most its radius (3 m with the scatter) towards the barrier.
                EXPECT_GT(fromCurve, beyond + road.TreeOffset - 3.5f) << c.Radius;
                EXPECT_GE(world.y, road.GroundHeight - 1e-3f);
            }
        }
        EXPECT_GT(trunks, 0);
    }
    engine::Runtime::Get().Reset();
    engine::Resources::SetContentFolders(previous);
}

// On a raised road the barriers reach down to the ground, so nothing drops off the side.
TEST_F(RoadBuilderTest, TheBarriersOfARaisedRoadReachTheGround) {
    game::RoadBuilder& road = Circle(60.f, 6.f);
    const float edge = road.RoadWidth * 0.5f + road.BarrierOffset;
    for (float y : {0.3f, 3.f, 6.5f, 7.5f}) {
        const auto hit = Ray(Vector3(60.f, y, 0.f), Vector3(1, 0, 0));
        ASSERT_TRUE(hit.has_value()) << y;
        EXPECT_NEAR(hit->Distance, edge, 0.35f) << y;
    }
    EXPECT_FALSE(Ray(Vector3(60.f, 6.f + road.BarrierHeight + 0.3f, 0.f), Vector3(1, 0, 0)).has_value());
}

TEST_F(RoadBuilderTest, APathThatCannotBeFollowedBuildsNothing) {
    game::RoadBuilder& road = Circle(60.f, 0.f, 1);
    EXPECT_EQ(road.RoadTileCount(), 0);
    EXPECT_EQ(road.BarrierTileCount(), 0);
    EXPECT_EQ(Logged.Errors(), 1); // the path's own line
}

} // namespace
