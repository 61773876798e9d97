/*
 * Checks transform helpers on a small tree of scene objects that the fixture builds anew for each
 * test. Setters that replace one coordinate are compared with the position read just before the
 * call, or with literal vectors, so a change to either of the other two coordinates shows as well.
 * The ancestor check and the component search are run from several levels of the same tree. Root
 * is turned and scaled, so a setter that confused world with local space would miss its mark on
 * the leaf.
 */
#include "game/core/TransformExtensions.h"

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace game {
namespace {

// Marker is attached level by level to steer the search, while Unused is attached to nothing, so a
// search for it has to come back null.
class Marker : public engine::Component {};
class Unused : public engine::Component {};

::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b) {
    // World positions pass through root's rotation and scale and pick up rounding, so they are
    // compared by distance and not bit by bit.
    if (glm::length(a - b) <= 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

class TransformExtensionsTest : public testing_support::RuntimeFixture {
protected:
    // root > mid > leaf, plus a second child of root; root is turned and scaled so that
    // world and local coordinates differ.
    void SetUp() override {
        RuntimeFixture::SetUp();
        root = &CurrentScene().CreateObject("Root").GetTransform();
        mid = &CurrentScene().CreateObject("Mid", root).GetTransform();
        leaf = &CurrentScene().CreateObject("Leaf", mid).GetTransform();
        sibling = &CurrentScene().CreateObject("Sibling", root).GetTransform();
        root->SetLocalPosition({10, 0, 0});
        root->SetLocalRotation(engine::math::Euler({0, 90, 0}));
        root->SetLocalScale(glm::vec3(2));
        // With mid at its defaults this puts the leaf at world (16, 4, -2): doubled to (2, 4, 6),
        // turned about y to (6, 4, -2), then moved by root's x of 10.
        leaf->SetLocalPosition({1, 2, 3});
    }

    engine::Transform* root = nullptr;
    engine::Transform* mid = nullptr;
    engine::Transform* leaf = nullptr;
    engine::Transform* sibling = nullptr;
};

TEST_F(TransformExtensionsTest, GlobalSettersReplaceOneWorldCoordinate) {
    using Setter = void (*)(engine::Transform&, float);
    // The order must stay x, y, z, because the loop uses one index for both the setter and the
    // vector component.
    const Setter setters[3] = {&TransformExtensions::SetGlobalX, &TransformExtensions::SetGlobalY,
                               &TransformExtensions::SetGlobalZ};
    for (int axis = 0; axis < 3; ++axis) {
        // Read afresh on each pass, since the leaf keeps what the earlier passes wrote: on the y
        // pass its x is already -7.5.
        glm::vec3 expected = leaf->Position();
        expected[axis] = -7.5f;
        setters[axis](*leaf, -7.5f);
        EXPECT_TRUE(Near(leaf->Position(), expected)) << "axis " << axis;
    }
}

TEST_F(TransformExtensionsTest, LocalSettersReplaceOneLocalCoordinate) {
    using Setter = void (*)(engine::Transform&, float);
    const Setter setters[3] = {&TransformExtensions::SetLocalX, &TransformExtensions::SetLocalY,
                               &TransformExtensions::SetLocalZ};
    for (int axis = 0; axis < 3; ++axis) {
        glm::vec3 expected = leaf->LocalPosition();
        expected[axis] = 4.25f;
        setters[axis](*leaf, 4.25f);
        // Exact equality, unlike the world test: a local coordinate must come back just as it was
        // written.
        EXPECT_EQ(leaf->LocalPosition(), expected) << "axis " << axis;
    }
}

TEST_F(TransformExtensionsTest, AnchoredSettersReplaceOneAnchoredCoordinate) {
    engine::SceneObject& canvas = CurrentScene().CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    engine::SceneObject& knob = CurrentScene().CreateObject("Knob", &canvas.GetTransform());
    auto& rect = knob.AddComponent<engine::RectTransform>();
    // The three values differ and each later check keeps the earlier results, so a setter that
    // writes the wrong axis or resets a neighbour fails.
    rect.SetAnchoredPosition3D({4, 5, 6});
    TransformExtensions::SetAnchoredX(rect, -1);
    EXPECT_EQ(rect.AnchoredPosition3D(), glm::vec3(-1, 5, 6));
    TransformExtensions::SetAnchoredY(rect, 7);
    EXPECT_EQ(rect.AnchoredPosition3D(), glm::vec3(-1, 7, 6));
    TransformExtensions::SetAnchoredZ(rect, 0.5f);
    EXPECT_EQ(rect.AnchoredPosition3D(), glm::vec3(-1, 7, 0.5f));
}

TEST_F(TransformExtensionsTest, CheckParentIsTrueForStrictAncestorsOnly) {
    struct Case {
        engine::Transform* Tr;
        engine::Transform* Parent;
        bool Expected;
    };
    // A transform is not its own parent, a grandparent counts, and neither a descendant nor the
    // sibling of a parent does.
    const Case cases[] = {
        {leaf, leaf, false}, {leaf, mid, true},  {leaf, root, true},    {root, leaf, false},
        {root, root, false}, {leaf, sibling, false}, {sibling, root, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransformExtensions::CheckParent(*c.Tr, *c.Parent), c.Expected)
            << c.Tr->GetObject().Name << " under " << c.Parent->GetObject().Name;
    }
}

TEST_F(TransformExtensionsTest, TopmostParentComponentIsTheHighestStrictAncestorsOne) {
    // The marker on the starting object itself must not be found, as the search covers only what
    // lies above it.
    leaf->GetObject().AddComponent<Marker>();
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(*leaf), nullptr);

    Marker& atMid = mid->GetObject().AddComponent<Marker>();
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(*leaf), &atMid);

    // Mid still has its marker, so this shows that the search goes on to the highest match and
    // does not stop at the nearest.
    Marker& atRoot = root->GetObject().AddComponent<Marker>();
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(*leaf), &atRoot);
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(*root), nullptr);
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Unused>(*leaf), nullptr);

    // A destroyed component no longer counts.
    CurrentScene().Destroy(atRoot);
    // No frame runs after Destroy, so the search has to pass over the component at once and fall
    // back to the one on mid.
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(*leaf), &atMid);
}

} // namespace
} // namespace game
