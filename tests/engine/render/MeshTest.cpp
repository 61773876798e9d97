#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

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
    auto* mesh = engine::Resources::Load<engine::Mesh>("meshes/Wedge");
    engine::SceneObject& object = CurrentScene().CreateObject("Body");
    auto& filter = object.AddComponent<engine::MeshFilter>();
    filter.SharedMesh = mesh;
    EXPECT_EQ(filter.CurrentMesh(), mesh);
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

} // namespace
