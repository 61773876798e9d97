/*
 * Checks a box kept as a minimum and a maximum corner: growing it, testing overlap and moving it
 * by a matrix. The empty box comes up in each test, since it must stay empty when expanded or
 * transformed, add nothing when merged and overlap nothing.
 */
#include "engine/render/Bounds.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using engine::Bounds;
using engine::Vector3;

TEST(BoundsTest, EmptyUntilSomethingIsEncapsulated) {
    Bounds box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.Size(), Vector3(0));
    box.Encapsulate(Bounds{}); // an empty box adds nothing
    EXPECT_TRUE(box.IsEmpty());
    box.Expand(1);
    EXPECT_TRUE(box.IsEmpty());
    // Centre (1, 2, 3) with half size 1 starts at (0, 1, 2). Had the empty box counted as a point
    // at the origin, the minimum would be (0, 0, 0).
    box.Encapsulate(Bounds::FromCenterSize({1, 2, 3}, {2, 2, 2}));
    EXPECT_EQ(box.Min, Vector3(0, 1, 2));
    EXPECT_EQ(box.Extents(), Vector3(1));
}

TEST(BoundsTest, IntersectsIncludesTouching) {
    const Bounds a{{0, 0, 0}, {1, 1, 1}};
    struct Case {
        Bounds Other;
        bool Expected;
    };
    const Case cases[] = {
        {{{0.5f, 0.5f, 0.5f}, {2, 2, 2}}, true}, {{{1, 0, 0}, {2, 1, 1}}, true}, // shares a face
        {{{1.01f, 0, 0}, {2, 1, 1}}, false},     {{{0, 0, -3}, {1, 1, -2}}, false}, {Bounds{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.Intersects(c.Other), c.Expected);
        // Asked both ways round, as overlap must not depend on which box is the caller.
        EXPECT_EQ(c.Other.Intersects(a), c.Expected);
    }
}

TEST(BoundsTest, TransformedHoldsTheMovedCorners) {
    const Bounds box{{-1, -0.5f, -2}, {1, 0.5f, 2}};
    glm::mat4 m = glm::translate(glm::mat4(1.f), Vector3(10, 0, 0));
    m = glm::rotate(m, glm::radians(30.f), Vector3(0, 1, 0));
    // Each call multiplies on the right, so a corner is scaled first, then rotated, then
    // translated.
    m = glm::scale(m, Vector3(2, 1, 1));
    const Bounds moved = box.Transformed(m);
    // The result is the tightest box around the eight moved corners.
    Bounds expected;
    // The three bits of i pick maximum or minimum per axis: i = 5 takes the maximum x, the minimum
    // y and the maximum z.
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner((i & 1) ? box.Max.x : box.Min.x, (i & 2) ? box.Max.y : box.Min.y,
                             (i & 4) ? box.Max.z : box.Min.z);
        expected.Encapsulate(Vector3(m * glm::vec4(corner, 1)));
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(moved.Min[axis], expected.Min[axis], 1e-4);
        EXPECT_NEAR(moved.Max[axis], expected.Max[axis], 1e-4);
    }
    EXPECT_TRUE(Bounds{}.Transformed(m).IsEmpty());
}

} // namespace
