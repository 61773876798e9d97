#include "tools/meshgen/TruckModel.h"

#include <algorithm>
#include <cmath>

#include "tools/meshgen/ModelBuilder.h"

namespace tools {
namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float WheelRadius = 0.52f; // the wheel colliders' radius (prefabs/Truck/Wheel)
constexpr float WheelX = 1.05f;
constexpr float WheelRestY = 0.70f;  // the axles' height with the truck standing on its springs
constexpr float FrontAxleZ = 2.4f;
constexpr float MiddleAxleZ = -1.3f;
constexpr float RearAxleZ = -2.6f;
// The rear axles' twin tyres: the outer where a single tyre would stand (on the wheel
// collider), the inner this far inboard of it.
constexpr float TwinHalfWidth = 0.16f;
constexpr float TwinSpacing = 0.35f;
constexpr float TwinMiddleX = WheelX - 0.5f * TwinSpacing; // the pair's middle, for its guards
constexpr float TwinGuardWidth = TwinSpacing + 2.f * TwinHalfWidth + 0.05f;

// The cab leans its front back above the bonnet line: the windscreen's slope.
constexpr float CabCentreZ = 2.3f;
constexpr float CabHalfLength = 0.95f;
constexpr float SlopeFromY = 1.9f;
constexpr float CabTopY = 2.75f;
constexpr float SlopeSetBack = 0.3f;
Vector3 CabSlope(const Vector3& p) {
    if (p.z <= CabCentreZ) return p;
    const float t = std::clamp((p.y - SlopeFromY) / (CabTopY - SlopeFromY), 0.f, 1.f);
    return {p.x, p.y, p.z - SlopeSetBack * t * (p.z - CabCentreZ) / CabHalfLength};
}

// The cab's glass (Windshield, SideWindow) sits over openings in its skin and in the room
// inside, so the seats and the dashboard show through and the driver looks out through glass
// rather than a closed box seen from inside: the windscreen and the side windows, each a
// centimetre inside its glass's edge.
const std::vector<Opening> CabWindows = {
    {2, 1.f, {-0.99f, 2.05f}, {0.99f, 2.62f}},
    {0, -1.f, {2.17f, 1.81f}, {2.65f, 2.79f}},
    {0, 1.f, {2.17f, 1.81f}, {2.65f, 2.79f}},
};
// The room inside the cab: its walls stand this far inside the skin.
constexpr float CabWall = 0.05f;
const Vector3 CabCentre(0.f, 2.0f, CabCentreZ);
const Vector3 CabSize(2.3f, 1.5f, 2.f * CabHalfLength);

std::unique_ptr<engine::Mesh> Finish(const ModelBuilder& builder, const Vector3& origin) {
    auto mesh = builder.Build();
    for (Vector3& v : mesh->Vertices) v -= origin;
    mesh->RecalculateBounds();
    return mesh;
}

// A curved guard over a wheel: a strip of `width` and `thickness` at `radius` round the axle,
// from `fromDegrees` to `toDegrees` (0: straight up, 90: forward).
void WheelGuard(ModelBuilder& b, const Vector3& axle, float radius, float width, float thickness, float fromDegrees,
                float toDegrees) {
    const float w = width * 0.5f;
    const float r0 = radius;
    const float r1 = radius + thickness;
    b.Lathe({{-w, r0}, {-w, r1, true}, {w, r1, true}, {w, r0, true}, {-w, r0, true}}, 20, axle, fromDegrees,
            toDegrees);
}

std::unique_ptr<engine::Mesh> Cab() {
    enum { Paint, Trim, Chrome };
    ModelBuilder b(3);
    b.UseSlot(Paint);
    b.RoundedBox(CabCentre, CabSize, 0.12f, 0.2f, 3, CabWindows, CabSlope);
    // The nose under the bonnet, round the lamps.
    b.RoundedBox({0.f, 1.09f, 3.45f}, {2.3f, 0.32f, 0.44f}, 0.06f, 0.25f, 2);
    b.UseSlot(Trim);
    // Sun visor over the windscreen.
    b.RoundedBox(CabSlope({0.f, 2.77f, 3.3f}), {2.1f, 0.05f, 0.28f}, 0.02f, 1.f, 1);
    for (float side : {-1.f, 1.f}) {
        const Vector3 axle(side * WheelX, WheelRestY, FrontAxleZ);
        WheelGuard(b, axle, 0.6f, 0.46f, 0.03f, -95.f, 95.f);
        // Two steps up to the door, behind the front wheel.
        b.Block({side * 1.04f, 1.02f, 1.6f}, {0.3f, 0.05f, 0.36f});
        b.Block({side * 1.04f, 0.72f, 1.6f}, {0.3f, 0.05f, 0.36f});
        b.Block({side * 1.17f, 0.87f, 1.6f}, {0.03f, 0.36f, 0.34f});
    }
    b.UseSlot(Chrome);
    // Upright exhaust stacks behind the cab, with their brackets.
    for (float side : {-1.f, 1.f}) {
        b.Cylinder({side * 1.05f, 2.15f, 1.22f}, 1, 0.065f, 1.7f, 16);
        b.Cylinder({side * 1.05f, 2.5f, 1.22f}, 1, 0.08f, 0.5f, 16);
    }
    return Finish(b, {0.f, 2.0f, CabCentreZ});
}

// What the glass shows of the cab's inside, about the cab's place (it is not a panel, so dents
// leave it be): the room's walls, floor and ceiling, two seats, the dashboard's body below the
// gauge panel, the steering column, the engine tunnel between the seats with the gear lever,
// and a floor mat.
std::unique_ptr<engine::Mesh> CabInterior() {
    enum { Seat, Trim, Interior };
    ModelBuilder b(3);
    b.UseSlot(Interior);
    // The room inside: walls, floor and ceiling seen from within, and the window reveals
    // joining them to the skin, so no view through a window finds a gap.
    const Vector3 room = CabSize - Vector3(2.f * CabWall);
    b.Shell(CabCentre, room, CabWindows, CabSlope);
    for (const Opening& window : CabWindows) {
        const int u = (window.Axis + 1) % 3;
        const int v = (window.Axis + 2) % 3;
        const float skin = window.Sign * 0.5f * (window.Axis == 0 ? CabSize.x : CabSize.z);
        const float depth = CabWall + 0.004f;
        Vector3 middle(0.f);
        middle[window.Axis] = skin - window.Sign * 0.5f * depth;
        middle[u] = 0.5f * (window.Min.x + window.Max.x);
        middle[v] = 0.5f * (window.Min.y + window.Max.y);
        if (window.Axis == 2) middle.z += CabCentreZ;
        // Each edge of the opening gets a strip across the wall's depth, facing into the hole.
        for (int edge = 0; edge < 4; ++edge) {
            const int across = edge < 2 ? u : v;
            const int along = edge < 2 ? v : u;
            const float at = edge % 2 == 0 ? (edge < 2 ? window.Min.x : window.Min.y)
                                           : (edge < 2 ? window.Max.x : window.Max.y);
            Vector3 strip = middle;
            strip[across] = at;
            Vector3 extent(0.f);
            extent[window.Axis] = depth;
            extent[along] = along == u ? window.Max.x - window.Min.x : window.Max.y - window.Min.y;
            b.Face(strip, extent, across, edge % 2 == 0 ? 1.f : -1.f, CabSlope);
        }
    }
    b.UseSlot(Seat);
    for (float x : {-0.5f, 0.5f}) {
        b.RoundedBox({x, 1.62f, 2.26f}, {0.56f, 0.14f, 0.52f}, 0.05f, 0.2f, 2);
        // The backrest leans back 12 degrees from its foot.
        const auto lean = [](const Vector3& p) {
            const float up = p.y - 1.68f;
            return Vector3(p.x, p.y, p.z - 0.21f * up);
        };
        b.RoundedBox({x, 2.03f, 1.98f}, {0.56f, 0.7f, 0.14f}, 0.05f, 0.2f, 2, lean);
        b.RoundedBox({x, 2.5f, 1.92f}, {0.3f, 0.18f, 0.11f}, 0.04f, 0.2f, 2, lean);
    }
    b.UseSlot(Trim);
    for (float x : {-0.5f, 0.5f}) b.Block({x, 1.42f, 2.22f}, {0.4f, 0.27f, 0.42f}); // seat bases
    // The dashboard's body, from the gauge panel down to the footwell, and the middle console.
    b.RoundedBox({0.f, 1.82f, 3.07f}, {2.18f, 0.36f, 0.22f}, 0.04f, 0.3f, 1);
    b.RoundedBox({0.f, 1.5f, 3.0f}, {0.5f, 0.44f, 0.36f}, 0.04f, 0.3f, 1);
    // The steering column, up from the dashboard to the wheel's hub at the wheel's tilt.
    const Vector3 hub(-0.5f, 2.0f, 2.7f);
    const float tilt = 35.f * Pi / 180.f;
    const auto column = [hub, tilt](const Vector3& p) {
        const Vector3 d = p - hub;
        return hub + Vector3(d.x, d.y * std::cos(tilt) - d.z * std::sin(tilt), d.y * std::sin(tilt) + d.z * std::cos(tilt));
    };
    b.LatheAlong({{0.f, 0.f}, {0.f, 0.04f, true}, {0.36f, 0.05f, true}, {0.36f, 0.f, true}}, 12, hub, 2, 0.f, 360.f,
                 false, column);
    b.UseSlot(Interior);
    b.Block({0.f, 1.42f, 2.4f}, {0.36f, 0.24f, 1.0f}); // engine tunnel
    b.Cylinder({-0.1f, 1.68f, 2.62f}, 1, 0.012f, 0.36f, 8); // gear lever
    b.UseSlot(Trim);
    b.RoundedBox({-0.1f, 1.87f, 2.62f}, {0.05f, 0.05f, 0.05f}, 0.02f, 1.f, 2);
    b.Block({0.f, 1.305f, 2.55f}, {2.1f, 0.01f, 1.1f}); // floor mat
    return Finish(b, {0.f, 2.0f, CabCentreZ});
}

std::unique_ptr<engine::Mesh> Hood() {
    enum { Paint, Trim, Chrome };
    const Vector3 origin(0.f, 1.45f, 3.45f);
    ModelBuilder b(3);
    b.UseSlot(Paint);
    // The bonnet's top falls a little towards the grille.
    b.RoundedBox(origin, {2.2f, 0.5f, 0.45f}, 0.08f, 0.15f, 3, [](const Vector3& p) {
        const float up = std::clamp((p.y - 1.2f) / 0.5f, 0.f, 1.f);
        const float ahead = std::clamp((p.z - 3.225f) / 0.45f, 0.f, 1.f);
        return Vector3(p.x, p.y - 0.06f * up * ahead, p.z);
    });
    b.UseSlot(Trim);
    b.Block({0.f, 1.42f, 3.677f}, {1.5f, 0.34f, 0.01f});
    b.UseSlot(Chrome);
    for (int slat = 0; slat < 5; ++slat) b.Block({0.f, 1.29f + 0.065f * slat, 3.686f}, {1.46f, 0.024f, 0.018f});
    b.Block({0.f, 1.605f, 3.684f}, {1.58f, 0.035f, 0.02f});
    b.Block({0.f, 1.235f, 3.684f}, {1.58f, 0.035f, 0.02f});
    for (float side : {-1.f, 1.f}) b.Block({side * 0.775f, 1.42f, 3.684f}, {0.035f, 0.4f, 0.02f});
    return Finish(b, origin);
}

std::unique_ptr<engine::Mesh> Bed() {
    enum { Panel, Trim, Chrome };
    const Vector3 origin(0.f, 1.9f, -1.2f);
    ModelBuilder b(3);
    b.UseSlot(Panel);
    b.RoundedBox(origin, {2.4f, 1.3f, 4.6f}, 0.05f, 0.26f, 2);
    b.UseSlot(Trim);
    for (float side : {-1.f, 1.f}) {
        for (int rib = 0; rib < 8; ++rib) b.Block({side * 1.207f, 1.9f, 0.85f - 0.585f * rib}, {0.02f, 1.18f, 0.05f});
        b.Block({side * 1.21f, 2.52f, -1.2f}, {0.03f, 0.07f, 4.62f});
        b.Block({side * 1.21f, 1.29f, -1.2f}, {0.03f, 0.08f, 4.62f});
    }
    // The rear doors: the split, the frame, hinges.
    b.Block({0.f, 1.9f, -3.503f}, {0.02f, 1.2f, 0.01f});
    b.Block({0.f, 2.52f, -3.51f}, {2.42f, 0.07f, 0.03f});
    b.Block({0.f, 1.29f, -3.51f}, {2.42f, 0.08f, 0.03f});
    for (float side : {-1.f, 1.f}) {
        b.Block({side * 1.19f, 1.9f, -3.51f}, {0.06f, 1.2f, 0.03f});
        for (float y : {1.5f, 1.9f, 2.3f}) b.Block({side * 1.13f, y, -3.515f}, {0.1f, 0.06f, 0.03f});
    }
    b.UseSlot(Chrome);
    for (float x : {-0.85f, -0.3f, 0.3f, 0.85f}) b.Cylinder({x, 1.9f, -3.525f}, 1, 0.016f, 1.14f, 8);
    for (float x : {-0.3f, 0.3f}) b.Block({x, 1.75f, -3.535f}, {0.1f, 0.05f, 0.03f});
    return Finish(b, origin);
}

std::unique_ptr<engine::Mesh> Chassis() {
    enum { Trim, Chrome };
    const Vector3 origin(0.f, 1.0f, 0.f);
    ModelBuilder b(2);
    b.UseSlot(Trim);
    for (float side : {-1.f, 1.f}) b.Block({side * 0.45f, 0.95f, -0.05f}, {0.12f, 0.26f, 7.1f});
    for (float z : {-3.3f, -1.95f, -0.5f, 1.1f, 3.2f}) b.Block({0.f, 0.95f, z}, {0.8f, 0.12f, 0.1f});
    for (float side : {-1.f, 1.f}) {
        for (float axle : {MiddleAxleZ, RearAxleZ}) {
            b.Block({side * 0.7f, WheelRestY, axle}, {0.5f, 0.12f, 0.12f}); // axle housing
            WheelGuard(b, {side * TwinMiddleX, WheelRestY, axle}, 0.58f, TwinGuardWidth, 0.025f,
                       axle == MiddleAxleZ ? 0.f : -100.f, axle == MiddleAxleZ ? 100.f : 0.f);
        }
        b.Block({side * 0.7f, WheelRestY, FrontAxleZ}, {0.5f, 0.12f, 0.12f});
        b.Block({side * TwinMiddleX, 0.62f, -3.2f}, {TwinGuardWidth + 0.02f, 0.5f, 0.02f}); // mud flap
        // A tandem guard between the rear axles.
        b.Block({side * TwinMiddleX, 1.2f, -1.95f}, {TwinGuardWidth + 0.02f, 0.025f, 0.3f});
    }
    // Rear lamp bar and the battery box across from the fuel tank.
    b.RoundedBox({0.f, 1.05f, -3.57f}, {2.3f, 0.3f, 0.08f}, 0.02f, 0.4f, 1);
    b.RoundedBox({0.85f, 0.92f, 0.35f}, {0.42f, 0.45f, 0.8f}, 0.03f, 0.3f, 1);
    b.UseSlot(Chrome);
    b.Cylinder({-0.86f, 0.9f, 0.35f}, 2, 0.25f, 1.4f, 24);
    b.Cylinder({-0.86f, 0.9f, 0.35f}, 2, 0.262f, 0.06f, 24); // straps
    b.Cylinder({-0.86f, 0.9f, 0.85f}, 2, 0.262f, 0.06f, 24);
    b.Cylinder({-0.86f, 0.9f, -0.15f}, 2, 0.262f, 0.06f, 24);
    b.Cylinder({0.9f, 0.6f, 0.35f}, 2, 0.1f, 0.8f, 12); // air tank
    return Finish(b, origin);
}

std::unique_ptr<engine::Mesh> Door(float side) {
    enum { Paint, Chrome, Trim };
    const Vector3 origin(side * 1.17f, 1.95f, 2.3f);
    ModelBuilder b(3);
    b.UseSlot(Paint);
    b.RoundedBox({origin.x, 1.775f, 2.3f}, {0.05f, 0.75f, 1.2f}, 0.02f, 0.15f, 2);
    // The window frame.
    b.Block({origin.x, 2.675f, 2.3f}, {0.05f, 0.05f, 1.2f});
    b.Block({origin.x, 2.41f, 1.765f}, {0.05f, 0.52f, 0.07f});
    b.Block({origin.x, 2.41f, 2.835f}, {0.05f, 0.52f, 0.07f});
    b.UseSlot(Chrome);
    b.Block({origin.x + side * 0.035f, 2.0f, 1.86f}, {0.02f, 0.04f, 0.2f});
    b.UseSlot(Trim);
    // The mirror on its arm ahead of the window.
    b.Block({origin.x + side * 0.14f, 2.25f, 2.92f}, {0.26f, 0.03f, 0.03f});
    b.Block({origin.x + side * 0.14f, 2.6f, 2.92f}, {0.26f, 0.03f, 0.03f});
    b.RoundedBox({origin.x + side * 0.3f, 2.42f, 2.93f}, {0.08f, 0.42f, 0.2f}, 0.03f, 0.2f, 2);
    b.UseSlot(Chrome);
    b.Block({origin.x + side * 0.3f, 2.42f, 2.885f}, {0.06f, 0.38f, 0.02f});
    return Finish(b, origin);
}

std::unique_ptr<engine::Mesh> BumperFront() {
    enum { Chrome, Trim };
    const Vector3 origin(0.f, 0.8f, 3.68f);
    ModelBuilder b(2);
    const auto wrap = [](const Vector3& p) {
        const float across = std::fabs(p.x) / 1.2f;
        return Vector3(p.x, p.y, p.z - 0.16f * across * across * across * across);
    };
    b.UseSlot(Chrome);
    b.RoundedBox(origin, {2.4f, 0.3f, 0.18f}, 0.06f, 0.15f, 3, wrap);
    b.UseSlot(Trim);
    b.Block({0.f, 0.8f, 3.772f}, {0.56f, 0.13f, 0.01f}); // plate
    return Finish(b, origin);
}

std::unique_ptr<engine::Mesh> BumperRear() {
    const Vector3 origin(0.f, 0.8f, -3.65f);
    ModelBuilder b(1);
    b.RoundedBox(origin, {2.4f, 0.3f, 0.15f}, 0.04f, 0.15f, 2);
    b.Block({0.f, 0.8f, -3.728f}, {0.56f, 0.13f, 0.01f});
    return Finish(b, origin);
}

std::unique_ptr<engine::Mesh> Windshield() {
    const Vector3 origin(0.f, 2.35f, 3.26f);
    ModelBuilder b(1);
    b.RoundedBox({0.f, 2.33f, 3.263f}, {2.02f, 0.6f, 0.01f}, 0.005f, 0.3f, 1, CabSlope);
    return Finish(b, origin);
}

std::unique_ptr<engine::Mesh> SideWindow() {
    ModelBuilder b(1);
    b.RoundedBox({0.f, 0.01f, 0.f}, {0.01f, 0.5f, 1.0f}, 0.004f, 0.5f, 1);
    return Finish(b, {0.f, 0.f, 0.f});
}

// A lamp facing +z (`facing` -1: -z): the lens in slot 0 (the slot a lamp lights and breaks)
// and, with `housing`, a frame round it in slot 1.
std::unique_ptr<engine::Mesh> Lamp(float width, float height, float facing, bool housing) {
    ModelBuilder b(housing ? 2 : 1);
    const float radius = std::min(width, height) * 0.2f;
    b.RoundedBox({0.f, 0.f, 0.f}, {width, height, 0.05f}, radius, 0.1f, 2, [facing](const Vector3& p) {
        // The lens bulges outwards.
        const float bulge = p.z * facing > 0.f ? 0.012f : 0.f;
        return Vector3(p.x, p.y, p.z + facing * bulge);
    });
    if (housing) {
        b.UseSlot(1);
        b.RoundedBox({0.f, 0.f, -facing * 0.018f}, {width + 0.04f, height + 0.04f, 0.03f}, 0.015f, 0.2f, 1);
    }
    return Finish(b, {0.f, 0.f, 0.f});
}

// A tyre of `halfWidth` (the front's 0.19 m; the rear twins' narrower, so a pair fits between
// the frame and the body's side).
std::unique_ptr<engine::Mesh> Tyre(float halfWidth) {
    ModelBuilder b(1);
    const float k = halfWidth / 0.19f;
    // Bead, bulging sidewall, rounded shoulder, three ribs split by two grooves; the inside
    // closes against the rim.
    std::vector<ProfilePoint> half = {
        {-0.16f, 0.31f},  {-0.182f, 0.35f}, {-0.19f, 0.40f},  {-0.187f, 0.45f},
        {-0.176f, 0.485f}, {-0.158f, 0.508f}, {-0.135f, 0.519f}, {-0.12f, 0.52f, true},
        {-0.07f, 0.52f, true}, {-0.07f, 0.50f, true}, {-0.045f, 0.50f, true}, {-0.045f, 0.52f, true},
    };
    for (ProfilePoint& point : half) point.X *= k;
    std::vector<ProfilePoint> profile = half;
    for (auto it = half.rbegin(); it != half.rend(); ++it) profile.push_back({-it->X, it->R, it->Crease});
    profile.back().Crease = true;
    profile.push_back({-0.16f * k, 0.31f, true});
    // Tread blocks: the ribs' surface dips into a lateral groove every 15 degrees, the middle
    // rib offset by half a block.
    const float middleRib = 0.045f * k;
    const auto tread = [middleRib](const Vector3& p) {
        const float r = std::sqrt(p.y * p.y + p.z * p.z);
        if (r < WheelRadius - 0.001f) return p;
        float turn = std::atan2(p.z, p.y) / (2.f * Pi) * 24.f + (std::fabs(p.x) < middleRib ? 0.5f : 0.f);
        turn -= std::floor(turn);
        if (turn > 0.25f) return p;
        const float scale = (r - 0.014f) / r;
        return Vector3(p.x, p.y * scale, p.z * scale);
    };
    b.Lathe(profile, 96, {0.f, 0.f, 0.f}, 0.f, 360.f, false, tread);
    return Finish(b, {0.f, 0.f, 0.f});
}

// A steel wheel, outboard face towards +x (`mirror`: towards -x, the left side), `scale`
// of the front's width across.
std::unique_ptr<engine::Mesh> Rim(bool mirror, float scale = 1.f) {
    ModelBuilder b(1);
    std::vector<ProfilePoint> profile = {{-0.16f, 0.29f},
                                         {-0.16f, 0.325f, true},
                                         {-0.14f, 0.325f, true},
                                         {-0.125f, 0.31f, true},
                                         {0.13f, 0.31f, true},
                                         {0.15f, 0.33f, true},
                                         {0.17f, 0.33f, true},
                                         {0.17f, 0.30f, true},
                                         {0.14f, 0.27f, true},
                                         {0.105f, 0.23f},
                                         {0.09f, 0.19f},
                                         {0.09f, 0.13f, true},
                                         {0.14f, 0.12f, true},
                                         {0.155f, 0.09f},
                                         {0.168f, 0.05f},
                                         {0.172f, 0.f}};
    for (ProfilePoint& point : profile) point.X *= scale;
    b.Lathe(profile, 48, {0.f, 0.f, 0.f}, 0.f, 360.f, mirror);
    const float face = mirror ? -1.f : 1.f;
    for (int nut = 0; nut < 10; ++nut) {
        const float angle = 2.f * Pi * nut / 10.f;
        b.Cylinder({face * 0.1f * scale, 0.16f * std::cos(angle), 0.16f * std::sin(angle)}, 0, 0.016f, 0.03f, 6);
    }
    return Finish(b, {0.f, 0.f, 0.f});
}

// The outer wheel of a rear twin, outboard face towards +x (`mirror`: -x): a deep dish whose
// disc sits at its inboard edge, where it bolts to the inner wheel's, so from outside the eye
// looks down the barrel to the nuts.
std::unique_ptr<engine::Mesh> TwinOuterRim(bool mirror) {
    ModelBuilder b(1);
    const float w = TwinHalfWidth - 0.025f; // the rim's half width inside the tyre's beads
    const float disc = -w - 0.005f;         // the disc's outboard face
    b.Lathe({{-w - 0.02f, 0.29f},
             {-w - 0.02f, 0.325f, true},
             {-w, 0.325f, true},
             {-w + 0.015f, 0.31f, true},
             {w - 0.015f, 0.31f, true},
             {w, 0.33f, true},
             {w + 0.02f, 0.33f, true},
             {w + 0.02f, 0.30f, true},
             {w - 0.01f, 0.285f, true},
             {disc + 0.02f, 0.285f, true},
             {disc, 0.26f},
             {disc, 0.13f, true},
             {disc + 0.05f, 0.12f, true},
             {disc + 0.065f, 0.09f},
             {disc + 0.078f, 0.05f},
             {disc + 0.082f, 0.f}},
            48, {0.f, 0.f, 0.f}, 0.f, 360.f, mirror);
    const float face = mirror ? -1.f : 1.f;
    for (int nut = 0; nut < 10; ++nut) {
        const float angle = 2.f * Pi * nut / 10.f;
        b.Cylinder({face * (disc + 0.012f), 0.16f * std::cos(angle), 0.16f * std::sin(angle)}, 0, 0.016f, 0.03f, 6);
    }
    return Finish(b, {0.f, 0.f, 0.f});
}

} // namespace

std::vector<TruckModel::Part> TruckModel::Parts() {
    std::vector<Part> parts;
    parts.push_back({"Cab", Cab()});
    parts.push_back({"CabInterior", CabInterior()});
    parts.push_back({"Hood", Hood()});
    parts.push_back({"Bed", Bed()});
    parts.push_back({"Chassis", Chassis()});
    parts.push_back({"DoorLeft", Door(-1.f)});
    parts.push_back({"DoorRight", Door(1.f)});
    parts.push_back({"BumperFront", BumperFront()});
    parts.push_back({"BumperRear", BumperRear()});
    parts.push_back({"Windshield", Windshield()});
    parts.push_back({"SideWindow", SideWindow()});
    parts.push_back({"Headlight", Lamp(0.4f, 0.2f, 1.f, true)});
    parts.push_back({"TailLight", Lamp(0.3f, 0.18f, -1.f, true)});
    parts.push_back({"IndicatorFront", Lamp(0.1f, 0.16f, 1.f, false)});
    parts.push_back({"IndicatorRear", Lamp(0.3f, 0.08f, -1.f, false)});
    parts.push_back({"ReverseLight", Lamp(0.2f, 0.12f, -1.f, false)});
    parts.push_back({"Tyre", Tyre(0.19f)});
    parts.push_back({"RimLeft", Rim(true)});
    parts.push_back({"RimRight", Rim(false)});
    parts.push_back({"TwinTyre", Tyre(TwinHalfWidth)});
    parts.push_back({"TwinRimLeft", TwinOuterRim(true)});
    parts.push_back({"TwinRimRight", TwinOuterRim(false)});
    // The inner twin's disc faces the outer's, outboard.
    parts.push_back({"TwinInnerRimLeft", Rim(true, TwinHalfWidth / 0.19f)});
    parts.push_back({"TwinInnerRimRight", Rim(false, TwinHalfWidth / 0.19f)});
    return parts;
}

} // namespace tools
