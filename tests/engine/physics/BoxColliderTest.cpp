/*
 * Measures a BoxCollider from outside, by casting rays at its faces and by letting a body come to
 * rest on one. Both tests show that the centre offset and the size act together in the object's
 * local space.
 */
#include "engine/physics/BoxCollider.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class BoxColliderTest : public test::PhysicsFixture {};

TEST_F(BoxColliderTest, CentreAndSizePlaceTheFacesInLocalSpace) {
    struct Case {
        Vector3 Center;
        Vector3 Size;
        Vector3 From;      // a ray from here towards the object's origin (along one axis)
        float Distance;    // to the face it meets
    };
    // The face lies at centre plus half the size: with centre y 1 and height 1 the top is at 1.5,
    // and a ray from y 10 travels 8.5.
    const std::vector<Case> cases = {
        {Vector3(0.f), Vector3(1.f), Vector3(0.f, 0.f, -10.f), 9.5f},
        {Vector3(0.f), Vector3(2.f, 3.f, 4.f), Vector3(10.f, 0.f, 0.f), 9.f},
        {Vector3(0.f), Vector3(2.f, 3.f, 4.f), Vector3(0.f, 10.f, 0.f), 8.5f},
        {Vector3(0.f), Vector3(2.f, 3.f, 4.f), Vector3(0.f, 0.f, 10.f), 8.f},
        {Vector3(0.f, 1.f, 0.f), Vector3(1.f), Vector3(0.f, 10.f, 0.f), 8.5f},
        // Negative sizes count as their magnitude.
        {Vector3(0.f), Vector3(-2.f, 1.f, 1.f), Vector3(10.f, 0.f, 0.f), 9.f},
    };
    SceneObject& object = CurrentScene().CreateObject("Box");
    object.GetTransform().SetRotation(math::AngleAxis(180.f, Vector3(0.f, 1.f, 0.f)));
    BoxCollider& box = object.AddComponent<BoxCollider>();
    for (const Case& c : cases) {
        box.SetCenter(c.Center);
        box.SetSize(c.Size);
        // The direction is 10 units long here, while the expected distances are in world units, so
        // Raycast must not scale its result by that length.
        const auto hit = World().Raycast(c.From, -c.From, 100.f);
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->Distance, c.Distance, 1e-4f) << c.Size.x << " " << c.From.x << c.From.y << c.From.z;
    }
    EXPECT_EQ(box.Size(), Vector3(2.f, 1.f, 1.f));
}

TEST_F(BoxColliderTest, ABoxBodyRestsOnItsFace) {
    Ground();
    SceneObject& slab = Box("Slab", Vector3(0.f, 2.f, 0.f), Vector3(3.f, 0.4f, 2.f), 50.f);
    slab.GetComponent<BoxCollider>()->SetCenter(Vector3(0.f, 0.3f, 0.f));
    Frames(120);
    // The lower face sits at 0.3 - 0.2 = 0.1 above the object's origin, so the origin ends 0.1
    // below the ground's surface.
    EXPECT_NEAR(slab.GetTransform().Position().y, -0.1f, 0.02f);
}

} // namespace
} // namespace engine
