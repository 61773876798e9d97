#pragma once
// Triangles of one material for the batched roadside meshes (RoadsideRow, RoadBuilder): boxes,
// prisms, cones and low-poly trees appended to a shared mesh, every triangle with vertices of
// its own so that the normals stay flat (a faceted look, no smoothing across a box's edges).
// Vertices are in the caller's frame (y up); a triangle (p, q, r) faces the side that
// (q - p) x (r - p) points to.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace game {

struct PropMeshBatch {
    engine::Mesh& Mesh;
    std::vector<std::uint32_t> Triangles;

    void Triangle(const engine::Vector3& p, const engine::Vector3& q, const engine::Vector3& r) {
        const auto base = static_cast<std::uint32_t>(Mesh.Vertices.size());
        Mesh.Vertices.insert(Mesh.Vertices.end(), {p, q, r});
        Mesh.UV.insert(Mesh.UV.end(), {{0.f, 0.f}, {0.f, 1.f}, {1.f, 0.f}});
        Triangles.insert(Triangles.end(), {base, base + 1, base + 2});
    }
    // Four corners, p and q along one edge, r across from p and t from q.
    void Quad(const engine::Vector3& p, const engine::Vector3& q, const engine::Vector3& r, const engine::Vector3& t) {
        Triangle(p, q, r);
        Triangle(r, q, t);
    }
    // A box from `low` to `high` without a bottom face.
    void Box(const engine::Vector3& low, const engine::Vector3& high) {
        const auto v = [&](int x, int y, int z) {
            return engine::Vector3(x ? high.x : low.x, y ? high.y : low.y, z ? high.z : low.z);
        };
        Quad(v(0, 1, 0), v(0, 1, 1), v(1, 1, 0), v(1, 1, 1)); // top
        Quad(v(0, 0, 0), v(0, 1, 0), v(1, 0, 0), v(1, 1, 0)); // start
        Quad(v(1, 0, 1), v(1, 1, 1), v(0, 0, 1), v(0, 1, 1)); // end
        Quad(v(0, 0, 1), v(0, 1, 1), v(0, 0, 0), v(0, 1, 0)); // one side
        Quad(v(1, 0, 0), v(1, 1, 0), v(1, 0, 1), v(1, 1, 1)); // the other
    }
    // A prism of `sides` around the vertical through `base`, from base.y to base.y + height.
    void Prism(const engine::Vector3& base, float radius, float height, int sides) {
        for (int i = 0; i < sides; ++i) {
            const engine::Vector3 a = base + Around(i, sides, radius), b = base + Around(i + 1, sides, radius);
            const engine::Vector3 up(0.f, height, 0.f);
            Quad(a, a + up, b, b + up);
        }
    }
    // A cone of `sides` standing on a disc at `base`, with its underside closed.
    void Cone(const engine::Vector3& base, float radius, float height, int sides, float twist) {
        const engine::Vector3 apex = base + engine::Vector3(0.f, height, 0.f);
        for (int i = 0; i < sides; ++i) {
            const engine::Vector3 a = base + Around(i, sides, radius, twist), b = base + Around(i + 1, sides, radius, twist);
            Triangle(a, apex, b);
            Triangle(base, a, b);
        }
    }
    // A low-poly tree of crown radius `crown` and height `tall` standing at `base`: a six-sided
    // trunk into `trunk`, a crown of two seven-sided cones into `leaves` (which may be the same).
    static float TrunkRadius(float crown) { return std::max(0.12f, crown * 0.09f); }
    static void Tree(PropMeshBatch& trunk, PropMeshBatch& leaves, const engine::Vector3& base, float crown, float tall,
                     float twist) {
        trunk.Prism(base, TrunkRadius(crown), tall * 0.35f, 6);
        leaves.Cone(base + engine::Vector3(0.f, tall * 0.22f, 0.f), crown, tall * 0.55f, 7, twist);
        leaves.Cone(base + engine::Vector3(0.f, tall * 0.5f, 0.f), crown * 0.72f, tall * 0.5f, 7, twist + 0.45f);
    }
    static engine::Vector3 Around(int i, int sides, float radius, float twist = 0.f) {
        const float angle = twist + 2.f * engine::math::Pi * static_cast<float>(i) / static_cast<float>(sides);
        return engine::Vector3(std::cos(angle) * radius, 0.f, std::sin(angle) * radius);
    }
};

} // namespace game
