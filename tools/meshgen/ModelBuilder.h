#pragma once
// Builds a many-part mesh from shaped primitives, one material slot at a time. Each
// primitive is smooth over its own surface (its coincident vertices are welded) and meets
// the others along hard edges, so the normals come out smooth on curved panels and sharp
// where one piece sits on another.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace tools {

using engine::Vector3;

// One point of a lathe profile: `x` along the axle, `r` from it. A crease point starts a new
// smooth run, so the surface folds sharply there.
struct ProfilePoint {
    float X = 0.f;
    float R = 0.f;
    bool Crease = false;
};

// A rectangular hole in one face of a box (a window's opening): the face across axis `Axis`
// (0 x, 1 y, 2 z) on the `Sign` side, over `Min`..`Max` of the face's two other axes taken in
// turn after it ((Axis + 1) % 3, then (Axis + 2) % 3), in the mesh's frame before any warp.
struct Opening {
    int Axis = 0;
    float Sign = 1.f;
    engine::Vector2 Min{0.f};
    engine::Vector2 Max{0.f};
};

class ModelBuilder {
public:
    // Moves a point of a primitive (in the mesh's frame) after it is laid out: shears,
    // tapers, bends.
    using Warp = std::function<Vector3(const Vector3&)>;

    explicit ModelBuilder(int slots);

    // The material slot the next primitives draw with.
    void UseSlot(int slot) { _Slot = slot; }

    // A box of `size` about `centre` with its edges and corners rounded to `radius` (0: sharp
    // and flat-faced). The flat parts are split into cells of about `cell` metres so a dent
    // has vertices to move; each rounded edge gets `bevelSteps` rows.
    void RoundedBox(const Vector3& centre, const Vector3& size, float radius, float cell, int bevelSteps = 3,
                    const Warp& warp = {});
    // The same with holes cut in its faces: the cells are split along each opening's edges
    // and the cells inside it left out.
    void RoundedBox(const Vector3& centre, const Vector3& size, float radius, float cell, int bevelSteps,
                    const std::vector<Opening>& openings, const Warp& warp = {});
    // A flat-faced box seen from inside only (a room's walls, floor and ceiling), with holes
    // where the openings are.
    void Shell(const Vector3& centre, const Vector3& size, const std::vector<Opening>& openings, const Warp& warp = {});
    // One side of a flat rectangle facing along axis `axis` (0 x, 1 y, 2 z) towards `sign`,
    // `size` its full size (the component along the axis unused): seen from the front only,
    // so it darkens a window from outside and leaves the view out of the cab clear.
    void Face(const Vector3& centre, const Vector3& size, int axis, float sign, const Warp& warp = {});
    // A flat-shaded box, for small trim (slats, brackets, handles).
    void Block(const Vector3& centre, const Vector3& size, const Warp& warp = {});
    // The profile turned about an axle along x through `centre`, from `fromDegrees` to
    // `toDegrees` (0 is +y, 90 is +z) in `segments` steps. The profile's outside is on its
    // left as it runs with x to the right and the radius up. `mirror` flips x (the other
    // side of the vehicle).
    void Lathe(const std::vector<ProfilePoint>& profile, int segments, const Vector3& centre, float fromDegrees = 0.f,
               float toDegrees = 360.f, bool mirror = false, const Warp& warp = {});
    // The same about an axle along axis 0 (x), 1 (y) or 2 (z); x and the angles as above in
    // the turned frame.
    void LatheAlong(const std::vector<ProfilePoint>& profile, int segments, const Vector3& centre, int axis,
                    float fromDegrees = 0.f, float toDegrees = 360.f, bool mirror = false, const Warp& warp = {});
    // A capped cylinder along axis 0 (x), 1 (y) or 2 (z), `segments` round.
    void Cylinder(const Vector3& centre, int axis, float radius, float length, int segments);

    // The mesh: one sub-mesh per slot in slot order, smooth normals within each primitive,
    // texture coordinates from the position, bounds computed.
    std::unique_ptr<engine::Mesh> Build() const;
    int VertexCount() const { return static_cast<int>(_Vertices.size()); }

private:
    void Box(const Vector3& centre, const Vector3& size, float radius, float cell, int bevelSteps,
             const std::vector<Opening>& openings, bool inward, const Warp& warp);
    // Adds the quad (a, b, c, d round its edge) facing `outside`, whichever way it was given.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const Vector3& outside);
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vector3& outside);
    // Merges the vertices from `first` on that share a position, rewriting the triangles
    // added since `firstIndex` of the current slot.
    void Weld(std::size_t first, std::size_t firstIndex);
    // Drops the vertices from `first` on that no triangle of the current slot uses (those
    // inside an opening).
    void DropUnused(std::size_t first, std::size_t firstIndex);

    std::vector<Vector3> _Vertices;
    std::vector<std::vector<std::uint32_t>> _Triangles;
    int _Slot = 0;
};

} // namespace tools
