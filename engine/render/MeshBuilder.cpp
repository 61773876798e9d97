/*
 * Builds box, plane, cylinder and sphere meshes by appending to a fresh Mesh and handing ownership
 * to the caller. Each shape adds vertices through AddVertex, which keeps the position, normal and
 * UV arrays the same length, and then triangles through AddTriangle, which reads those positions
 * back to fix the winding, so a triangle's vertices must exist before it does. Builders therefore
 * pass only a rough outward direction and need not order corners themselves. Finish comes last,
 * because the bounds must cover the complete vertex array. Sub-meshes and levels stay empty, so
 * the whole index list draws as one piece.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Pushes to all three arrays together so that one index addresses position, normal and UV alike.
// Returns the index of the new vertex, for use in AddTriangle.
std::uint32_t AddVertex(Mesh& mesh, const Vector3& position, const Vector3& normal, const Vector2& uv) {
    mesh.Vertices.push_back(position);
    mesh.Normals.push_back(normal);
    mesh.UV.push_back(uv);
    return static_cast<std::uint32_t>(mesh.Vertices.size() - 1);
}

// Appends (a, b, c) facing `outward`, swapping two corners when needed.
void AddTriangle(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vector3& outward) {
    // The sign of the dot product tells which side the corners face. With a = (0,0,0), b =
    // (1,0,0), c = (1,0,1) and outward +Y, the cross product is (0,-1,0) and the dot product -1,
    // so b and c swap. Only the sign counts, so `outward` needs no unit length, but it must not be
    // perpendicular to the face.
    const Vector3 face = glm::cross(mesh.Vertices[b] - mesh.Vertices[a], mesh.Vertices[c] - mesh.Vertices[a]);
    if (glm::dot(face, outward) < 0) std::swap(b, c);
    mesh.Triangles.insert(mesh.Triangles.end(), {a, b, c});
}

// A flat quad with corners centre +- u +- v facing `normal`.
void AddQuad(Mesh& mesh, const Vector3& center, const Vector3& u, const Vector3& v, const Vector3& normal) {
    const std::uint32_t p0 = AddVertex(mesh, center - u - v, normal, {0, 0});
    const std::uint32_t p1 = AddVertex(mesh, center + u - v, normal, {1, 0});
    const std::uint32_t p2 = AddVertex(mesh, center + u + v, normal, {1, 1});
    const std::uint32_t p3 = AddVertex(mesh, center - u + v, normal, {0, 1});
    // Both triangles share the diagonal p0-p2, and with it two vertices, so a quad costs four
    // vertices and six indices.
    AddTriangle(mesh, p0, p1, p2, normal);
    AddTriangle(mesh, p0, p2, p3, normal);
}

// A face of `segments` x `segments` quads: like AddQuad, with inner vertices to bend.
void AddGrid(Mesh& mesh, const Vector3& center, const Vector3& u, const Vector3& v, const Vector3& normal, int segments) {
    // The mesh may already hold other faces, so this face's indices are offset by the vertex count
    // on entry.
    const auto first = static_cast<std::uint32_t>(mesh.Vertices.size());
    for (int j = 0; j <= segments; ++j) {
        for (int i = 0; i <= segments; ++i) {
            const float a = static_cast<float>(i) / segments, b = static_cast<float>(j) / segments;
            // Maps 0..1 to -1..1, so u and v are half extents as in AddQuad; one segment gives
            // just the four corners.
            AddVertex(mesh, center + u * (2 * a - 1) + v * (2 * b - 1), normal, {a, b});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            // Vertices lie row by row, so the next row is `row` indices further on. With 2
            // segments and first = 9, row is 3 and cell (1, 1) starts at 13; its far corner is 13
            // + 3 + 1 = 17, the last of the face's nine vertices.
            const std::uint32_t p0 = first + j * row + i;
            AddTriangle(mesh, p0, p0 + 1, p0 + row + 1, normal);
            AddTriangle(mesh, p0, p0 + row + 1, p0 + row, normal);
        }
    }
}

// Maps a Y-up local point onto `axis` as the long axis.
Vector3 OnAxis(const Vector3& p, MeshAxis axis) {
    // Both mappings are pure rotations, not mirrorings, so they serve positions and normals alike.
    // The local point (0, h, 0) lands on (h, 0, 0) for X and on (0, 0, h) for Z.
    switch (axis) {
    case MeshAxis::X: return {p.y, -p.x, p.z};
    case MeshAxis::Z: return {p.x, -p.z, p.y};
    case MeshAxis::Y: break;
    }
    return p;
}

// Takes the finished mesh and returns the same object. Vertices added after this call would not be
// in the bounds.
std::unique_ptr<Mesh> Finish(std::unique_ptr<Mesh> mesh, const char* name) {
    mesh->Name = name;
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace

// Each face has its own four vertices because its corners need that face's normal. On every face u
// and v are chosen so that the texture is not mirrored when seen from outside; on the four side
// faces v runs up +Y.
std::unique_ptr<Mesh> MeshBuilder::Box(const Vector3& size) {
    auto mesh = std::make_unique<Mesh>();
    const Vector3 h = size * 0.5f;
    AddQuad(*mesh, {h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {1, 0, 0});
    AddQuad(*mesh, {-h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, {-1, 0, 0});
    AddQuad(*mesh, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, 1, 0});
    AddQuad(*mesh, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}, {0, -1, 0});
    AddQuad(*mesh, {0, 0, h.z}, {-h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1});
    AddQuad(*mesh, {0, 0, -h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1});
    return Finish(std::move(mesh), "Box");
}

// Same face order and directions as the other Box. Faces do not share vertices along the edges, so
// code that moves an edge vertex must move its twins at the same position too, or the box opens
// there.
std::unique_ptr<Mesh> MeshBuilder::Box(const Vector3& size, int segments) {
    const int n = std::max(segments, 1);
    auto mesh = std::make_unique<Mesh>();
    const Vector3 h = size * 0.5f;
    AddGrid(*mesh, {h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {1, 0, 0}, n);
    AddGrid(*mesh, {-h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, {-1, 0, 0}, n);
    AddGrid(*mesh, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, 1, 0}, n);
    AddGrid(*mesh, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}, {0, -1, 0}, n);
    AddGrid(*mesh, {0, 0, h.z}, {-h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1}, n);
    AddGrid(*mesh, {0, 0, -h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1}, n);
    return Finish(std::move(mesh), "Box");
}

std::unique_ptr<Mesh> MeshBuilder::Plane(const Vector2& size, int segments) { return Plane(size, segments, segments); }

// The y of `size` is the extent along z. Texture coordinate (0, 0) lies at the -x, -z corner. Cell
// counts below 1 become 1, which also keeps the divisions by nx and nz valid.
std::unique_ptr<Mesh> MeshBuilder::Plane(const Vector2& size, int segmentsX, int segmentsZ) {
    auto mesh = std::make_unique<Mesh>();
    const int nx = std::max(segmentsX, 1), nz = std::max(segmentsZ, 1);
    const Vector3 up(0, 1, 0);
    for (int z = 0; z <= nz; ++z) {
        for (int x = 0; x <= nx; ++x) {
            const float u = static_cast<float>(x) / nx, v = static_cast<float>(z) / nz;
            AddVertex(*mesh, {(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, up, {u, v});
        }
    }
    const auto row = static_cast<std::uint32_t>(nx + 1);
    for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(nz); ++z) {
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(nx); ++x) {
            const std::uint32_t i = z * row + x;
            AddTriangle(*mesh, i, i + 1, i + row + 1, up);
            AddTriangle(*mesh, i, i + row + 1, i + row, up);
        }
    }
    return Finish(std::move(mesh), "Plane");
}

std::unique_ptr<Mesh> MeshBuilder::Cylinder(float radius, float length, int segments, MeshAxis axis) {
    auto mesh = std::make_unique<Mesh>();
    const int n = std::max(segments, 3);
    const float half = length * 0.5f;
    // Side: a ring of vertex pairs, the seam duplicated so texture coordinates wrap.
    const auto sideStart = static_cast<std::uint32_t>(mesh->Vertices.size());
    // Runs to n inclusive: the last pair repeats the first position with u = 1 instead of 0. Each
    // step adds the lower vertex, then the upper one, and the index arithmetic below depends on
    // that order.
    for (int i = 0; i <= n; ++i) {
        const float angle = 2 * math::Pi * static_cast<float>(i) / n;
        const Vector3 radial(std::cos(angle), 0, std::sin(angle));
        const float u = static_cast<float>(i) / n;
        AddVertex(*mesh, OnAxis(radial * radius + Vector3(0, -half, 0), axis), OnAxis(radial, axis), {u, 0});
        AddVertex(*mesh, OnAxis(radial * radius + Vector3(0, half, 0), axis), OnAxis(radial, axis), {u, 1});
    }
    for (int i = 0; i < n; ++i) {
        // a and a + 1 are the lower and upper vertex of this step, a + 2 and a + 3 those of the
        // next. The sum of the two radial normals points out through the middle of the facet; with
        // at least 3 segments they are at most 120 degrees apart, so it cannot vanish.
        const std::uint32_t a = sideStart + 2 * static_cast<std::uint32_t>(i);
        const Vector3 outward = mesh->Normals[a] + mesh->Normals[a + 2];
        AddTriangle(*mesh, a, a + 1, a + 3, outward);
        AddTriangle(*mesh, a, a + 3, a + 2, outward);
    }
    // Caps: a centre vertex and a ring each.
    for (float side : {-1.f, 1.f}) {
        const Vector3 normal = OnAxis({0, side, 0}, axis);
        // Caps do not reuse the side's rim vertices, since their normals point along the axis.
        // With the 2(n + 1) side vertices and n + 2 per cap, 24 segments make 50 + 52 = 102
        // vertices.
        const std::uint32_t center = AddVertex(*mesh, OnAxis({0, side * half, 0}, axis), normal, {0.5f, 0.5f});
        for (int i = 0; i <= n; ++i) {
            const float angle = 2 * math::Pi * static_cast<float>(i) / n;
            const float c = std::cos(angle), s = std::sin(angle);
            AddVertex(*mesh, OnAxis({c * radius, side * half, s * radius}, axis), normal,
                      {0.5f + 0.5f * c, 0.5f + 0.5f * s});
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i) {
            // The ring also has n + 1 vertices, so the last triangle ends at center + n + 1 and no
            // index needs to wrap around.
            AddTriangle(*mesh, center, center + 1 + i, center + 2 + i, normal);
        }
    }
    return Finish(std::move(mesh), "Cylinder");
}

// Lays out m + 1 rows of n + 1 vertices from the top pole to the bottom one. A pole is a whole row
// of vertices at practically one point, each with its own u. The minimum of 2 rings keeps the
// first and last band distinct, so each band loses at most one triangle per cell.
std::unique_ptr<Mesh> MeshBuilder::Sphere(float radius, int segments, int rings) {
    auto mesh = std::make_unique<Mesh>();
    const int n = std::max(segments, 3);
    const int m = std::max(rings, 2);
    for (int r = 0; r <= m; ++r) {
        const float polar = math::Pi * static_cast<float>(r) / m; // 0 at the top
        for (int i = 0; i <= n; ++i) {
            const float azimuth = 2 * math::Pi * static_cast<float>(i) / n;
            const Vector3 normal(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                 std::sin(polar) * std::sin(azimuth));
            AddVertex(*mesh, normal * radius, normal, {static_cast<float>(i) / n, 1.f - static_cast<float>(r) / m});
        }
    }
    const auto row = static_cast<std::uint32_t>(n + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(m); ++r) {
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i) {
            const std::uint32_t a = r * row + i, b = a + 1, c = a + row, d = c + 1;
            // The sphere is centred on the origin, so the sum of a cell's corner positions points
            // outwards.
            const Vector3 outward = mesh->Vertices[a] + mesh->Vertices[b] + mesh->Vertices[c] + mesh->Vertices[d];
            // The pole rows have one degenerate triangle per cell; skip it.
            if (r != 0) AddTriangle(*mesh, a, b, d, outward);
            // In the first band a and b meet at the top pole, in the last c and d at the bottom.
            // That leaves 2n(m - 1) triangles: 720 for 24 segments and 16 rings.
            if (r != static_cast<std::uint32_t>(m) - 1) AddTriangle(*mesh, a, d, c, outward);
        }
    }
    return Finish(std::move(mesh), "Sphere");
}

} // namespace engine
