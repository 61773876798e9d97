/*
 * Covers what colliders share whatever their shape: which rigid body they belong to, where they
 * sit in the world, and how they follow changes to the hierarchy, scale and flags. Most checks
 * build a few parented objects, change one thing and then look at AttachedRigidbody or cast a ray
 * down. Changes to a transform are checked after a frame has run, whereas adding, enabling or
 * disabling a component is checked straight away.
 */
#include "engine/physics/Collider.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class ColliderTest : public test::PhysicsFixture {
protected:
    // Returns -1 when nothing is hit. Real distances are not negative, so a result below 0 means a
    // miss.
    float DistanceDown(const Vector3& from) {
        const auto hit = World().Raycast(from, Vector3(0.f, -1.f, 0.f), 100.f);
        return hit ? hit->Distance : -1.f;
    }
};

TEST_F(ColliderTest, AColliderMovesWithTheNearestEnabledBodyOnItsObjectOrAbove) {
    SceneObject& root = CurrentScene().CreateObject("Root");
    SceneObject& middle = CurrentScene().CreateObject("Middle", &root.GetTransform());
    SceneObject& leaf = CurrentScene().CreateObject("Leaf", &middle.GetTransform());
    BoxCollider& onRoot = root.AddComponent<BoxCollider>();
    BoxCollider& onLeaf = leaf.AddComponent<BoxCollider>();
    EXPECT_EQ(onRoot.AttachedRigidbody(), nullptr);
    EXPECT_EQ(onLeaf.AttachedRigidbody(), nullptr);
    Rigidbody& rootBody = root.AddComponent<Rigidbody>();
    EXPECT_EQ(onRoot.AttachedRigidbody(), &rootBody);
    EXPECT_EQ(onLeaf.AttachedRigidbody(), &rootBody);
    // The nearer body takes over the leaf only; the collider on the root stays with the root's
    // body.
    Rigidbody& middleBody = middle.AddComponent<Rigidbody>();
    EXPECT_EQ(onRoot.AttachedRigidbody(), &rootBody);
    EXPECT_EQ(onLeaf.AttachedRigidbody(), &middleBody);
    // With the nearer body disabled, the search goes on upwards and finds the root's body again.
    middleBody.SetEnabled(false);
    EXPECT_EQ(onLeaf.AttachedRigidbody(), &rootBody);
    rootBody.SetEnabled(false);
    EXPECT_EQ(onLeaf.AttachedRigidbody(), nullptr);
    onLeaf.SetEnabled(false);
    EXPECT_FALSE(onLeaf.IsInWorld());
    EXPECT_EQ(onLeaf.AttachedRigidbody(), nullptr);
}

TEST_F(ColliderTest, CollidersOfABodyFormOneShapePlacedRelativeToTheBody) {
    Ground();
    SceneObject& cart = CurrentScene().CreateObject("Cart");
    cart.GetTransform().SetPosition(Vector3(0.f, 2.f, 0.f));
    cart.GetTransform().SetRotation(math::AngleAxis(90.f, Vector3(0.f, 1.f, 0.f)));
    Rigidbody& body = cart.AddComponent<Rigidbody>();
    const float offsets[] = {-2.f, 2.f};
    for (float z : offsets) {
        SceneObject& foot = CurrentScene().CreateObject("Foot", &cart.GetTransform());
        foot.GetTransform().SetLocalPosition(Vector3(0.f, 0.f, z));
        // The feet have no bodies of their own and so join the cart's. Each is a unit box at y 2
        // with its top at 2.5, which gives 10 - 2.5 = 7.5 below.
        foot.AddComponent<BoxCollider>();
    }
    // Local z is world x after the quarter turn.
    EXPECT_NEAR(DistanceDown(Vector3(2.f, 10.f, 0.f)), 7.5f, 1e-4f);
    EXPECT_NEAR(DistanceDown(Vector3(-2.f, 10.f, 0.f)), 7.5f, 1e-4f);
    EXPECT_NEAR(DistanceDown(Vector3(0.f, 10.f, 0.f)), 10.f, 1e-4f); // the ground between the feet
    Frames(100);
    // The two feet landed together, level, as one body.
    EXPECT_NEAR(cart.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_LT(math::Angle(cart.GetTransform().Up(), Vector3(0.f, 1.f, 0.f)), 0.5f);
    // Feet spread along local z resist turning about local x and y alike, so the two moments
    // should nearly match.
    EXPECT_NEAR(body.InertiaTensor().y, body.InertiaTensor().x, 1.f);
}

TEST_F(ColliderTest, MovingAChildColliderInsideItsBodyIsFollowedAtTheNextStep) {
    World().SetGravity(Vector3(0.f));
    SceneObject& car = Box("Car", Vector3(0.f));
    SceneObject& mirror = CurrentScene().CreateObject("Mirror", &car.GetTransform());
    mirror.GetTransform().SetLocalPosition(Vector3(2.f, 0.f, 0.f));
    mirror.AddComponent<SphereCollider>().SetRadius(0.25f);
    Rigidbody& body = *car.GetComponent<Rigidbody>();
    // Kept as a copy, to compare with the centre of mass after the mirror has moved outwards.
    const Vector3 centre = body.CenterOfMass();
    Frames(1);
    EXPECT_NEAR(DistanceDown(Vector3(2.f, 10.f, 0.f)), 9.75f, 1e-4f);
    // Only the child's local position changes. After the next frame the ray at x = 3 must hit the
    // sphere's top at 0.25, and the one at x = 2 must miss, which shows that no old shape stays
    // behind.
    mirror.GetTransform().SetLocalPosition(Vector3(3.f, 0.f, 0.f));
    Frames(1);
    EXPECT_NEAR(DistanceDown(Vector3(3.f, 10.f, 0.f)), 9.75f, 1e-4f);
    EXPECT_LT(DistanceDown(Vector3(2.f, 10.f, 0.f)), 0.f);
    EXPECT_GT(body.CenterOfMass().x, centre.x);
    // The body itself did not move.
    EXPECT_NEAR(car.GetTransform().Position().x, 0.f, 1e-6f);
}

TEST_F(ColliderTest, ReparentingAStaticColliderUnderABodyMovesItIntoTheBody) {
    SceneObject& car = Box("Car", Vector3(0.f, 10.f, 0.f));
    car.GetComponent<Rigidbody>()->SetUseGravity(false);
    SceneObject& bumper = CurrentScene().CreateObject("Bumper");
    bumper.GetTransform().SetPosition(Vector3(0.f, 10.f, 1.f));
    BoxCollider& box = bumper.AddComponent<BoxCollider>();
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    // Attachment follows the hierarchy in both directions: under the car the box joins its body,
    // and with no parent it is static again. Each change is checked after one frame.
    bumper.GetTransform().SetParent(&car.GetTransform());
    Frames(1);
    EXPECT_EQ(box.AttachedRigidbody(), car.GetComponent<Rigidbody>());
    bumper.GetTransform().SetParent(nullptr);
    Frames(1);
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
}

TEST_F(ColliderTest, BoundsAreTheWorldBoxAroundTheShape) {
    SceneObject& beam = CurrentScene().CreateObject("Beam");
    beam.GetTransform().SetPosition(Vector3(5.f, 1.f, 0.f));
    beam.GetTransform().SetRotation(math::AngleAxis(90.f, Vector3(0.f, 1.f, 0.f)));
    BoxCollider& box = beam.AddComponent<BoxCollider>();
    box.SetSize(Vector3(4.f, 1.f, 2.f));
    const Bounds bounds = box.Bounds();
    EXPECT_NEAR(glm::distance(bounds.Center(), Vector3(5.f, 1.f, 0.f)), 0.f, 1e-4f);
    // The quarter turn about y swaps the extents along x and z, so a local size of (4, 1, 2)
    // becomes (2, 1, 4) in the world.
    EXPECT_NEAR(glm::distance(bounds.Size(), Vector3(2.f, 1.f, 4.f)), 0.f, 1e-3f);
    // Out of the world there is no shape to enclose, so the bounds turn empty.
    box.SetEnabled(false);
    EXPECT_TRUE(box.Bounds().IsEmpty());
}

TEST_F(ColliderTest, TheObjectsScaleSizesTheShapeAndRescalingRebuildsIt) {
    SceneObject& pillar = CurrentScene().CreateObject("Pillar");
    // Scale multiplies the default unit size: height 4 puts the top at 2 and the ray travels 8,
    // height 2 puts it at 1 and the ray travels 9.
    pillar.GetTransform().SetLocalScale(Vector3(1.f, 4.f, 1.f));
    pillar.AddComponent<BoxCollider>();
    EXPECT_NEAR(DistanceDown(Vector3(0.f, 10.f, 0.f)), 8.f, 1e-4f);
    pillar.GetTransform().SetLocalScale(Vector3(1.f, 2.f, 1.f));
    Frames(1);
    EXPECT_NEAR(DistanceDown(Vector3(0.f, 10.f, 0.f)), 9.f, 1e-4f);
}

TEST_F(ColliderTest, ATriggerFlagChangeLetsBodiesThrough) {
    SceneObject& ground = Ground();
    SceneObject& box = Box("Box", Vector3(0.f, 0.5f, 0.f));
    Frames(10);
    ASSERT_NEAR(box.GetTransform().Position().y, 0.5f, 0.02f);
    BoxCollider& floor = *ground.GetComponent<BoxCollider>();
    // The floor stays in the world as a trigger but no longer holds anything up. In 30 frames, or
    // 0.6 s, free fall covers about 1.8 m, taking the box from 0.5 to below -1.
    floor.SetIsTrigger(true);
    EXPECT_TRUE(floor.IsTrigger());
    EXPECT_TRUE(floor.IsInWorld());
    Frames(30);
    EXPECT_LT(box.GetTransform().Position().y, -1.f);
}

} // namespace
} // namespace engine
