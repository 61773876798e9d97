/*
 * Checks how a mesh cleans up its data on loading, how its sub-mesh ranges are read, and how
 * normals are recomputed. Loading drops the parts that don't fit and logs an error instead of
 * failing. The filter test shows that deforming goes through a private copy, so the shared asset
 * keeps its vertices and version.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/data/Resources.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTypes.h"
#include "tests/fixtures/DataTestTypes.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

class MeshTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        datatest::SetUpContent();
        engine::RegisterRenderTypes();
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        engine::Resources::UnloadAll();
    }
};

TEST_F(MeshTest, LoadingDropsBrokenTrianglesAndMismatchedNormals) {
    auto* mesh = engine::Resources::Load<engine::Mesh>("meshes/Wedge");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Triangles, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(mesh->Normals.empty());
    EXPECT_EQ(mesh->Bounds().Min, glm::vec3(0, 0, 0));
    EXPECT_EQ(mesh->Bounds().Max, glm::vec3(2, 1, 4));
    EXPECT_EQ(Logged.Errors(), 2);
}

TEST_F(MeshTest, FilterDeformsItsOwnCopyAndLeavesTheAssetAlone) {
    auto asset = std::make_unique<engine::Mesh>();
    asset->Vertices = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 4}};
    asset->Triangles = {0, 1, 2, 0, 2, 3};
    engine::Mesh* mesh = asset.get();
    engine::SceneObject& object = CurrentScene().CreateObject("Body");
    auto& filter = object.AddComponent<engine::MeshFilter>();
    filter.SharedMesh = mesh;
    EXPECT_EQ(filter.CurrentMesh(), mesh);
    // The first GetMesh call makes the copy, and from then on CurrentMesh returns it in place of
    // the asset.
    engine::Mesh* own = filter.GetMesh();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, mesh);
    EXPECT_EQ(filter.GetMesh(), own); // made once
    own->Vertices[1].x = 5;
    own->MarkChanged();
    EXPECT_FLOAT_EQ(mesh->Vertices[1].x, 2.f);
    EXPECT_EQ(mesh->Version(), 0u);
    EXPECT_GT(own->Version(), 0u);
    EXPECT_EQ(filter.CurrentMesh(), own);
}

TEST_F(MeshTest, LoadingDropsMismatchedTextureCoordinatesAndBrokenSubMeshes) {
    engine::Mesh mesh;
    mesh.Path = "meshes/Door";
    mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh.UV = {{0, 0}, {1, 0}};
    mesh.Triangles = {0, 2, 1, 1, 2, 3};
    // The third range ends at 3 + 6 = 9 of 6 indices. The fourth ends inside the list but starts
    // at 1, in the middle of a triangle.
    mesh.SubMeshes = {{0, 3}, {3, 3}, {3, 6}, {1, 3}};
    // Called directly on a mesh built by hand; Path is set above because it leads the error texts.
    mesh.OnLoaded();
    EXPECT_TRUE(mesh.UV.empty());
    EXPECT_EQ(mesh.SubMeshes, (std::vector<engine::SubMesh>{{0, 3}, {3, 3}}));
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error,
                           "meshes/Door: UV: 2 texture coordinates for 4 vertices; they are cleared"),
              1);
    EXPECT_EQ(
        Logged.Count(
            engine::LogLevel::Error,
            "meshes/Door: SubMeshes: 2 sub-mesh(es) are not whole triangles inside the 6 indices; they are dropped"),
        1);
}

TEST_F(MeshTest, SubMeshesClampToTheLastAndToTheTriangles) {
    engine::Mesh mesh;
    mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(mesh.SubMeshCount(), 0);
    mesh.Triangles = {0, 2, 1, 0, 2, 1};
    EXPECT_EQ(mesh.SubMeshCount(), 1);
    // Without sub-meshes the whole index list counts as one, and an index past the end gives the
    // last.
    EXPECT_EQ(mesh.GetSubMesh(3), (engine::SubMesh{0, 6}));
    mesh.SubMeshes = {{0, 3}, {3, 30}};
    EXPECT_EQ(mesh.SubMeshCount(), 2);
    EXPECT_EQ(mesh.GetSubMesh(0), (engine::SubMesh{0, 3}));
    // The count of 30 is cut to the 6 - 3 = 3 indices left. Reading a range clamps it, whereas
    // loading drops it.
    EXPECT_EQ(mesh.GetSubMesh(5), (engine::SubMesh{3, 3}));
}

TEST_F(MeshTest, RecalculateNormalsFollowsTheWinding) {
    engine::Mesh mesh;
    // A roof ridge: two faces meeting along x, a lone vertex on no triangle.
    mesh.Vertices = {{0, 0, -1}, {1, 0, -1}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {5, 5, 5}};
    // The triangles all have the same area, so each adds equally. Vertex 2 sums two of (0, 1, -1)
    // and one of (0, 1, 1) to (0, 3, -1), of length √10, which gives y = 3 / √10.
    mesh.Triangles = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
    mesh.RecalculateNormals();
    ASSERT_EQ(mesh.Normals.size(), mesh.Vertices.size());
    EXPECT_NEAR(mesh.Normals[0].z, -std::sqrt(0.5f), 1e-5); // front face only
    EXPECT_NEAR(mesh.Normals[0].y, std::sqrt(0.5f), 1e-5);
    // On the ridge both faces count, weighted by area: two front, one back at vertex 2 and the
    // other way round at vertex 3.
    EXPECT_NEAR(mesh.Normals[2].y, mesh.Normals[3].y, 1e-5);
    EXPECT_NEAR(mesh.Normals[2].z, -mesh.Normals[3].z, 1e-5);
    EXPECT_NEAR(mesh.Normals[2].y, 3 / std::sqrt(10.f), 1e-5);
    // A vertex on no triangle has nothing to sum, so it gets straight up as a fallback.
    EXPECT_EQ(mesh.Normals[6], engine::Vector3(0, 1, 0));
    // Recomputing normals doesn't raise the version; that is left to MarkChanged.
    EXPECT_EQ(mesh.Version(), 0u);
}

} // namespace
