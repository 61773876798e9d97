#pragma once
// A designer's waypoints turned into the smooth curve AI drivers follow: a uniform
// Catmull-Rom spline through the waypoints, open or looped. A driver asks for the route point
// at a distance along the path (position, direction of travel, overtake zones and speed
// limit interpolated between the waypoints around it). On a looped path any distance is
// valid, so a driver's distance may grow without bound; an open path holds its ends.
//
// Every path registers in the static AIPaths at creation, and the first one created after
// the list emptied (a new scene) becomes FirstPath, the default for drivers without a path.
// Waypoints are sampled once, at creation: moving one later does not change the curve.
//
// A path needs two waypoints at different places; with fewer (or all at one point) it logs
// one error line naming its object and answers every query with its first waypoint (or the
// origin), direction zero, so a driver on it stands still rather than reading NaN.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/ai/BaseAIConfigAsset.h"
#include "game/ai/RoutePoint.h"
#include "game/ai/WaypointData.h"

namespace game {

class AIPath : public engine::Component {
public:
    // ---- designer fields
    bool LoopedPath = true;      // the last waypoint joins the first
    float MaxSpeedLimit = 150;   // m/s, upper bound of every waypoint's SpeedLimit
    engine::Ref<BaseAIConfigAsset> AIConfigAsset; // for drivers on this path that have none of their own
    std::vector<WaypointData> Waypoints;          // in driving order

    // ---- every path of the running game
    static inline std::vector<engine::Ref<AIPath>> AIPaths;
    static AIPath* FirstPath() { return _FirstPath.Get(); }
    static void SetFirstPath(AIPath* path) { _FirstPath = path; }

    // ---- taken at creation
    int PointsCount = 0;                  // number of waypoints
    std::vector<engine::Vector3> Points;  // world positions; a looped path repeats the first at the end
    std::vector<float> Distances;         // polyline distance from the first waypoint to each entry of Points
    float Length() const { return _Length; }
    void SetLength(float length) { _Length = length; }

    // ---- working state of the latest query (every query overwrites it)
    int P0n = 0, P1n = 0, P2n = 0, P3n = 0;
    float I = 0;
    engine::Vector3 P0{0.f}, P1{0.f}, P2{0.f}, P3{0.f};

    // True when the path can be followed: two waypoints or more, not all at one place.
    bool IsUsable() const { return _Usable; }

    // The route point at `dist` along the path (see the header comment for the ends).
    RoutePoint GetRoutePoint(float dist);
    // The position at `dist`, with the overtake zones and speed limit interpolated there.
    engine::Vector3 GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight, float& speedLimit);
    // The uniform Catmull-Rom spline (tension 0.5) from p1 (i = 0) to p2 (i = 1).
    static engine::Vector3 CatmullRom(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                                      const engine::Vector3& p3, float i);
    // Fills Points, Distances and Length from the waypoints' positions now.
    void CachePositionsAndDistances();
    // The transform of the last waypoint, or null.
    engine::Transform* GetLastPoint() const;

    void OnCreate() override;

    template <class B>
    static void Reflect(B& type) {
        type.Field("LoopedPath", &AIPath::LoopedPath);
        type.Field("MaxSpeedLimit", &AIPath::MaxSpeedLimit);
        type.Field("AIConfigAsset", &AIPath::AIConfigAsset);
        type.Field("Waypoints", &AIPath::Waypoints);
    }

private:
    static inline engine::Ref<AIPath> _FirstPath;
    float _Length = 0;
    bool _Usable = false;
};

} // namespace game
