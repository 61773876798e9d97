#pragma once
// A path's answer for one distance along it: the point on the curve, the direction of travel
// there and the waypoints' overtake zones and speed limit interpolated at that place.
#include "engine/core/Math.h"

namespace game {

struct RoutePoint {
    engine::Vector3 Position{0.f};
    engine::Vector3 Direction{0.f}; // unit length, or zero where the path does not go on (the end of an open path)
    float OvertakeZoneLeft = 0;     // m
    float OvertakeZoneRight = 0;    // m
    float SpeedLimit = 0;           // m/s

    RoutePoint() = default;
    RoutePoint(const engine::Vector3& position, const engine::Vector3& direction, float overtakeZoneLeft,
               float overtakeZoneRight, float speedLimit)
        : Position(position), Direction(direction), OvertakeZoneLeft(overtakeZoneLeft),
          OvertakeZoneRight(overtakeZoneRight), SpeedLimit(speedLimit) {}
};

} // namespace game
