/*
 * Checks how an AIPath turns a distance along its waypoints into a route point with position,
 * direction, speed limit and overtaking zones. Paths are built through the fixture's MakePath,
 * looped or open, and then queried with GetRoutePoint at distances inside, at and beyond their
 * ends. The tests also cover the static list of paths, which outlives a single path and follows
 * the scene, and the cached points and distances, which have to be rebuilt after the waypoints are
 * edited. Broken waypoint lists must still give finite answers.
 */
#include "game/ai/AIPath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/ai/AiFixture.h"

namespace {

using engine::Vector3;
using gametest::TestWaypoint;

class AIPathTest : public gametest::AiFixture {
protected:
    // Four waypoints 10 m apart on a square.
    game::AIPath& Square(bool looped, const std::string& name = "Square") {
        // Looped, the side from the last waypoint back to the first counts too, so the length is
        // 40; open, it is 30.
        return MakePath(name, {{Vector3(0, 0, 0)}, {Vector3(10, 0, 0)}, {Vector3(10, 0, 10)}, {Vector3(0, 0, 10)}}, looped);
    }
    // Compares position and direction only, with a tolerance that absorbs the rounding from
    // wrapping a distance; speed limits and zones are not compared.
    static void ExpectSame(const game::RoutePoint& a, const game::RoutePoint& b, const char* label) {
        EXPECT_NEAR(glm::length(a.Position - b.Position), 0.f, 1e-3f) << label;
        EXPECT_NEAR(glm::length(a.Direction - b.Direction), 0.f, 1e-3f) << label;
    }
    // False as soon as one number is NaN or infinite, which is what dividing by a segment length
    // of 0 would produce.
    static bool Finite(const game::RoutePoint& point) {
        for (int i = 0; i < 3; ++i) {
            if (!std::isfinite(point.Position[i]) || !std::isfinite(point.Direction[i])) return false;
        }
        return std::isfinite(point.SpeedLimit) && std::isfinite(point.OvertakeZoneLeft) &&
               std::isfinite(point.OvertakeZoneRight);
    }
};

TEST_F(AIPathTest, ALoopedPathRepeatsEndlesslyInBothDirections) {
    game::AIPath& path = Square(true);
    EXPECT_FLOAT_EQ(path.Length(), 40.f);
    EXPECT_TRUE(path.IsUsable());
    struct Case {
        float Distance, Same;
    };
    // Each pair differs by whole laps of 40: 123.5 - 3 * 40 = 3.5, and -41 + 2 * 40 = 39. A plain
    // fmod would keep the sign of a negative distance, so -5 and -41 need the extra lap.
    for (const Case& c : {Case{45, 5}, Case{-5, 35}, Case{80, 0}, Case{123.5f, 3.5f}, Case{-41, 39}, Case{40, 0}}) {
        ExpectSame(path.GetRoutePoint(c.Distance), path.GetRoutePoint(c.Same), std::to_string(c.Distance).c_str());
    }
    // The seam of a loop keeps a direction of about unit length, unlike the end of an open path,
    // where it is zero.
    EXPECT_GT(glm::length(path.GetRoutePoint(40.f).Direction), 0.99f);
}

TEST_F(AIPathTest, AnOpenPathHoldsItsEndsWithoutADirection) {
    game::AIPath& path = Square(false);
    EXPECT_FLOAT_EQ(path.Length(), 30.f);
    // The end itself, a point just past it and one far beyond must all give the last waypoint; the
    // zero direction is how a caller can tell that the path has run out.
    for (float distance : {30.f, 30.05f, 100.f}) {
        const game::RoutePoint end = path.GetRoutePoint(distance);
        EXPECT_NEAR(glm::length(end.Position - Vector3(0, 0, 10)), 0.f, 1e-4f) << distance;
        EXPECT_FLOAT_EQ(glm::length(end.Direction), 0.f) << distance;
    }
    for (float distance : {-0.01f, -5.f}) {
        EXPECT_NEAR(glm::length(path.GetRoutePoint(distance).Position - Vector3(0, 0, 0)), 0.f, 1e-4f) << distance;
    }
}

// With sides of 10, waypoint i lies at distance 10 * i, and i = 3 is also the very end of the open
// path. For the bulge, take distance 5 on the loop: the usual Catmull-Rom weights at the middle
// are -1/16, 9/16, 9/16 and -1/16, and the neighbours' z values are 10, 0, 0 and 10, so z = -20/16
// = -1.25.
TEST_F(AIPathTest, AtAWaypointsDistanceThePositionIsThatWaypoint) {
    for (bool looped : {true, false}) {
        game::AIPath& path = Square(looped, looped ? "Looped" : "Open");
        const Vector3 corners[] = {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10), Vector3(0, 0, 10)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(glm::length(path.GetRoutePoint(10.f * static_cast<float>(i)).Position - corners[i]), 0.f, 1e-4f)
                << (looped ? "looped " : "open ") << i;
        }
        // Between them the curve bulges out of the square, through Catmull-Rom's tangents.
        EXPECT_LT(path.GetRoutePoint(5.f).Position.z, -0.1f);
    }
}

TEST_F(AIPathTest, LimitsAreClampedAtCreationAndZonesAndLimitsInterpolate) {
    game::AIPath& path = MakePath("Limits", {{Vector3(0, 0, 0), -5.f, 2.f, 2.f}, {Vector3(0, 0, 10), 500.f, 4.f, 4.f},
                                             {Vector3(0, 0, 20), 10.f, 2.f, 2.f}, {Vector3(0, 0, 30), 20.f, 4.f, 4.f}},
                                  false);
    EXPECT_FLOAT_EQ(path.Waypoints[0].SpeedLimit, 0.f);
    EXPECT_FLOAT_EQ(path.Waypoints[1].SpeedLimit, 150.f);
    // Distance 25 is halfway between the waypoints at 20 and 30, so the limit is (10 + 20) / 2 =
    // 15 and each zone (2 + 4) / 2 = 3. Neither of these two limits was touched by the clamping to
    // 0..150.
    const game::RoutePoint half = path.GetRoutePoint(25.f);
    EXPECT_FLOAT_EQ(half.SpeedLimit, 15.f);
    EXPECT_FLOAT_EQ(half.OvertakeZoneLeft, 3.f);
    EXPECT_FLOAT_EQ(half.OvertakeZoneRight, 3.f);
    EXPECT_NEAR(glm::length(half.Direction - Vector3(0, 0, 1)), 0.f, 1e-4f);
}

TEST_F(AIPathTest, TheFirstPathOfASceneIsTheDefaultAndANewSceneTakesOver) {
    game::AIPath& first = Square(true, "First");
    Square(true, "Second");
    Square(true, "Third");
    EXPECT_EQ(game::AIPath::FirstPath(), &first);
    EXPECT_EQ(game::AIPath::AIPaths.size(), 3u);

    // Destroys the scene and its paths, so the reference "first" must not be used from here on.
    // The count of 2 further down shows that the three old paths left the static list rather than
    // staying as dangling entries.
    engine::Runtime::Get().Reset();
    EXPECT_EQ(game::AIPath::FirstPath(), nullptr); // destroyed with its scene
    game::AIPath& next = Square(true, "Next");
    Square(true, "After");
    EXPECT_EQ(game::AIPath::FirstPath(), &next);
    EXPECT_EQ(game::AIPath::AIPaths.size(), 2u);
}

// A path that cannot be followed names itself once and answers every query with numbers a
// driver can use; a duplicate point only adds a segment of length 0.
TEST_F(AIPathTest, BadWaypointsGiveOneErrorLineAndSafeAnswers) {
    struct Case {
        const char* Name;
        std::vector<TestWaypoint> Points;
        const char* Error; // expected error line, or null
        bool Usable;
    };
    // "Doubled" stays usable because only its middle segment has length 0: open, it measures 10 +
    // 0 + 10 = 20. "Stacked" has segments of length 0 only, so there is nothing to travel along.
    const Case cases[] = {
        {"Empty", {}, "[AIPath] Empty: a path needs at least two waypoints, it has 0", false},
        {"Single", {{Vector3(3, 0, 4)}}, "[AIPath] Single: a path needs at least two waypoints, it has 1", false},
        {"Stacked", {{Vector3(1, 0, 1)}, {Vector3(1, 0, 1)}, {Vector3(1, 0, 1)}},
         "[AIPath] Stacked: all its waypoints stand at one place", false},
        {"Doubled", {{Vector3(0, 0, 0)}, {Vector3(0, 0, 10)}, {Vector3(0, 0, 10)}, {Vector3(10, 0, 10)}}, nullptr, true},
    };
    for (const Case& c : cases) {
        Logged.Clear();
        for (bool looped : {true, false}) {
            game::AIPath& path = MakePath(std::string(c.Name), c.Points, looped);
            EXPECT_EQ(path.IsUsable(), c.Usable) << c.Name;
            // 10 falls exactly on the doubled point and 10.05 just after it, where a division by
            // the empty segment would show; -3 and 1e5 lie outside the path on both sides.
            for (float distance : {-3.f, 0.f, 5.f, 10.f, 10.05f, 15.f, 1e5f}) {
                const game::RoutePoint point = path.GetRoutePoint(distance);
                EXPECT_TRUE(Finite(point)) << c.Name << " at " << distance;
                if (!c.Usable) {
                    EXPECT_FLOAT_EQ(glm::length(point.Direction), 0.f) << c.Name;
                }
            }
            // The looped and the open path share a name, so each is destroyed and a frame run
            // before the next is made.
            CurrentScene().Destroy(path.GetObject());
            Frames(1);
        }
        if (c.Error != nullptr) {
            // The log is cleared once per case, not per path, so two lines are expected: one from
            // the looped path and one from the open one. The seven queries on each must add none.
            EXPECT_EQ(ErrorLines(), (std::vector<std::string>{c.Error, c.Error})) << c.Name; // once per path
        } else {
            EXPECT_TRUE(ErrorLines().empty()) << c.Name;
        }
    }
    // The single waypoint answers its own place.
    game::AIPath& single = MakePath("Alone", {{Vector3(3, 0, 4), 12.f}});
    // With no segment to measure along, distance 7 still returns the only waypoint's position and
    // its own speed limit of 12.
    EXPECT_NEAR(glm::length(single.GetRoutePoint(7.f).Position - Vector3(3, 0, 4)), 0.f, 1e-5f);
    EXPECT_FLOAT_EQ(single.GetRoutePoint(7.f).SpeedLimit, 12.f);
}

TEST_F(AIPathTest, AWaypointWithoutATransformStandsAtTheOrigin) {
    game::AIPath& path = MakePath("Holes", {{Vector3(0, 0, 20)}, {Vector3(10, 0, 20)}}, false);
    path.Waypoints.insert(path.Waypoints.begin(), game::WaypointData(nullptr, 0, 0, 5));
    // Length and Points come from cached values, so a direct edit of Waypoints has to be followed
    // by this call. The inserted waypoint counts as (0, 0, 0), which makes the length 20 + 10 = 30
    // instead of 10.
    path.CachePositionsAndDistances();
    EXPECT_FLOAT_EQ(path.Length(), 30.f);
    EXPECT_NEAR(glm::length(path.Points[0]), 0.f, 1e-6f);
    EXPECT_EQ(path.Waypoints[0].position(), Vector3(0.f));
}

// The outer points p0 and p3 only shape the tangents. The ends are compared exactly, so the curve
// has to hit p1 and p2 without rounding error; on the straight line, 0.25 of the way from x = 1 to
// x = 2 is 1.25.
TEST_F(AIPathTest, CatmullRomRunsFromTheSecondPointToTheThird) {
    const Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(2, 1, 0), p3(4, 1, 3);
    EXPECT_EQ(game::AIPath::CatmullRom(p0, p1, p2, p3, 0.f), p1);
    EXPECT_EQ(game::AIPath::CatmullRom(p0, p1, p2, p3, 1.f), p2);
    // On a straight line of equal steps it is the straight line.
    EXPECT_NEAR(glm::length(game::AIPath::CatmullRom(Vector3(0.f), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0), 0.25f) -
                            Vector3(1.25f, 0, 0)),
                0.f, 1e-6f);
}

} // namespace
