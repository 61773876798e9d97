#include "game/game/RoadBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/physics/Collider.h"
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
    game::RoadBuilder& Circle(float radius, float height, int waypoints = 36) {
        std::ostringstream json;
        json << R"({"name": "Track", "children": [)";
        for (int i = 0; i < waypoints; ++i) {
            const float a = engine::math::Deg2Rad * 360.f * static_cast<float>(i) / static_cast<float>(waypoints);
            json << (i ? ", " : "") << R"({"name": "P)" << i << R"(", "position": [)" << radius * std::cos(a) << ", "
                 << height << ", " << -radius * std::sin(a) << "]}";
        }
        json << R"(], "components": [{"type": "AIPath", "Waypoints": [)";
        for (int i = 0; i < waypoints; ++i) json << (i ? ", " : "") << R"({"Point": "#Track/P)" << i << R"(", "SpeedLimit": 20})";
        json << R"(]}, {"type": "RoadBuilder"}]})";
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
