#include "game/damage/VertexGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/render/MeshBuilder.h"

namespace {

using engine::Vector3;

// Whatever the box, the grid visits every point inside it once, and not all points for a small box.
TEST(VertexGridTest, VisitsEveryPointInsideABoxOnceOverATableOfBoxes) {
    struct Shape {
        const char* Name;
        std::vector<Vector3> Points;
    };
    const Shape shapes[] = {
        {"a dentable box", engine::MeshBuilder::Box(Vector3(1.8f, 1.2f, 4.4f), 20)->Vertices},
        {"a flat panel", engine::MeshBuilder::Plane(engine::Vector2(1.7f, 1.3f), 24)->Vertices},
        {"one point", {{0.3f, 0.2f, 0.1f}}},
    };
    struct Box {
        Vector3 Min, Max;
    };
    const Box boxes[] = {
        {{-0.1f, -0.1f, 2.1f}, {0.1f, 0.1f, 2.3f}},  // a small dent at the front
        {{-5.f, -5.f, -5.f}, {5.f, 5.f, 5.f}},       // all of it
        {{0.8f, 0.5f, -2.3f}, {1.f, 0.7f, -2.1f}},   // a corner
        {{-0.2f, -0.1f, -0.2f}, {0.2f, 0.1f, 0.2f}}, // the middle, inside the box shape
        {{3.f, 3.f, 3.f}, {4.f, 4.f, 4.f}},          // beyond the points
        {{0.3f, 0.2f, 0.1f}, {0.3f, 0.2f, 0.1f}},    // a single place
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.Name);
        const game::VertexGrid grid(shape.Points);
        EXPECT_GE(grid.CellCount(), 1);
        for (const Box& box : boxes) {
            std::vector<std::uint32_t> visited;
            grid.ForEachNear(box.Min, box.Max, [&](std::uint32_t i) { visited.push_back(i); });
            std::set<std::uint32_t> unique(visited.begin(), visited.end());
            EXPECT_EQ(unique.size(), visited.size()) << "a point visited twice";
            std::size_t inside = 0;
            for (std::size_t i = 0; i < shape.Points.size(); ++i) {
                const Vector3& p = shape.Points[i];
                if (glm::all(glm::greaterThanEqual(p, box.Min)) && glm::all(glm::lessThanEqual(p, box.Max))) {
                    ++inside;
                    EXPECT_EQ(unique.count(static_cast<std::uint32_t>(i)), 1u) << "point " << i << " missed";
                }
            }
            if (shape.Points.size() > 100 && inside < shape.Points.size() / 10) {
                EXPECT_LT(visited.size(), shape.Points.size() / 4) << "a small box visits most of the points";
            }
        }
    }
}

} // namespace
