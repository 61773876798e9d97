/*
 * Checks which points, boxes and spheres count as inside a view frustum built from a projection
 * matrix. With 90 degrees and a square image the side planes lie where x or y equals the depth, so
 * at depth 10 the view reaches 10 each way and the expected results can be worked out by hand.
 */
#include "engine/render/Frustum.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using engine::Bounds;
using engine::Vector3;

// A camera at the origin looking along +Z, 90 degrees vertically, square, 1..100 m.
engine::Frustum Ahead() { return engine::Frustum(glm::perspectiveLH_NO(glm::radians(90.f), 1.f, 1.f, 100.f)); }

TEST(FrustumTest, PointsInsideAndOutside) {
    const engine::Frustum frustum = Ahead();
    struct Case {
        Vector3 Point;
        bool Inside;
    };
    const Case cases[] = {
        {{0, 0, 10}, true},  {{0, 0, -10}, false},  {{9, 0, 10}, true}, {{11, 0, 10}, false},
        {{0, -9, 10}, true}, {{0, 0, 0.5f}, false}, {{0, 0, 99}, true}, {{0, 0, 101}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.Contains(c.Point), c.Inside) << c.Point.x << "," << c.Point.y << "," << c.Point.z;
    // Unit normals make a plane's value at a point a true distance, which can be compared with a
    // sphere's radius.
    for (const glm::vec4& plane : frustum.Planes()) EXPECT_NEAR(glm::length(glm::vec3(plane)), 1, 1e-5);
}

TEST(FrustumTest, BoxesAndSpheresOverlappingAnEdgeCount) {
    const engine::Frustum frustum = Ahead();
    // This box spans x from 9 to 15 and the view is at most 10.5 wide there; the next one starts
    // at 13 and misses.
    EXPECT_TRUE(frustum.Intersects(Bounds::FromCenterSize({12, 0, 10}, {6, 1, 1}))); // straddles the right side
    EXPECT_FALSE(frustum.Intersects(Bounds::FromCenterSize({16, 0, 10}, {6, 1, 1})));
    EXPECT_TRUE(frustum.Intersects(Bounds::FromCenterSize({0, 0, -1}, {1, 1, 5}))); // through the near plane
    EXPECT_FALSE(frustum.Intersects(Bounds{}));
    // The centre lies 3 in front of the near plane at z = 1, so a radius of 3.5 reaches it and 2.5
    // does not.
    EXPECT_TRUE(frustum.Intersects(Vector3(0, 0, -2), 3.5f));
    EXPECT_FALSE(frustum.Intersects(Vector3(0, 0, -2), 2.5f));
    // A negative radius must not count by its size, since 5 would reach.
    EXPECT_FALSE(frustum.Intersects(Vector3(0, 0, -2), -5.f));
}

} // namespace
