// Rays against boxes are answered exactly: the distance and the face normal do not depend on
// the box's size or on where along it the ray falls, including rays that start a hair above
// the surface. Checked through the world's queries, against closed-form answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include "engine/core/Math.h"
#include "engine/physics/ExactRayInternal.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

using test::PhysicsFixture;

class ExactRayTest : public PhysicsFixture {};

struct GroundRayCase {
    float BoxSize;  // m, width and depth of a 1 m thick ground box
    float Offset;   // m from the box's centre along X where the ray falls
    float Height;   // m above the top face where the ray starts
};

class ExactRayOnGround : public ExactRayTest, public testing::WithParamInterface<GroundRayCase> {};

TEST_P(ExactRayOnGround, DistanceAndNormalAreExactAnywhereOnTheBox) {
    const GroundRayCase& ray = GetParam();
    SceneObject& ground = Ground(0.f, Vector3(ray.BoxSize, 1.f, ray.BoxSize));
    World().SyncTransforms();
    // Slightly slanted, as a wheel's ray on a pitched body.
    const Vector3 direction = glm::normalize(Vector3(0.01f, -1.f, 0.02f));
    const auto hit = World().Raycast(Vector3(ray.Offset, ray.Height, -ray.Offset * 0.5f), direction, 2.f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Collider, ground.GetComponent<BoxCollider>());
    EXPECT_NEAR(hit->Distance, ray.Height / -direction.y, 1e-5f);
    EXPECT_NEAR(hit->Point.y, 0.f, 1e-5f);
    EXPECT_NEAR(hit->Normal.x, 0.f, 1e-6f);
    EXPECT_NEAR(hit->Normal.y, 1.f, 1e-6f);
    EXPECT_NEAR(hit->Normal.z, 0.f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ExactRayOnGround,
                         testing::Values(GroundRayCase{2.f, 0.3f, 0.5f}, GroundRayCase{200.f, 40.f, 0.5f},
                                         GroundRayCase{2000.f, 950.f, 0.5f}, GroundRayCase{5000.f, 2400.f, 0.5f},
                                         GroundRayCase{5000.f, 2400.f, 0.005f}, GroundRayCase{200.f, 0.f, 0.0005f},
                                         GroundRayCase{5000.f, -2400.f, 0.01f}));

TEST_F(ExactRayTest, ATurnedBoxIsHitOnTheFaceTheRayMeets) {
    // A 2 m cube turned 30 degrees about Z: a ray down at x = 0 meets its upper-left face.
    SceneObject& box = CurrentScene().CreateObject("Box");
    box.GetTransform().SetRotation(math::AngleAxis(30.f, Vector3(0, 0, 1)));
    box.AddComponent<BoxCollider>().SetSize(Vector3(2.f));
    World().SyncTransforms();
    const auto hit = World().Raycast(Vector3(0.f, 5.f, 0.f), Vector3(0.f, -1.f, 0.f), 10.f);
    ASSERT_TRUE(hit.has_value());
    // The top face lies 1 m from the centre along the box's up axis n, so the hit at x = 0
    // has y * n.y = 1.
    const Vector3 normal = math::Up(box.GetTransform().Rotation());
    EXPECT_NEAR(hit->Point.y, 1.f / normal.y, 1e-5f);
    EXPECT_NEAR(glm::dot(hit->Normal, normal), 1.f, 1e-6f);
}

TEST_F(ExactRayTest, ARayStartingInsideABoxDoesNotHitIt) {
    Ground(0.f, Vector3(10.f, 1.f, 10.f));
    World().SyncTransforms();
    EXPECT_FALSE(World().Raycast(Vector3(0.f, -0.2f, 0.f), Vector3(0.f, -1.f, 0.f), 5.f).has_value());
    EXPECT_FALSE(World().Raycast(Vector3(0.f, -0.2f, 0.f), Vector3(0.f, 1.f, 0.f), 5.f).has_value());
}

TEST_F(ExactRayTest, EachBoxOfABodyIsReportedAsItsOwnCollider) {
    // A body of two boxes side by side (Bullet holds them as one compound shape).
    SceneObject& body = CurrentScene().CreateObject("Body");
    body.GetTransform().SetPosition(Vector3(0.f, 1.f, 0.f));
    BoxCollider& left = body.AddComponent<BoxCollider>();
    left.SetCenter(Vector3(-1.f, 0.f, 0.f));
    SceneObject& rightObject = CurrentScene().CreateObject("Right", &body.GetTransform());
    rightObject.GetTransform().SetLocalPosition(Vector3(1.f, 0.5f, 0.f));
    BoxCollider& right = rightObject.AddComponent<BoxCollider>();
    body.AddComponent<Rigidbody>().SetIsKinematic(true);
    World().SyncTransforms();
    const auto onLeft = World().Raycast(Vector3(-1.f, 5.f, 0.f), Vector3(0.f, -1.f, 0.f), 10.f);
    const auto onRight = World().Raycast(Vector3(1.f, 5.f, 0.f), Vector3(0.f, -1.f, 0.f), 10.f);
    ASSERT_TRUE(onLeft.has_value());
    ASSERT_TRUE(onRight.has_value());
    EXPECT_EQ(onLeft->Collider, &left);
    EXPECT_EQ(onRight->Collider, &right);
    EXPECT_NEAR(onLeft->Point.y, 1.5f, 1e-5f);
    EXPECT_NEAR(onRight->Point.y, 2.f, 1e-5f);
}

// Rays built to meet a box's face at a known point, at distances from 2 m down to under a
// millimetre: the slab test finds the point within 1e-5 m with the face's normal. Bullet's GJK
// test agrees within its own precision (a millimetre) from a centimetre out, and misses closer starts (it
// takes them as starting inside); its largest error is printed for comparison.
TEST(ExactRayAgainstBullet, FindsTheKnownHitAndAgreesWithBulletWhereBulletIsPrecise) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    struct Case {
        btVector3 Half;
        float Start; // m from the face where rays start (aimed at the face)
    };
    const Case cases[] = {{btVector3(0.5f, 0.5f, 0.5f), 2.f},    {btVector3(2.f, 0.25f, 1.f), 0.5f},
                          {btVector3(1.f, 1.f, 1.f), 0.01f},     {btVector3(0.1f, 1.5f, 0.1f), 0.005f},
                          {btVector3(3.f, 0.5f, 3.f), 0.0008f}};
    float bulletWorst = 0.f;
    for (const Case& c : cases) {
        btBoxShape shape(c.Half);
        btCollisionObject object;
        object.setCollisionShape(&shape);
        const btQuaternion turn(btVector3(unit(random), unit(random), unit(random)).normalized(), unit(random) * 3.f);
        object.setWorldTransform(btTransform(turn, btVector3(unit(random), unit(random), unit(random)) * 5.f));
        world.addCollisionObject(&object);
        world.updateAabbs();
        const btTransform& pose = object.getWorldTransform();
        for (int ray = 0; ray < 40; ++ray) {
            // A point on the +Y face (in the box's frame), and a start `Start` m off the face
            // along a direction leaning at most about 40 degrees from its normal.
            const btVector3 onFace(unit(random) * c.Half.x() * 0.9f, c.Half.y(), unit(random) * c.Half.z() * 0.9f);
            const btVector3 lean = btVector3(unit(random) * 0.8f, 1.f, unit(random) * 0.8f).normalized();
            const btVector3 target = pose * onFace;
            const btVector3 from = target + pose.getBasis() * lean * (c.Start / lean.y());
            const btVector3 to = from + (target - from) * 3.f;
            const float expected = (target - from).length();
            const float length = (to - from).length();
            btCollisionWorld::ClosestRayResultCallback bullet(from, to), exact(from, to);
            bullet.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            world.rayTest(from, to, bullet);
            ExactRay::Test(world, from, to, exact);
            ASSERT_TRUE(exact.hasHit()) << "start " << c.Start << " m out, ray " << ray;
            EXPECT_NEAR(exact.m_closestHitFraction * length, expected, 1e-5f) << "start " << c.Start << " m out, ray " << ray;
            EXPECT_GT(exact.m_hitNormalWorld.dot(pose.getBasis().getColumn(1)), 1.f - 1e-6f);
            if (c.Start < 0.01f || !bullet.hasHit()) continue;
            const float bulletError = std::fabs(bullet.m_closestHitFraction * length - expected);
            bulletWorst = std::max(bulletWorst, bulletError);
            EXPECT_NEAR(exact.m_closestHitFraction * length, bullet.m_closestHitFraction * length, 1e-3f);
        }
        world.removeCollisionObject(&object);
    }
    std::printf("[ figure ] Bullet's GJK ray test off by up to %.1e m on these boxes; the slab test by under 1e-5 m\n",
                bulletWorst);
}

} // namespace
} // namespace engine
