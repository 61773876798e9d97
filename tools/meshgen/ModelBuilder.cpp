/*
 * Builds meshes from boxes, single faces and turned profiles. Each shape appends vertices to one
 * shared list and triangles to the list of the current slot, passing its faces through Quad and
 * Triangle, which choose the winding from a given outside direction. Shapes with rounding or
 * openings are then tidied by Weld and DropUnused, which touch just what was added since the shape
 * began. Build finally joins the slot lists into one mesh with a submesh per slot, and derives
 * normals, texture coordinates and bounds.
 */
#include "tools/meshgen/ModelBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

namespace tools {
namespace {

constexpr float Pi = 3.14159265358979f;

// Coordinates along one axis of a rounded box: even cells over the flat part, then rows
// spaced so the rounded edge is cut into equal angles.
std::vector<float> AxisSamples(float half, float radius, float cell, int bevelSteps) {
    // Samples come out in rising order, which the cell loops and the later insertion of opening
    // edges depend on.
    std::vector<float> samples;
    const float inner = std::max(half - radius, 0.f);
    if (radius > 0.f) {
        // Box pulls these points onto the rounding by direction from the inner box, so a tangent
        // spacing gives equal angles. With half 1, radius 0.2 and two steps the rows are -1,
        // -0.883 and then the flat part from -0.8.
        for (int k = bevelSteps; k >= 1; --k)
            samples.push_back(-inner - radius * std::tan(0.25f * Pi * static_cast<float>(k) / bevelSteps));
    }
    const float flat = radius > 0.f ? inner : half;
    // Rounds to the nearest whole number of cells, at least one: a flat length of 1.6 with cell
    // 0.5 gives 3. A huge cell therefore means a single cell per side.
    const int cells = std::max(1, static_cast<int>(std::lround(2.f * flat / std::max(cell, 0.01f))));
    if (flat > 0.f || radius <= 0.f) {
        for (int k = 0; k <= cells; ++k) samples.push_back(-flat + 2.f * flat * static_cast<float>(k) / cells);
    } else {
        // The rounding uses up the whole side, so one middle row replaces a flat part of zero
        // width, which would repeat the same coordinate.
        samples.push_back(0.f);
    }
    if (radius > 0.f) {
        for (int k = 1; k <= bevelSteps; ++k)
            samples.push_back(inner + radius * std::tan(0.25f * Pi * static_cast<float>(k) / bevelSteps));
    }
    return samples;
}

float Component(const Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }
void SetComponent(Vector3& v, int axis, float value) {
    if (axis == 0) v.x = value;
    else if (axis == 1) v.y = value;
    else v.z = value;
}

} // namespace

// At least one slot list exists, even for a count of zero or less.
ModelBuilder::ModelBuilder(int slots) : _Triangles(static_cast<std::size_t>(std::max(slots, 1))) {}

// Appends one triangle to the current slot, swapping two corners if its normal points away from
// outside. The normal comes from the stored, already warped vertices while callers pass an
// unwarped direction, so a warp must not mirror a shape or turn a face by a right angle or more.
void ModelBuilder::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vector3& outside) {
    if (a == b || b == c || a == c) return;
    const Vector3 normal = glm::cross(_Vertices[b] - _Vertices[a], _Vertices[c] - _Vertices[a]);
    // Drops slivers by area, since corners with different indices can still coincide, as where a
    // turned profile meets its axis.
    if (glm::dot(normal, normal) < 1e-14f) return;
    auto& list = _Triangles[static_cast<std::size_t>(_Slot)];
    if (glm::dot(normal, outside) >= 0.f) list.insert(list.end(), {a, b, c});
    else list.insert(list.end(), {a, c, b});
}

// Corners go round the edge in order, and the split runs from a to c. Each half is turned and
// tested by itself, so a quad with one collapsed side still leaves one good triangle.
void ModelBuilder::Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const Vector3& outside) {
    Triangle(a, b, c, outside);
    Triangle(a, c, d, outside);
}

// Merges vertices from first onwards that agree to about 1e-5, so that faces meeting at a rounded
// edge share vertices and shade smoothly. Triangles are rewritten in the current slot alone, so
// the slot must not change while a shape is being added.
void ModelBuilder::Weld(std::size_t first, std::size_t firstIndex) {
    std::map<std::tuple<long, long, long>, std::uint32_t> seen;
    std::vector<std::uint32_t> remap(_Vertices.size() - first);
    std::vector<Vector3> kept;
    for (std::size_t i = first; i < _Vertices.size(); ++i) {
        const Vector3& p = _Vertices[i];
        const auto key = std::make_tuple(std::lround(p.x * 1e5f), std::lround(p.y * 1e5f), std::lround(p.z * 1e5f));
        // The index offered is the one the vertex gets if it is new; otherwise emplace returns the
        // earlier entry. With first 10 and a third vertex equal to the first, remap becomes 10,
        // 11, 10.
        auto [it, added] = seen.emplace(key, static_cast<std::uint32_t>(first + kept.size()));
        if (added) kept.push_back(p);
        remap[i - first] = it->second;
    }
    _Vertices.resize(first);
    _Vertices.insert(_Vertices.end(), kept.begin(), kept.end());
    auto& list = _Triangles[static_cast<std::size_t>(_Slot)];
    std::vector<std::uint32_t> rewritten(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(firstIndex));
    for (std::size_t i = firstIndex; i + 2 < list.size(); i += 3) {
        std::uint32_t t[3];
        for (int k = 0; k < 3; ++k) t[k] = list[i + k] >= first ? remap[list[i + k] - first] : list[i + k];
        // A triangle whose corners were merged has no area left and is dropped.
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
        rewritten.insert(rewritten.end(), {t[0], t[1], t[2]});
    }
    list = std::move(rewritten);
}

void ModelBuilder::RoundedBox(const Vector3& centre, const Vector3& size, float radius, float cell, int bevelSteps,
                              const Warp& warp) {
    Box(centre, size, radius, cell, bevelSteps, {}, false, warp);
}

void ModelBuilder::RoundedBox(const Vector3& centre, const Vector3& size, float radius, float cell, int bevelSteps,
                              const std::vector<Opening>& openings, const Warp& warp) {
    Box(centre, size, radius, cell, bevelSteps, openings, false, warp);
}

void ModelBuilder::Shell(const Vector3& centre, const Vector3& size, const std::vector<Opening>& openings,
                         const Warp& warp) {
    // No radius and a cell far larger than a usual box give one cell per side, apart from the rows
    // that openings add. The true turns the faces inwards.
    Box(centre, size, 0.f, 1e3f, 0, openings, true, warp);
}

// Lays a grid on each of the six faces, leaves out the cells inside openings and, with a radius,
// pulls the points onto the rounded form. Both faces of an axis and their neighbours use the same
// samples, so the rows meet along shared edges and can be welded.
void ModelBuilder::Box(const Vector3& centre, const Vector3& size, float radius, float cell, int bevelSteps,
                       const std::vector<Opening>& openings, bool inward, const Warp& warp) {
    const Vector3 half = size * 0.5f;
    // The radius cannot exceed half the shortest side, or the inner box would turn inside out.
    radius = std::clamp(radius, 0.f, std::min({half.x, half.y, half.z}));
    // These marks let the clean-up steps leave earlier shapes alone.
    const std::size_t first = _Vertices.size();
    const std::size_t firstIndex = _Triangles[static_cast<std::size_t>(_Slot)].size();
    std::vector<float> samples[3];
    for (int axis = 0; axis < 3; ++axis) samples[axis] = AxisSamples(Component(half, axis), radius, cell, bevelSteps);
    const Vector3 inner = glm::max(half - Vector3(radius), Vector3(0.f));
    // Each opening's edges become rows of vertices, so its hole is whole cells.
    for (const Opening& opening : openings) {
        // An opening's x and y limits belong to the two axes that follow its own in cyclic order:
        // for Axis 1 they are z and x.
        const int u = (opening.Axis + 1) % 3;
        const int v = (opening.Axis + 2) % 3;
        for (const auto& [axis, value] : {std::pair{u, opening.Min.x}, std::pair{u, opening.Max.x},
                                          std::pair{v, opening.Min.y}, std::pair{v, opening.Max.y}}) {
            // Openings are given in the mesh frame, while samples are relative to the box's
            // centre.
            const float local = value - Component(centre, axis);
            const float flat = radius > 0.f ? Component(inner, axis) : Component(half, axis);
            // An edge on or beyond the border of the flat part adds no row, so the rounding keeps
            // its even spacing.
            if (std::fabs(local) >= flat - 1e-4f) continue;
            auto& list = samples[axis];
            const bool present = std::any_of(list.begin(), list.end(),
                                             [local](float s) { return std::fabs(s - local) < 1e-4f; });
            // Inserted in sorted place because neighbouring samples form the cells. Samples -1 and
            // 1 with an opening from -0.2 to 0.4 become -1, -0.2, 0.4, 1, and the cell around 0.1
            // is the hole.
            if (!present) list.insert(std::upper_bound(list.begin(), list.end(), local), local);
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (float sign : {-1.f, 1.f}) {
            Vector3 outside(0.f);
            SetComponent(outside, axis, inward ? -sign : sign);
            const auto& su = samples[u];
            const auto& sv = samples[v];
            // A cell is left out when its middle lies in an opening of this face.
            const auto open = [&](float cu, float cv) {
                const float pu = cu + Component(centre, u);
                const float pv = cv + Component(centre, v);
                return std::any_of(openings.begin(), openings.end(), [&](const Opening& o) {
                    return o.Axis == axis && o.Sign * sign > 0.f && pu > o.Min.x && pu < o.Max.x && pv > o.Min.y &&
                           pv < o.Max.y;
                });
            };
            const std::uint32_t base = static_cast<std::uint32_t>(_Vertices.size());
            for (float cu : su) {
                for (float cv : sv) {
                    Vector3 p(0.f);
                    SetComponent(p, axis, sign * Component(half, axis));
                    SetComponent(p, u, cu);
                    SetComponent(p, v, cv);
                    if (radius > 0.f) {
                        // The core is the nearest point of the inner box. A face point lies at
                        // least one radius from it, so normalize never gets a zero vector. With
                        // half 1 and radius 0.2 the corner (1, 1, 1) moves to about 0.915 on each
                        // axis.
                        const Vector3 core = glm::clamp(p, -inner, inner);
                        p = core + radius * glm::normalize(p - core);
                    }
                    p += centre;
                    // The warp comes last, so grid, openings and rounding are all worked out on
                    // the plain box.
                    _Vertices.push_back(warp ? warp(p) : p);
                }
            }
            const std::uint32_t rows = static_cast<std::uint32_t>(sv.size());
            for (std::uint32_t i = 0; i + 1 < su.size(); ++i) {
                for (std::uint32_t j = 0; j + 1 < rows; ++j) {
                    if (open(0.5f * (su[i] + su[i + 1]), 0.5f * (sv[j] + sv[j + 1]))) continue;
                    // Points were stored with v running fastest, so one step along u is a jump of
                    // rows.
                    const std::uint32_t a = base + i * rows + j;
                    Quad(a, a + rows, a + rows + 1, a + 1, outside);
                }
            }
        }
    }
    // Without a radius each face keeps its own vertices, which leaves the box's edges sharp.
    // Welding only shortens the tail of both lists, so first and firstIndex still hold for the
    // next step.
    if (radius > 0.f) Weld(first, firstIndex);
    if (!openings.empty()) DropUnused(first, firstIndex);
}

// Removes vertices that no triangle uses, such as those in the middle of a hole several cells
// wide. As in Weld, the current slot is the one searched for uses.
void ModelBuilder::DropUnused(std::size_t first, std::size_t firstIndex) {
    auto& list = _Triangles[static_cast<std::size_t>(_Slot)];
    constexpr std::uint32_t Unused = ~0u;
    std::vector<std::uint32_t> remap(_Vertices.size() - first, Unused);
    // The 0 is merely a mark for "used"; the next loop replaces it with the new index.
    for (std::size_t i = firstIndex; i < list.size(); ++i)
        if (list[i] >= first) remap[list[i] - first] = 0;
    std::size_t kept = first;
    for (std::size_t i = first; i < _Vertices.size(); ++i) {
        if (remap[i - first] == Unused) continue;
        remap[i - first] = static_cast<std::uint32_t>(kept);
        // Compacting in place works because kept never runs ahead of i.
        _Vertices[kept++] = _Vertices[i];
    }
    _Vertices.resize(kept);
    for (std::size_t i = firstIndex; i < list.size(); ++i)
        if (list[i] >= first) list[i] = remap[list[i] - first];
}

// Adds one flat, one-sided rectangle through the centre, facing along sign. The size along the
// axis itself is not used.
void ModelBuilder::Face(const Vector3& centre, const Vector3& size, int axis, float sign, const Warp& warp) {
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    Vector3 outside(0.f);
    SetComponent(outside, axis, sign);
    const std::uint32_t base = static_cast<std::uint32_t>(_Vertices.size());
    for (float du : {-0.5f, 0.5f}) {
        for (float dv : {-0.5f, 0.5f}) {
            Vector3 p = centre;
            SetComponent(p, u, Component(centre, u) + du * Component(size, u));
            SetComponent(p, v, Component(centre, v) + dv * Component(size, v));
            _Vertices.push_back(warp ? warp(p) : p);
        }
    }
    // The loops store the corners as (-,-), (-,+), (+,-), (+,+), so 0, 2, 3, 1 is the order round
    // the edge.
    Quad(base, base + 2, base + 3, base + 1, outside);
}

void ModelBuilder::Block(const Vector3& centre, const Vector3& size, const Warp& warp) {
    RoundedBox(centre, size, 0.f, 1e3f, 0, warp);
}

void ModelBuilder::Lathe(const std::vector<ProfilePoint>& profile, int segments, const Vector3& centre,
                         float fromDegrees, float toDegrees, bool mirror, const Warp& warp) {
    LatheAlong(profile, segments, centre, 0, fromDegrees, toDegrees, mirror, warp);
}

// Turns a profile of (X along, R out) points about an axis through centre. A profile with fewer
// than two points, or no segments, adds nothing.
void ModelBuilder::LatheAlong(const std::vector<ProfilePoint>& profile, int segments, const Vector3& centre,
                              int axis, float fromDegrees, float toDegrees, bool mirror, const Warp& warp) {
    if (profile.size() < 2 || segments < 1) return;
    const bool closed = std::fabs(toDegrees - fromDegrees) >= 359.999f;
    // A full turn reuses its first ring, while a partial one needs a closing ring: 8 segments make
    // 8 rings over 360 degrees but 9 over 90.
    const int rings = closed ? segments : segments + 1;
    // Local (along, up, forward) to the mesh frame: a rotation, so windings stay true.
    auto place = [axis](const Vector3& local) {
        if (axis == 1) return Vector3(local.z, local.x, local.y);
        if (axis == 2) return Vector3(local.y, local.z, local.x);
        return local;
    };
    auto point = [&](const ProfilePoint& q, int ring) {
        const float angle = (fromDegrees + (toDegrees - fromDegrees) * static_cast<float>(ring) / segments) * Pi / 180.f;
        const Vector3 local(mirror ? -q.X : q.X, q.R * std::cos(angle), q.R * std::sin(angle));
        const Vector3 p = place(local) + centre;
        return warp ? warp(p) : p;
    };
    // Smooth runs of the profile, split at the creases.
    std::size_t start = 0;
    while (start + 1 < profile.size()) {
        // A run ends at the next crease or at the last point. Flags on the first and last points
        // are never consulted.
        std::size_t end = start + 1;
        while (end + 1 < profile.size() && !profile[end].Crease) ++end;
        const std::uint32_t base = static_cast<std::uint32_t>(_Vertices.size());
        const std::uint32_t count = static_cast<std::uint32_t>(end - start + 1);
        for (int ring = 0; ring < rings; ++ring)
            for (std::size_t k = start; k <= end; ++k) _Vertices.push_back(point(profile[k], ring));
        for (int ring = 0; ring < segments; ++ring) {
            const std::uint32_t r0 = base + static_cast<std::uint32_t>(ring) * count;
            const std::uint32_t r1 = base + static_cast<std::uint32_t>(closed ? (ring + 1) % rings : ring + 1) * count;
            // The outside direction is taken at the middle of the segment, where it fits the flat
            // quad best.
            const float angle =
                (fromDegrees + (toDegrees - fromDegrees) * (static_cast<float>(ring) + 0.5f) / segments) * Pi / 180.f;
            for (std::uint32_t k = 0; k + 1 < count; ++k) {
                const ProfilePoint& a = profile[start + k];
                const ProfilePoint& b = profile[start + k + 1];
                // The profile's outside is on its left, x to the right and r up.
                const float nx = -(b.R - a.R) * (mirror ? -1.f : 1.f);
                const float nr = b.X - a.X;
                const Vector3 outside = place(Vector3(nx, nr * std::cos(angle), nr * std::sin(angle)));
                Quad(r0 + k, r1 + k, r1 + k + 1, r0 + k + 1, outside);
            }
        }
        // The crease point starts the next run too, so its vertices are stored twice and the two
        // sides do not share normals.
        start = end;
    }
}

void ModelBuilder::Cylinder(const Vector3& centre, int axis, float radius, float length, int segments) {
    const float h = length * 0.5f;
    // The creases split the profile into a cap, the wall and the other cap, each with its own
    // vertices at the rim.
    LatheAlong({{-h, 0.f}, {-h, radius, true}, {h, radius, true}, {h, 0.f, true}}, segments, centre, axis);
}

std::unique_ptr<engine::Mesh> ModelBuilder::Build() const {
    auto mesh = std::make_unique<engine::Mesh>();
    mesh->Vertices = _Vertices;
    // An empty slot still gets a submesh with Count 0, so submesh numbers match slot numbers.
    for (const auto& list : _Triangles) {
        engine::SubMesh sub;
        sub.First = static_cast<std::uint32_t>(mesh->Triangles.size());
        sub.Count = static_cast<std::uint32_t>(list.size());
        mesh->Triangles.insert(mesh->Triangles.end(), list.begin(), list.end());
        mesh->SubMeshes.push_back(sub);
    }
    mesh->RecalculateNormals();
    mesh->UV.reserve(_Vertices.size());
    // Texture coordinates are a projection of position: one unit of texture spans two units of
    // height, and x and z are added so that walls facing either way get a changing coordinate.
    for (const Vector3& p : _Vertices) mesh->UV.emplace_back(0.5f * (p.x + p.z), 0.5f * p.y);
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace tools
