#pragma once
// One designer waypoint of an AI path: where it stands, how far a driver may leave the line
// to either side there, and the speed allowed there.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

struct WaypointData {
    engine::Ref<engine::Transform> Point; // missing counts as the world origin
    float OvertakeZoneLeft = 0;           // m a driver may move left of the line
    float OvertakeZoneRight = 0;          // m a driver may move right of the line
    float SpeedLimit = 0;                 // m/s, clamped to the path's MaxSpeedLimit at creation

    WaypointData() = default;
    WaypointData(engine::Transform* point, float overtakeZoneLeft, float overtakeZoneRight, float speedLimit)
        : Point(point), OvertakeZoneLeft(overtakeZoneLeft), OvertakeZoneRight(overtakeZoneRight), SpeedLimit(speedLimit) {}

    // World (or local) position of Point; the zero vector when Point is missing.
    engine::Vector3 position() const { return Point ? Point->Position() : engine::Vector3(0.f); }
    engine::Vector3 localPosition() const { return Point ? Point->LocalPosition() : engine::Vector3(0.f); }

    template <class B>
    static void Reflect(B& type) {
        type.Field("Point", &WaypointData::Point);
        type.Field("OvertakeZoneLeft", &WaypointData::OvertakeZoneLeft);
        type.Field("OvertakeZoneRight", &WaypointData::OvertakeZoneRight);
        type.Field("SpeedLimit", &WaypointData::SpeedLimit);
    }
};

} // namespace game
