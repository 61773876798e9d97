#include "engine/render/LightReachInternal.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace {

using engine::Bounds;
using engine::LightData;
using engine::LightPieces;
using engine::LightReach;
using engine::LightType;
using engine::Vector3;

LightData Spot(const Vector3& position, const Vector3& direction, float range, float angle) {
    LightData light;
    light.Type = LightType::Spot;
    light.Position = position;
    light.Direction = glm::normalize(direction);
    light.Range = range;
    light.SpotCosOuter = std::cos(angle * 0.5f * engine::math::Deg2Rad);
    light.SpotCosInner = std::cos(angle * 0.4f * engine::math::Deg2Rad);
    return light;
}

bool Inside(const Bounds& box, const Vector3& point) {
    return glm::all(glm::greaterThanEqual(point, box.Min - Vector3(1e-4f))) &&
           glm::all(glm::lessThanEqual(point, box.Max + Vector3(1e-4f)));
}

float Volume(const Bounds& box) {
    const Vector3 size = box.Size();
    return size.x * size.y * size.z;
}

// Every point a spot can light lies in the piece for its distance along the axis, and the
// pieces together are much smaller than the range's box for a narrow cone.
TEST(LightReachTest, SpotPiecesHoldEveryLitPointAndHugTheCone) {
    struct Case {
        Vector3 Direction;
        float Angle; // degrees, full cone
    };
    const Case cases[] = {{{0, 0, 1}, 30}, {{0, -0.3f, 1}, 60}, {{1, -1, 0.2f}, 90}, {{0, -1, 0}, 170}};
    engine::Random random(7);
    for (const Case& c : cases) {
        const LightData light = Spot({1, 2, 3}, c.Direction, 20, c.Angle);
        const LightPieces reach = LightReach::Of(light);
        const int count = reach.Count;
        const Bounds* pieces = reach.Boxes;
        ASSERT_EQ(count, LightPieces::Max);
        const float halfAngle = c.Angle * 0.5f * engine::math::Deg2Rad;
        for (int i = 0; i < 2000; ++i) {
            // A random direction inside the cone and a random distance within the range.
            const Vector3 d =
                glm::normalize(Vector3(random.Range(-1.f, 1.f), random.Range(-1.f, 1.f), random.Range(-1.f, 1.f)));
            if (std::acos(std::clamp(glm::dot(d, light.Direction), -1.f, 1.f)) > halfAngle) continue;
            const Vector3 point = light.Position + d * random.Range(0.f, light.Range);
            const float along = glm::dot(point - light.Position, light.Direction);
            const int piece = std::min(static_cast<int>(along / light.Range * count), count - 1);
            ASSERT_TRUE(Inside(pieces[piece], point)) << c.Angle << " degrees, piece " << piece;
        }
        float volume = 0;
        for (int k = 0; k < count; ++k) volume += Volume(pieces[k]);
        if (c.Angle <= 30) {
            EXPECT_LT(volume, 0.1f * 40 * 40 * 40) << "a narrow cone";
        }
        EXPECT_LE(volume, 40.f * 40 * 40 * 1.0001f);
    }
    LightData point;
    point.Position = {1, 2, 3};
    point.Range = 5;
    const LightPieces sphere = LightReach::Of(point);
    ASSERT_EQ(sphere.Count, 1);
    EXPECT_EQ(sphere.Boxes[0].Min, Vector3(-4, -3, -2));
    EXPECT_EQ(sphere.Boxes[0].Max, Vector3(6, 7, 8));
}

// A box seen by a camera at the origin looking along +Z (90 degrees, square image of 100 x 100):
// its screen rectangle, clipped to the viewport and cut at the camera plane.
TEST(LightReachTest, ScreenRectangleOfABox) {
    const glm::mat4 projection = glm::perspective(glm::radians(90.f), 1.f, 0.1f, 100.f);
    // Looking along +Z with +X to the right and +Y up (the world's handedness).
    const glm::mat4 view = glm::scale(glm::mat4(1.f), Vector3(1, 1, -1));
    const glm::mat4 viewProjection = projection * view;
    const glm::ivec4 viewport{0, 0, 100, 100};
    struct Case {
        Bounds Box;
        glm::ivec4 Rect;
    };
    const Case cases[] = {
        {{{-1, -1, 10}, {1, 1, 12}}, {45, 45, 55, 55}},       // ahead: 1/10 of the half-width each way
        {{{0, 0, 10}, {10, 10, 10}}, {50, 50, 100, 100}},     // reaching the edge of the view
        {{{-1, -1, -12}, {1, 1, -10}}, {0, 0, 0, 0}},         // behind the camera
        {{{-1, -1, -5}, {1, 1, 5}}, {0, 0, 100, 100}},        // around the camera plane: everything
        {{{5, -1, 1}, {6, 1, 2}}, {0, 0, 0, 0}},              // beside the view
        {{{2, 2, 2}, {1, 1, 1}}, {0, 0, 0, 0}},               // empty
    };
    for (const Case& c : cases) {
        const glm::ivec4 rect = LightReach::ScreenRect(c.Box, viewProjection, viewport);
        EXPECT_EQ(rect, c.Rect) << c.Box.Min.x << ", " << c.Box.Min.z;
    }
    // The viewport's offset is kept: the same box in the right half of a 200-pixel-wide image.
    EXPECT_EQ(LightReach::ScreenRect(cases[0].Box, viewProjection, {100, 0, 100, 100}), glm::ivec4(145, 45, 155, 55));
}

} // namespace
