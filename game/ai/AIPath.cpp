/*
 * Samples the waypoints into world points and running distances at creation, then answers each
 * query by finding the leg that contains a distance and evaluating a spline over four neighbouring
 * points. Distances are measured along the straight legs, not along the curve, so equal steps in
 * distance are not exactly equal steps on the spline. Queries write their working values into the
 * object, so one path must not be queried from two threads at once.
 */
#include "game/ai/AIPath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace game {

namespace {
constexpr float DirectionProbe = 0.1f; // m ahead where the direction of travel is measured
constexpr float MinDirectionLength = 1e-5f;
} // namespace

void AIPath::OnCreate() {
    // Dead references go first; otherwise paths of an unloaded scene would keep the list non-empty
    // and the new scene's first path would not become the default.
    std::erase_if(AIPaths, [](const engine::Ref<AIPath>& path) { return !path; });
    if (AIPaths.empty()) _FirstPath = this;
    AIPaths.emplace_back(this);

    if (Waypoints.size() > 1) CachePositionsAndDistances();
    PointsCount = static_cast<int>(Waypoints.size());
    for (WaypointData& waypoint : Waypoints) waypoint.SpeedLimit = std::clamp(waypoint.SpeedLimit, 0.f, MaxSpeedLimit);

    // Needs the length computed above. GetRoutePosition divides by it, so a zero or non-finite
    // length must mark the path unusable.
    _Usable = PointsCount > 1 && _Length > 0.f && std::isfinite(_Length);
    if (PointsCount < 2) {
        engine::Log::Error("[AIPath] " + GetObject().Name + ": a path needs at least two waypoints, it has " +
                           std::to_string(PointsCount));
    } else if (!_Usable) {
        engine::Log::Error("[AIPath] " + GetObject().Name + ": all its waypoints stand at one place");
    }
}

void AIPath::CachePositionsAndDistances() {
    const std::size_t n = Waypoints.size();
    Points.clear();
    Distances.clear();
    Points.reserve(n + 1);
    Distances.reserve(n + 1);
    float sum = 0.f;
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Vector3 position = Waypoints[i].position();
        Points.push_back(position);
        Distances.push_back(sum);
        // The modulo makes the last pass add the closing leg back to the first waypoint. Only a
        // looped path stores that sum; an open one ends at its last waypoint. A square with 10 m
        // sides stores 0, 10, 20, 30, and 40 as well when looped.
        sum += glm::length(Waypoints[(i + 1) % n].position() - position);
    }
    if (LoopedPath) {
        Distances.push_back(sum);
        Points.push_back(Waypoints[0].position());
    }
    _Length = Distances.empty() ? 0.f : Distances.back();
}

engine::Transform* AIPath::GetLastPoint() const { return Waypoints.empty() ? nullptr : Waypoints.back().Point.Get(); }

engine::Vector3 AIPath::CatmullRom(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                                   const engine::Vector3& p3, float i) {
    const float i2 = i * i;
    const float i3 = i2 * i;
    // The weights sum to 1. Halfway, at i = 0.5, they are -0.0625, 0.5625, 0.5625 and -0.0625.
    return 0.5f * (2.f * p1 + (p2 - p0) * i + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * i2 +
                   (-p0 + 3.f * p1 - 3.f * p2 + p3) * i3);
}

engine::Vector3 AIPath::GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                                         float& speedLimit) {
    if (!_Usable) {
        // Nothing to interpolate: the first waypoint (or the origin) with its limits.
        const WaypointData* first = Waypoints.empty() ? nullptr : &Waypoints.front();
        overtakeZoneLeft = first ? first->OvertakeZoneLeft : 0.f;
        overtakeZoneRight = first ? first->OvertakeZoneRight : 0.f;
        speedLimit = first ? first->SpeedLimit : 0.f;
        P0 = P1 = P2 = P3 = first ? (Points.empty() ? first->position() : Points.front()) : engine::Vector3(0.f);
        P0n = P1n = P2n = P3n = 0;
        I = 0.f;
        return P1;
    }

    float d;
    if (LoopedPath) {
        // Floor, unlike truncation, also wraps negative distances: on a 40 m loop, -5 becomes 35.
        // The clamp catches rounding at the seam.
        d = dist - _Length * std::floor(dist / _Length);
        d = std::clamp(d, 0.f, _Length);
    } else {
        d = std::min(dist, _Length);
    }

    const int entries = static_cast<int>(Distances.size());
    // k is the first entry beyond d, so the leg runs from k - 1 to k. On the 40 m looped square, d
    // = 35 gives k = 4, P1n = 3, P2n = 0 and I = 0.5.
    const int k = static_cast<int>(std::upper_bound(Distances.begin(), Distances.end(), d) - Distances.begin());
    const int n = PointsCount;
    P1n = (k + n - 1) % n;
    P2n = k % n;

    const float a = Distances[static_cast<std::size_t>(P1n)];
    // Wraps over the number of distances, not of waypoints, so the closing leg of a loop ends at
    // the full length instead of 0.
    const float b = Distances[static_cast<std::size_t>(k % entries)];
    // On an open path the clamp also holds the ends: a negative distance gives k = 0 and I = 1,
    // the first waypoint, while the full length gives I = 0 at the last. At exactly the full
    // length of a loop a equals b, and the test avoids dividing by zero.
    I = a == b ? 0.f : std::clamp((d - a) / (b - a), 0.f, 1.f);

    const WaypointData& from = Waypoints[static_cast<std::size_t>(P1n)];
    const WaypointData& to = Waypoints[static_cast<std::size_t>(P2n)];
    overtakeZoneLeft = from.OvertakeZoneLeft + (to.OvertakeZoneLeft - from.OvertakeZoneLeft) * I;
    overtakeZoneRight = from.OvertakeZoneRight + (to.OvertakeZoneRight - from.OvertakeZoneRight) * I;
    speedLimit = from.SpeedLimit + (to.SpeedLimit - from.SpeedLimit) * I;

    if (LoopedPath) {
        P0n = (k + n - 2) % n;
        P3n = (k + 1) % n;
    } else {
        // An open path has no neighbours beyond its ends, so the end point is repeated as the
        // outer control point.
        P0n = std::max(k - 2, 0);
        P3n = std::min(k + 1, static_cast<int>(Points.size()) - 1);
    }
    P0 = Points[static_cast<std::size_t>(P0n)];
    P1 = Points[static_cast<std::size_t>(P1n)];
    P2 = Points[static_cast<std::size_t>(P2n)];
    P3 = Points[static_cast<std::size_t>(P3n)];
    return CatmullRom(P0, P1, P2, P3, I);
}

RoutePoint AIPath::GetRoutePoint(float dist) {
    float left = 0.f, right = 0.f, limit = 0.f;
    const engine::Vector3 position = GetRoutePosition(dist, left, right, limit);
    float ignoredLeft = 0.f, ignoredRight = 0.f, ignoredLimit = 0.f;
    const engine::Vector3 ahead = GetRoutePosition(dist + DirectionProbe, ignoredLeft, ignoredRight, ignoredLimit);
    const engine::Vector3 delta = ahead - position;
    const float length = glm::length(delta);
    // Past the end of an open path both samples coincide, and the direction is zero instead of a
    // division by zero.
    const engine::Vector3 direction = length > MinDirectionLength ? delta / length : engine::Vector3(0.f);
    return RoutePoint(position, direction, left, right, limit);
}

} // namespace game
