/*
 * Probes a CapsuleCollider with rays to find its tips and sides. The first test turns one capsule
 * through the three directions and expects the same shape along each axis; the second asks for a
 * height too small for the radius.
 */
#include "engine/physics/CapsuleCollider.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class CapsuleColliderTest : public test::PhysicsFixture {};

TEST_F(CapsuleColliderTest, TheCapsuleRunsAlongItsDirectionWithHeightTipToTip) {
    struct Case {
        CapsuleDirection Direction;
        Vector3 Axis; // world axis the capsule should lie along
    };
    const std::vector<Case> cases = {{CapsuleDirection::X, Vector3(1.f, 0.f, 0.f)},
                                     {CapsuleDirection::Y, Vector3(0.f, 1.f, 0.f)},
                                     {CapsuleDirection::Z, Vector3(0.f, 0.f, 1.f)}};
    SceneObject& object = CurrentScene().CreateObject("Capsule");
    CapsuleCollider& capsule = object.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.5f);
    capsule.SetHeight(3.f);
    for (const Case& c : cases) {
        capsule.SetDirection(c.Direction);
        // Along the axis: the tip at 1.5 m; across it: the side at 0.5 m.
        const auto tip = World().Raycast(c.Axis * 10.f, -c.Axis, 100.f);
        ASSERT_TRUE(tip.has_value());
        EXPECT_NEAR(tip->Distance, 8.5f, 1e-3f);
        // Picks a world axis at right angles to the capsule: x for an upright one, y for the other
        // two.
        const Vector3 across = c.Direction == CapsuleDirection::Y ? Vector3(1.f, 0.f, 0.f) : Vector3(0.f, 1.f, 0.f);
        // Shifted 0.9 along the axis, the ray still meets the straight part, which reaches 1.5 -
        // 0.5 = 1.0 from the middle. A sphere or a wrongly turned capsule would be missed there.
        const auto side = World().Raycast(across * 10.f + c.Axis * 0.9f, -across, 100.f);
        ASSERT_TRUE(side.has_value());
        EXPECT_NEAR(side->Distance, 9.5f, 1e-3f);
    }
}

TEST_F(CapsuleColliderTest, AHeightBelowTheDiameterMakesASphere) {
    SceneObject& object = CurrentScene().CreateObject("Capsule");
    object.GetTransform().SetPosition(Vector3(0.f, 0.f, 0.f));
    CapsuleCollider& capsule = object.AddComponent<CapsuleCollider>();
    capsule.SetCenter(Vector3(0.f, 2.f, 0.f));
    capsule.SetRadius(1.f);
    // Height 0.5 is less than the diameter of 2, so the radius wins: a sphere around (0, 2, 0)
    // with its top at y 3, hence distances 10 - 3 = 7 and 10 - 1 = 9.
    capsule.SetHeight(0.5f);
    EXPECT_NEAR(World().Raycast(Vector3(0.f, 10.f, 0.f), Vector3(0.f, -1.f, 0.f), 100.f)->Distance, 7.f, 1e-3f);
    EXPECT_NEAR(World().Raycast(Vector3(10.f, 2.f, 0.f), Vector3(-1.f, 0.f, 0.f), 100.f)->Distance, 9.f, 1e-3f);
}

} // namespace
} // namespace engine
