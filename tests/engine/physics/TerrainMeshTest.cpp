#include "engine/physics/TerrainMesh.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/physics/TerrainCollider.h"
#include "engine/render/MeshFilter.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class TerrainMeshTest : public test::PhysicsFixture {
protected:
    // The collider tests' ridge: 3 x 3 samples over 20 x 20 m, corner at (10, 2, 10), and
    // 2 x 2 painted cells of 3 layers.
    TerrainCollider& Hills(bool painted = true) {
        SceneObject& land = CurrentScene().CreateObject("Land");
        land.GetTransform().SetPosition(Vector3(10.f, 2.f, 10.f));
        TerrainCollider& terrain = land.AddComponent<TerrainCollider>();
        terrain.SetHeights(3, Vector3(20.f, 10.f, 20.f), {0.f, 4.f, 0.f, 0.f, 4.f, 0.f, 0.f, 4.f, 2.f});
        if (painted) terrain.SetWeights(2, 3, {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.2f, 0.8f, 0.f, 0.5f, 0.5f});
        land.AddComponent<TerrainMesh>();
        return terrain;
    }
    // The height of the drawn surface above a world point: the triangle under it, interpolated.
    static float DrawnHeight(const Mesh& mesh, const Vector3& corner, float x, float z) {
        const Vector2 p(x - corner.x, z - corner.z);
        for (std::size_t i = 0; i + 2 < mesh.Triangles.size(); i += 3) {
            const Vector3 a = mesh.Vertices[mesh.Triangles[i]], b = mesh.Vertices[mesh.Triangles[i + 1]],
                          c = mesh.Vertices[mesh.Triangles[i + 2]];
            const Vector2 ab(b.x - a.x, b.z - a.z), ac(c.x - a.x, c.z - a.z), ap(p.x - a.x, p.y - a.z);
            const float det = ab.x * ac.y - ab.y * ac.x;
            const float u = (ap.x * ac.y - ap.y * ac.x) / det, v = (ab.x * ap.y - ab.y * ap.x) / det;
            if (u >= -1e-5f && v >= -1e-5f && u + v <= 1.f + 1e-5f) return corner.y + a.y + u * (b.y - a.y) + v * (c.y - a.y);
        }
        return -1000.f;
    }
};

// The drawn surface is the collider's: at any point it has the height the rays meet.
TEST_F(TerrainMeshTest, TheDrawnSurfaceIsTheCollidersSurface) {
    TerrainCollider& terrain = Hills();
    const Mesh* mesh = terrain.GetComponent<MeshFilter>()->SharedMesh.Get();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh, terrain.GetComponent<TerrainMesh>()->Built());
    ASSERT_EQ(mesh->Vertices.size(), 9u);
    ASSERT_EQ(mesh->Triangles.size(), 4u * 2u * 3u);
    const Vector3 corner = terrain.GetTransform().Position();
    for (float x = 10.5f; x < 30.f; x += 2.3f) {
        for (float z = 10.5f; z < 30.f; z += 3.1f) {
            EXPECT_NEAR(DrawnHeight(*mesh, corner, x, z), terrain.SampleHeight(Vector3(x, 0.f, z)), 1e-4f) << x << "," << z;
        }
    }
    // Every triangle faces up.
    for (std::size_t i = 0; i < mesh->Triangles.size(); i += 3) {
        const Vector3 a = mesh->Vertices[mesh->Triangles[i]], b = mesh->Vertices[mesh->Triangles[i + 1]],
                      c = mesh->Vertices[mesh->Triangles[i + 2]];
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.f);
    }
    for (const Vector3& normal : mesh->Normals) EXPECT_GT(normal.y, 0.f);
}

// One sub-mesh per painted layer, holding the cells that layer dominates (ties: the first).
TEST_F(TerrainMeshTest, EachLayerDrawsTheCellsItDominates) {
    struct Case {
        bool Painted;
        std::vector<std::uint32_t> Triangles; // indices per sub-mesh
    };
    for (const Case& c : {Case{true, {6, 12, 6}}, Case{false, {24}}}) {
        Runtime::Get().Reset();
        const Mesh& mesh = *Hills(c.Painted).GetComponent<TerrainMesh>()->Built();
        ASSERT_EQ(mesh.SubMeshes.size(), c.Triangles.size());
        for (std::size_t i = 0; i < c.Triangles.size(); ++i) EXPECT_EQ(mesh.SubMeshes[i].Count, c.Triangles[i]) << i;
    }
}

} // namespace
} // namespace engine
