/*
 * Checks a sphere collider's surface by casting rays down onto it, and its contact behaviour by
 * letting a ball roll down a tilted box. The first test rebuilds the scene for each row of its
 * table; the second runs 60 frames and reads position and spin.
 */
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class SphereColliderTest : public test::PhysicsFixture {};

TEST_F(SphereColliderTest, RadiusCentreAndTheLargestScaleAxisSetTheSurface) {
    // The distance is 10 minus the top of the sphere, which is the scaled centre plus the radius
    // times the largest scale axis. In the last row the centre lies at 1 * 2 = 2 and the radius is
    // 0.5 * 2 = 1, so the top is at 3 and the ray travels 7.
    struct Case {
        Vector3 Scale;
        Vector3 Center;
        float Radius;
        float Distance; // of the top from a ray starting 10 m above the object
    };
    const std::vector<Case> cases = {
        {Vector3(1.f), Vector3(0.f), 0.5f, 9.5f},
        {Vector3(1.f), Vector3(0.f), 2.f, 8.f},
        {Vector3(1.f), Vector3(0.f, 1.f, 0.f), 0.5f, 8.5f},
        {Vector3(1.f, 1.f, 3.f), Vector3(0.f), 0.5f, 8.5f},
        {Vector3(2.f), Vector3(0.f, 1.f, 0.f), 0.5f, 7.f}, // the centre is scaled too
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        SceneObject& object = CurrentScene().CreateObject("Ball");
        object.GetTransform().SetLocalScale(c.Scale);
        SphereCollider& sphere = object.AddComponent<SphereCollider>();
        sphere.SetCenter(c.Center);
        sphere.SetRadius(c.Radius);
        const auto hit = World().Raycast(Vector3(0.f, 10.f, 0.f), Vector3(0.f, -1.f, 0.f), 100.f);
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->Distance, c.Distance, 1e-3f) << c.Radius << " " << c.Scale.z;
        EXPECT_NEAR(hit->Normal.y, 1.f, 1e-4f);
    }
}

TEST_F(SphereColliderTest, ABallRollsDownASlope) {
    SceneObject& slope = CurrentScene().CreateObject("Slope");
    slope.GetTransform().SetRotation(math::AngleAxis(20.f, Vector3(0.f, 0.f, 1.f)));
    slope.AddComponent<BoxCollider>().SetSize(Vector3(40.f, 1.f, 10.f));
    SceneObject& ball = Ball("Ball", Vector3(0.f, 1.5f, 0.f));
    ball.GetComponent<Rigidbody>()->SetAngularDrag(0);
    Frames(60);
    // Downhill is -x; rolling that way on an upward surface turns it about +z.
    EXPECT_LT(ball.GetTransform().Position().x, -1.f);
    // A ball sliding without friction would pass the position check too; the spin shows that
    // contact friction makes it roll.
    EXPECT_GT(ball.GetComponent<Rigidbody>()->AngularVelocity().z, 1.f);
}

} // namespace
} // namespace engine
