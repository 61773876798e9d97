/*
 * Checks a mesh renderer's world bounds and its registration with the scene's render system. The
 * fixture hangs a 2 by 1 by 4 box on a child object, so moves of the child, the parent and the
 * mesh itself can all be seen in the bounds.
 */
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderSystem.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Vector3;

void ExpectBox(const engine::Bounds& bounds, Vector3 min, Vector3 max) {
    for (int i = 0; i < 3; ++i) {
        // The tolerance absorbs the rounding of the rotation.
        EXPECT_NEAR(bounds.Min[i], min[i], 1e-4) << "min " << i;
        EXPECT_NEAR(bounds.Max[i], max[i], 1e-4) << "max " << i;
    }
}

class MeshRendererTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        Mesh = engine::MeshBuilder::Box({2, 1, 4});
        Parent = &CurrentScene().CreateObject("Car");
        Object = &CurrentScene().CreateObject("Body", &Parent->GetTransform());
        Object->AddComponent<engine::MeshFilter>().SharedMesh = Mesh.get();
        Renderer = &Object->AddComponent<engine::MeshRenderer>();
    }
    // Owned here because the filter is given a plain pointer; it must outlive the filter's use of
    // it.
    std::unique_ptr<engine::Mesh> Mesh;
    engine::SceneObject* Parent = nullptr;
    engine::SceneObject* Object = nullptr;
    engine::MeshRenderer* Renderer = nullptr;
};

TEST_F(MeshRendererTest, BoundsFollowThePoseAtOnce) {
    ExpectBox(Renderer->Bounds(), {-1, -0.5f, -2}, {1, 0.5f, 2});
    Object->GetTransform().SetLocalPosition({10, 0, 0});
    ExpectBox(Renderer->Bounds(), {9, -0.5f, -2}, {11, 0.5f, 2});
    // A parent's turn reaches the child's bounds without a frame in between.
    Parent->GetTransform().SetRotation(engine::math::Euler({0, 90, 0}));
    ExpectBox(Renderer->Bounds(), {-2, -0.5f, -11}, {2, 0.5f, -9});
    Parent->GetTransform().SetLocalScale({2, 2, 2});
    ExpectBox(Renderer->Bounds(), {-4, -1, -22}, {4, 1, -18});
}

TEST_F(MeshRendererTest, BoundsFollowTheMeshAndTheFiltersOwnCopy) {
    auto* filter = Object->GetComponent<engine::MeshFilter>();
    engine::Mesh* own = filter->GetMesh();
    for (Vector3& vertex : own->Vertices) vertex *= 2.f;
    own->MarkChanged();
    // Editing the vertices directly leaves the stored bounds stale until this call.
    own->RecalculateBounds();
    EXPECT_EQ(Renderer->CurrentMesh(), own);
    ExpectBox(Renderer->Bounds(), {-2, -1, -4}, {2, 1, 4});
    // Clearing the shared mesh empties the bounds even though the filter has made its own copy.
    filter->SharedMesh = nullptr;
    EXPECT_TRUE(Renderer->Bounds().IsEmpty());
}

TEST_F(MeshRendererTest, RegistersWhileEnabledOnAnActiveObject) {
    engine::RenderSystem& system = CurrentScene().Service<engine::RenderSystem>();
    EXPECT_EQ(system.MeshRenderers().size(), 1u);
    Renderer->SetEnabled(false);
    EXPECT_TRUE(system.MeshRenderers().empty());
    Renderer->SetEnabled(true);
    Parent->SetActive(false);
    EXPECT_TRUE(system.MeshRenderers().empty());
    Parent->SetActive(true);
    EXPECT_EQ(system.MeshRenderers().size(), 1u);
    CurrentScene().Destroy(*Object);
    // The removal is checked after a frame has run, unlike the disabling and deactivating above,
    // which must show at once.
    Frames(1);
    EXPECT_TRUE(system.MeshRenderers().empty());
}

} // namespace
