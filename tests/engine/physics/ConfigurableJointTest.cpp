/*
 * Drives joints through the physics world and compares the resulting poses, velocities and loads
 * with hand-computed values. Most tests tether a 10 kg box to the world origin, set limits or an
 * initial velocity, step the simulation with Frames, then read the body and the joint back. Fifty
 * frames make one second, so each step is 0.02 s and the expected distances follow from speed
 * times time. Settings go in before the stepping, except where changing them between steps is
 * itself under test.
 */
#include "engine/physics/ConfigurableJoint.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class ConfigurableJointTest : public test::PhysicsFixture {
protected:
    // A 10 kg box tied to the world at (0, 0, 0) by a joint anchored at its own centre.
    ConfigurableJoint& Tethered(const Vector3& position, JointMotion linear) {
        // The joint pulls towards the world origin, not towards the starting position: a box
        // placed at (0, -1, 0) starts with a separation of 1 m. Only the linear motions are set
        // here, so a test that needs rotation held must set the angular ones itself.
        SceneObject& load = Box("Load", position, Vector3(0.5f), 10.f);
        ConfigurableJoint& joint = load.AddComponent<ConfigurableJoint>();
        joint.SetXMotion(linear);
        joint.SetYMotion(linear);
        joint.SetZMotion(linear);
        return joint;
    }
    // Dereferenced without a check, so the joint's object must carry a Rigidbody.
    Rigidbody& BodyOf(Joint& joint) { return *joint.GetComponent<Rigidbody>(); }
};

TEST_F(ConfigurableJointTest, TheSecondaryAxisIsForwardOrRightWhenTheAxisIsAlongForward) {
    struct Case {
        Vector3 Axis;
        Vector3 Secondary;
    };
    const std::vector<Case> cases = {
        {Vector3(1.f, 0.f, 0.f), Vector3(0.f, 0.f, 1.f)},
        {Vector3(0.f, 1.f, 0.f), Vector3(0.f, 0.f, 1.f)},
        {Vector3(0.f, 0.f, 1.f), Vector3(1.f, 0.f, 0.f)},
        {Vector3(0.f, 0.f, -2.f), Vector3(1.f, 0.f, 0.f)},
        {Vector3(0.f, 1.f, 1.f), glm::normalize(Vector3(0.f, -1.f, 1.f))}, // forward made perpendicular
    };
    SceneObject& object = CurrentScene().CreateObject("Joint");
    ConfigurableJoint& joint = object.AddComponent<ConfigurableJoint>();
    for (const Case& c : cases) {
        joint.SetAxis(c.Axis);
        const Vector3 secondary = joint.SecondaryAxis();
        // For axis (0, 1, 1), taking the axis's share out of forward (0, 0, 1) leaves (0, -0.5,
        // 0.5), which normalizes to the expected value.
        EXPECT_NEAR(glm::distance(secondary, c.Secondary), 0.f, 1e-5f) << c.Axis.x << c.Axis.y << c.Axis.z;
        EXPECT_NEAR(glm::dot(secondary, glm::normalize(c.Axis)), 0.f, 1e-6f);
    }
    // A zero axis has no direction: it is refused with one logged error and the previous axis
    // stays. The value checked next is therefore the last entry of `cases`, returned as it was
    // set, not normalized.
    joint.SetAxis(Vector3(0.f));
    EXPECT_EQ(joint.Axis(), Vector3(0.f, 1.f, 1.f));
    EXPECT_EQ(Logged.Errors(), 1);
}

TEST_F(ConfigurableJointTest, EverythingLockedHoldsTheBodiesTogether) {
    World().SetGravity(Vector3(0.f));
    SceneObject& car = Box("Car", Vector3(0.f), Vector3(2.f, 1.f, 4.f), 1000.f);
    SceneObject& trailer = Box("Trailer", Vector3(0.f, 0.f, -4.f), Vector3(2.f, 1.f, 3.f), 500.f);
    trailer.GetTransform().SetRotation(math::AngleAxis(10.f, Vector3(0.f, 1.f, 0.f)));
    ConfigurableJoint& hitch = trailer.AddComponent<ConfigurableJoint>();
    for (auto set : {&ConfigurableJoint::SetXMotion, &ConfigurableJoint::SetYMotion, &ConfigurableJoint::SetZMotion,
                     &ConfigurableJoint::SetAngularXMotion, &ConfigurableJoint::SetAngularYMotion,
                     &ConfigurableJoint::SetAngularZMotion}) {
        (hitch.*set)(JointMotion::Locked);
    }
    hitch.SetAnchor(Vector3(0.f, 0.f, 2.f));
    hitch.SetConnectedBody(car.GetComponent<Rigidbody>());
    // The trailer's hitch point expressed in the car's space. Taking it from the current poses
    // makes both anchors coincide at the start, so any later gap comes from the simulation.
    hitch.SetConnectedAnchor(car.GetTransform().InverseTransformPoint(trailer.GetTransform().TransformPoint(Vector3(0.f, 0.f, 2.f))));
    const Quaternion relative = glm::inverse(car.GetTransform().Rotation()) * trailer.GetTransform().Rotation();
    // Only the car is set moving; the trailer starts at rest and has to be dragged and turned
    // through the joint alone.
    car.GetComponent<Rigidbody>()->SetVelocity(Vector3(3.f, 0.f, 5.f));
    car.GetComponent<Rigidbody>()->SetAngularVelocity(Vector3(0.f, 1.f, 0.f));
    Frames(100);
    const Quaternion after = glm::inverse(car.GetTransform().Rotation()) * trailer.GetTransform().Rotation();
    EXPECT_LT(math::Angle(relative, after), 0.5f);
    const Vector3 hitchOnTrailer = trailer.GetTransform().TransformPoint(Vector3(0.f, 0.f, 2.f));
    const Vector3 hitchOnCar = car.GetTransform().TransformPoint(hitch.ConnectedAnchor());
    EXPECT_LT(glm::distance(hitchOnTrailer, hitchOnCar), 0.02f);
    EXPECT_LT(hitch.AnchorSeparation(), 0.02f);
}

TEST_F(ConfigurableJointTest, ALimitedAxisMovesFreelyInsideTheLinearLimit) {
    World().SetGravity(Vector3(0.f));
    ConfigurableJoint& joint = Tethered(Vector3(0.f), JointMotion::Limited);
    joint.SetLinearLimit(2.f);
    BodyOf(joint).SetVelocity(Vector3(1.f, 0.f, 0.f));
    Frames(50);
    // One second at 1 m/s: inside the 2 m limit nothing held it back.
    EXPECT_NEAR(joint.GetTransform().Position().x, 1.f, 1e-3f);
    // The remaining metre takes one second, which leaves another second for the body to settle
    // against the limit.
    Frames(100);
    // Then the (hard) limit stops it at 2 m.
    EXPECT_NEAR(joint.AnchorSeparation(), 2.f, 0.02f);
    EXPECT_NEAR(BodyOf(joint).Velocity().x, 0.f, 0.05f);
}

TEST_F(ConfigurableJointTest, TheSoftLimitStretchesByTheLoadOverTheSpring) {
    struct Case {
        float Spring;
        float Damper;
    };
    // The soft case should stretch by 98.1 / 1000 = 0.098 m, the stiff one by about 0.00001 m. The
    // stiff spring's natural frequency is sqrt(1e7 / 10) = 1000 rad/s, far too fast for a 0.02 s
    // step to follow explicitly, so this case also checks stability.
    for (const Case& c : std::vector<Case>{{1000.f, 200.f}, {1e7f, 1e6f}}) {
        Runtime::Get().Reset();
        ConfigurableJoint& joint = Tethered(Vector3(0.f, -1.f, 0.f), JointMotion::Limited);
        joint.SetLinearLimit(1.f);
        joint.SetLinearLimitSpring(c.Spring);
        joint.SetLinearLimitDamper(c.Damper);
        Frames(300);
        // Hanging 10 kg: k x = m g.
        EXPECT_NEAR(joint.AnchorSeparation(), 1.f + 10.f * 9.81f / c.Spring, 2e-3f) << c.Spring;
        EXPECT_NEAR(BodyOf(joint).Velocity().y, 0.f, 1e-3f) << c.Spring;
        EXPECT_NEAR(glm::length(joint.CurrentForce()), 98.1f, 1.f) << c.Spring;
    }
}

TEST_F(ConfigurableJointTest, LoweringTheLinearLimitEveryStepReelsTheBodyIn) {
    World().SetGravity(Vector3(0.f));
    ConfigurableJoint& joint = Tethered(Vector3(0.f, 0.f, -5.f), JointMotion::Limited);
    joint.SetLinearLimit(5.f);
    joint.SetLinearLimitSpring(1e5f);
    joint.SetLinearLimitDamper(1e4f);
    for (int i = 0; i < 100; ++i) {
        // Lowering by 0.04 m per 0.02 s step gives the 2 m/s. The last pass has i = 99, so the
        // final limit is 5 - 3.96 = 1.04 m.
        joint.SetLinearLimit(5.f - 0.04f * static_cast<float>(i));
        Frames(1);
    }
    // Reeled in at 2 m/s by a heavily damped spring: it trails the limit by speed * c / k.
    const float lag = 2.f * 1e4f / 1e5f;
    EXPECT_NEAR(joint.AnchorSeparation(), 1.04f + lag, 0.02f);
    EXPECT_NEAR(joint.GetTransform().Position().z, -1.04f - lag, 0.02f);
    EXPECT_NEAR(BodyOf(joint).Velocity().z, 2.f, 0.05f);
}

TEST_F(ConfigurableJointTest, OnlyTheLimitedAxesCountTowardsTheDistance) {
    World().SetGravity(Vector3(0.f));
    // Only Y limited (the joint frame's Y is world forward for the default axis X): free
    // along world X, limited to 1 m along world Z, locked along world Y (the frame's Z).
    ConfigurableJoint& joint = Tethered(Vector3(0.f), JointMotion::Free);
    joint.SetYMotion(JointMotion::Limited);
    joint.SetZMotion(JointMotion::Locked);
    joint.SetLinearLimit(1.f);
    // In two seconds x covers 4 m unhindered, while z meets its 1 m limit after half a second. If
    // x counted towards the distance, the body would be stopped long before 4 m.
    BodyOf(joint).SetVelocity(Vector3(2.f, 3.f, 2.f));
    Frames(100);
    const Vector3 p = joint.GetTransform().Position();
    EXPECT_NEAR(p.x, 4.f, 0.05f);
    EXPECT_NEAR(p.y, 0.f, 0.02f);
    EXPECT_NEAR(p.z, 1.f, 0.03f);
}

TEST_F(ConfigurableJointTest, AngularLimitsBoundTheRotationFromRest) {
    World().SetGravity(Vector3(0.f));
    ConfigurableJoint& joint = Tethered(Vector3(0.f), JointMotion::Locked);
    joint.SetAngularXMotion(JointMotion::Limited);
    joint.SetLowAngularXLimit(-10.f);
    joint.SetHighAngularXLimit(30.f);
    joint.SetAngularYMotion(JointMotion::Locked);
    joint.SetAngularZMotion(JointMotion::Free);
    Frames(1);
    // Spin about the joint's X (world x) one way, then the other; and about its Z (world -y... free).
    BodyOf(joint).SetAngularVelocity(Vector3(3.f, 0.f, 0.f));
    // Unhindered, 3 rad/s would turn the box about 172 degrees in this second, so resting at 30
    // shows the limit at work.
    Frames(50);
    EXPECT_NEAR(math::Angle(joint.GetTransform().Up(), Vector3(0.f, 1.f, 0.f)), 30.f, 2.f);
    EXPECT_GT(joint.GetTransform().Up().z, 0.f); // +30 about +x tips up towards +z
    BodyOf(joint).SetAngularVelocity(Vector3(-3.f, 0.f, 0.f));
    Frames(50);
    // The angle is unsigned, so the sign of Up().z is what tells the low limit from the high one.
    EXPECT_NEAR(math::Angle(joint.GetTransform().Up(), Vector3(0.f, 1.f, 0.f)), 10.f, 2.f);
    EXPECT_LT(joint.GetTransform().Up().z, 0.f);
}

TEST_F(ConfigurableJointTest, BreakForceAndBreakTorqueBothBreakIt) {
    struct Case {
        float Force;
        float Torque;
        bool Breaks;
    };
    // The load is about 98 in both force and torque: 50 N or 5 N m is exceeded, 1e9 is not. Each
    // breaking case leaves the other threshold out of reach, so only one can be the cause.
    const std::vector<Case> cases = {{50.f, 1e9f, true}, {1e9f, 1e9f, false}, {1e9f, 5.f, true}};
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        Journal.clear();
        // 10 kg held by a fully locked joint 1 m to its side: 98 N and about 98 N m.
        ConfigurableJoint& joint = Tethered(Vector3(1.f, 0.f, 0.f), JointMotion::Locked);
        for (auto set : {&ConfigurableJoint::SetAngularXMotion, &ConfigurableJoint::SetAngularYMotion,
                         &ConfigurableJoint::SetAngularZMotion}) {
            (joint.*set)(JointMotion::Locked);
        }
        joint.SetAnchor(Vector3(-1.f, 0.f, 0.f));
        joint.SetBreakForce(c.Force);
        joint.SetBreakTorque(c.Torque);
        Record(joint.GetObject(), "Load");
        // Taken before stepping because a break destroys the joint: this reference then reads
        // null, while `joint` would dangle.
        Ref<ConfigurableJoint> reference(&joint);
        Frames(10);
        EXPECT_EQ(Count("Load.JointBreak"), c.Breaks ? 1 : 0) << c.Force << " " << c.Torque;
        EXPECT_EQ(reference.Get() == nullptr, c.Breaks);
        if (!c.Breaks) {
            EXPECT_NEAR(glm::length(reference->CurrentTorque()), 98.1f, 6.f);
        }
    }
}

} // namespace
} // namespace engine
