#include "engine/physics/MeshCollider.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/MeshFilter.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

// A square floor of `size` metres at height 0, split into two triangles.
std::unique_ptr<Mesh> FloorMesh(float size) {
    auto mesh = std::make_unique<Mesh>();
    const float h = size * 0.5f;
    mesh->Vertices = {Vector3(-h, 0.f, -h), Vector3(h, 0.f, -h), Vector3(h, 0.f, h), Vector3(-h, 0.f, h)};
    mesh->Triangles = {0, 2, 1, 0, 3, 2};
    mesh->RecalculateBounds();
    return mesh;
}

// A unit cube's corners and faces.
std::unique_ptr<Mesh> CubeMesh() {
    auto mesh = std::make_unique<Mesh>();
    for (int i = 0; i < 8; ++i) {
        mesh->Vertices.push_back(Vector3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    }
    mesh->Triangles = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                       2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    mesh->RecalculateBounds();
    return mesh;
}

// An open box: a floor and four walls, no lid, 2 m wide and 1 m high.
std::unique_ptr<Mesh> TrayMesh() {
    auto mesh = CubeMesh();
    for (Vector3& v : mesh->Vertices) v = Vector3(v.x * 2.f, v.y + 0.5f, v.z * 2.f);
    // Faces come in pairs of triangles: -z, +z, -y, +y, -x, +x. Drop +y, the lid.
    mesh->Triangles.erase(mesh->Triangles.begin() + 18, mesh->Triangles.begin() + 24);
    return mesh;
}

class MeshColliderTest : public test::PhysicsFixture {
protected:
    float DistanceDown(const Vector3& from) {
        const auto hit = World().Raycast(from, Vector3(0.f, -1.f, 0.f), 100.f);
        return hit ? hit->Distance : -1.f;
    }
};

TEST_F(MeshColliderTest, AStaticMeshCollidesWithItsTriangles) {
    auto floor = FloorMesh(10.f);
    SceneObject& road = CurrentScene().CreateObject("Road");
    road.GetTransform().SetPosition(Vector3(0.f, 1.f, 0.f));
    MeshCollider& collider = road.AddComponent<MeshCollider>();
    collider.SetSharedMesh(floor.get());
    EXPECT_EQ(collider.SharedMesh(), floor.get());
    EXPECT_NEAR(DistanceDown(Vector3(4.f, 5.f, -4.f)), 4.f, 1e-4f);
    EXPECT_LT(DistanceDown(Vector3(6.f, 5.f, 0.f)), 0.f); // beyond its edge
    SceneObject& box = Box("Box", Vector3(0.f, 3.f, 0.f));
    Frames(100);
    EXPECT_NEAR(box.GetTransform().Position().y, 1.5f, 0.03f);
}

TEST_F(MeshColliderTest, ADeformedMeshIsFollowedByARefitNotARebuild) {
    auto floor = FloorMesh(10.f);
    SceneObject& road = CurrentScene().CreateObject("Road");
    road.GetTransform().SetLocalScale(Vector3(1.f, 2.f, 1.f));
    road.AddComponent<MeshCollider>().SetSharedMesh(floor.get());
    const std::uint64_t builds = World().ShapeBuildCount();
    Frames(1);
    // Raise one corner by 1 m (2 m in the world, with the scale).
    floor->Vertices[2].y = 1.f;
    floor->MarkChanged();
    Frames(1);
    EXPECT_EQ(World().ShapeBuildCount(), builds);
    // At the raised corner's triangle centre the surface rose by a third of 2 m.
    const Vector3 centre = (floor->Vertices[0] + floor->Vertices[2] + floor->Vertices[1]) / 3.f;
    EXPECT_NEAR(DistanceDown(Vector3(centre.x, 10.f, centre.z)), 10.f - 2.f / 3.f, 1e-3f);
    // Unchanged vertices cost nothing more.
    Frames(5);
    EXPECT_EQ(World().ShapeBuildCount(), builds);
    // A different vertex count cannot be refitted: the shape is rebuilt.
    floor->Vertices.push_back(Vector3(0.f));
    floor->MarkChanged();
    Frames(1);
    EXPECT_EQ(World().ShapeBuildCount(), builds + 1);
}

TEST_F(MeshColliderTest, AssigningAMeshAlwaysRebuildsEvenTheSameOne) {
    auto floor = FloorMesh(4.f);
    SceneObject& road = CurrentScene().CreateObject("Road");
    MeshCollider& collider = road.AddComponent<MeshCollider>();
    collider.SetSharedMesh(floor.get());
    const std::uint64_t builds = World().ShapeBuildCount();
    for (Vector3& v : floor->Vertices) v *= 2.f; // changed without MarkChanged
    collider.SetSharedMesh(floor.get());
    EXPECT_EQ(World().ShapeBuildCount(), builds + 1);
    EXPECT_NEAR(DistanceDown(Vector3(3.5f, 5.f, 3.5f)), 5.f, 1e-4f);
    collider.SetSharedMesh(nullptr);
    EXPECT_LT(DistanceDown(Vector3(0.f, 5.f, 0.f)), 0.f);
}

TEST_F(MeshColliderTest, OnABodyOrWhenConvexTheMeshIsItsHull) {
    auto tray = TrayMesh();
    Ground(-5.f);
    // Static and not convex: a ray falls into the tray and meets its floor.
    SceneObject& open = CurrentScene().CreateObject("Open");
    MeshCollider& collider = open.AddComponent<MeshCollider>();
    collider.SetSharedMesh(tray.get());
    EXPECT_NEAR(DistanceDown(Vector3(0.f, 5.f, 0.f)), 5.f, 1e-3f);
    // Convex: the hull's lid.
    collider.SetConvex(true);
    EXPECT_NEAR(DistanceDown(Vector3(0.f, 5.f, 0.f)), 4.f, 0.02f);
    collider.SetConvex(false);
    // On a body: the hull too, and the body rests on the hull's base.
    open.AddComponent<Rigidbody>();
    EXPECT_NEAR(DistanceDown(Vector3(0.f, 5.f, 0.f)), 4.f, 0.02f);
    Frames(150);
    EXPECT_NEAR(open.GetTransform().Position().y, -5.f, 0.03f);
}

TEST_F(MeshColliderTest, ADeformedHullOnABodyIsRebuilt) {
    auto cube = CubeMesh();
    SceneObject& crate = CurrentScene().CreateObject("Crate");
    crate.AddComponent<MeshCollider>().SetSharedMesh(cube.get());
    crate.AddComponent<Rigidbody>().SetUseGravity(false);
    EXPECT_NEAR(DistanceDown(Vector3(0.f, 5.f, 0.f)), 4.5f, 0.02f);
    for (Vector3& v : cube->Vertices) v.y *= 2.f;
    cube->MarkChanged();
    Frames(1);
    EXPECT_NEAR(DistanceDown(Vector3(0.f, 5.f, 0.f)), 4.f, 0.02f);
}

TEST_F(MeshColliderTest, WithoutAMeshItTakesTheMeshFiltersMesh) {
    auto cube = CubeMesh();
    SceneObject& crate = CurrentScene().CreateObject("Crate");
    crate.SetActive(false);
    crate.AddComponent<MeshFilter>().SharedMesh = cube.get();
    MeshCollider& collider = crate.AddComponent<MeshCollider>();
    crate.SetActive(true);
    EXPECT_EQ(collider.SharedMesh(), cube.get());
    EXPECT_NEAR(DistanceDown(Vector3(0.f, 5.f, 0.f)), 4.5f, 1e-3f);
}

} // namespace
} // namespace engine
