#include "engine/physics/HingeJoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class HingeJointTest : public test::PhysicsFixture {
protected:
    // A 1 kg ball on a hinge at its centre, axis along world up, connected to the world.
    HingeJoint& Turntable(float angularDrag = 0) {
        World().SetGravity(Vector3(0.f));
        SceneObject& wheel = Box("Wheel", Vector3(0.f), Vector3(1.f, 0.2f, 1.f));
        wheel.GetComponent<Rigidbody>()->SetAngularDrag(angularDrag);
        HingeJoint& hinge = wheel.AddComponent<HingeJoint>();
        hinge.SetAxis(Vector3(0.f, 1.f, 0.f));
        return hinge;
    }
    Rigidbody& BodyOf(Joint& joint) { return *joint.GetComponent<Rigidbody>(); }
};

TEST_F(HingeJointTest, APendulumKeepsItsAnchorAndSwingsAboutTheAxisOnly) {
    // A 4 m rod hanging from its top end.
    SceneObject& bob = Box("Rod", Vector3(0.f, -2.f, 0.f), Vector3(0.2f, 4.f, 0.2f));
    HingeJoint& hinge = bob.AddComponent<HingeJoint>();
    hinge.SetAnchor(Vector3(0.f, 2.f, 0.f));
    hinge.SetAxis(Vector3(0.f, 0.f, 1.f));
    Rigidbody& body = *bob.GetComponent<Rigidbody>();
    body.SetAngularDrag(0);
    // Swinging about the axis, and pushed sideways, which the hinge must refuse.
    body.SetAngularVelocity(Vector3(0.f, 0.f, 1.f));
    body.SetVelocity(Vector3(2.f, 0.f, 0.5f));
    float highest = -2.f;
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        const Vector3 p = bob.GetTransform().Position();
        EXPECT_NEAR(glm::length(p), 2.f, 0.02f) << i;
        EXPECT_NEAR(p.z, 0.f, 0.02f) << i;
        highest = std::max(highest, p.y);
        EXPECT_NEAR(math::Angle(bob.GetTransform().Forward(), Vector3(0.f, 0.f, 1.f)), 0.f, 1.f) << i;
    }
    EXPECT_TRUE(hinge.IsActive());
    EXPECT_EQ(World().JointCount(), 1);
    // It swung up as high as its energy allows (rod of inertia m L^2 / 3 about its end):
    // the centre rises by w^2 L^2 / 6g with w = 1 rad/s (the push along x is absorbed).
    EXPECT_GT(highest, -2.f + 0.2f);
    EXPECT_LT(highest, -2.f + 0.5f);
}

TEST_F(HingeJointTest, TheAngleCountsFromTheRestPoseAboutTheAxis) {
    HingeJoint& hinge = Turntable();
    // A rest pose that is not the identity.
    hinge.GetTransform().SetRotation(math::AngleAxis(30.f, Vector3(0.f, 1.f, 0.f)));
    hinge.SetEnabled(false);
    hinge.SetEnabled(true);
    Frames(1);
    EXPECT_NEAR(hinge.Angle(), 0.f, 1e-3f);
    BodyOf(hinge).SetAngularVelocity(Vector3(0.f, 1.f, 0.f));
    Frames(25);
    // Half a second at 1 rad/s, positive like AngleAxis about the axis.
    EXPECT_NEAR(hinge.Angle(), 0.5f * math::Rad2Deg, 0.5f);
    EXPECT_NEAR(hinge.AngularSpeed(), math::Rad2Deg, 0.5f);
    // The body only turned about the axis.
    EXPECT_NEAR(math::Angle(hinge.GetTransform().Up(), Vector3(0.f, 1.f, 0.f)), 0.f, 0.1f);
}

TEST_F(HingeJointTest, LimitsKeepTheAngleBetweenMinAndMax) {
    struct Case {
        float Speed; // rad/s about the axis
        float Stop;  // the limit it should stop at (degrees)
    };
    for (const Case& c : std::vector<Case>{{2.f, 45.f}, {-2.f, -20.f}}) {
        Runtime::Get().Reset();
        HingeJoint& hinge = Turntable();
        hinge.SetUseLimits(true);
        hinge.SetLimits({-20.f, 45.f, 0.f});
        Frames(1);
        BodyOf(hinge).SetAngularVelocity(Vector3(0.f, c.Speed, 0.f));
        float extreme = 0;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            extreme = c.Speed > 0 ? std::max(extreme, hinge.Angle()) : std::min(extreme, hinge.Angle());
        }
        EXPECT_NEAR(extreme, c.Stop, 2.f) << c.Speed;
        EXPECT_NEAR(hinge.Angle(), c.Stop, 2.f) << c.Speed;
    }
}

TEST_F(HingeJointTest, BouncinessSendsTheBodyBackFromALimit) {
    for (float bounciness : {0.f, 0.8f}) {
        Runtime::Get().Reset();
        HingeJoint& hinge = Turntable();
        hinge.SetUseLimits(true);
        hinge.SetLimits({-90.f, 10.f, bounciness});
        Frames(1);
        BodyOf(hinge).SetAngularVelocity(Vector3(0.f, 2.f, 0.f));
        Frames(20);
        const float speed = hinge.AngularSpeed() * math::Deg2Rad;
        if (bounciness > 0) {
            EXPECT_LT(speed, -0.5f * bounciness * 2.f) << bounciness;
        } else {
            EXPECT_NEAR(speed, 0.f, 0.05f) << bounciness;
        }
    }
}

TEST_F(HingeJointTest, LimitsWithMinAboveMaxAreRefused) {
    HingeJoint& hinge = Turntable();
    hinge.SetLimits({10.f, -10.f, 0.f});
    EXPECT_EQ(hinge.Limits().Max, 0.f);
    EXPECT_EQ(Logged.Errors(), 1);
}

TEST_F(HingeJointTest, ASpringTurnsToItsTargetWhichMayChangeEveryFrame) {
    HingeJoint& hinge = Turntable();
    hinge.SetUseSpring(true);
    hinge.SetSpring({50.f, 5.f, 30.f});
    Frames(150);
    EXPECT_NEAR(hinge.Angle(), 30.f, 0.5f);
    for (int i = 0; i < 150; ++i) {
        hinge.SetSpring({50.f, 5.f, -30.f + 0.1f * static_cast<float>(i)});
        Frames(1);
    }
    EXPECT_NEAR(hinge.Angle(), -15.1f, 1.f);
    EXPECT_EQ(hinge.Spring().Damper, 5.f);
}

TEST_F(HingeJointTest, TheSpringIsInNewtonMetresPerRadian) {
    HingeJoint& hinge = Turntable(1.f);
    hinge.SetUseSpring(true);
    hinge.SetSpring({100.f, 20.f, 0.f});
    // A steady 10 N m about the axis holds the spring 0.1 rad off its target.
    for (int i = 0; i < 200; ++i) {
        BodyOf(hinge).AddTorque(Vector3(0.f, 10.f, 0.f));
        Frames(1);
    }
    EXPECT_NEAR(hinge.Angle(), 0.1f * math::Rad2Deg, 0.3f);
}

TEST_F(HingeJointTest, ABreakForceBelowTheLoadBreaksTheJointOnce) {
    struct Case {
        float BreakForce;
        bool Breaks;
    };
    const std::vector<Case> cases = {{50.f, true}, {std::numeric_limits<float>::infinity(), false}, {1e6f, false}};
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        Journal.clear();
        // 10 kg hanging from a hinge above it: about 98 N.
        SceneObject& sign = Box("Sign", Vector3(0.f, -1.f, 0.f), Vector3(1.f), 10.f);
        test::ContactRecorder& recorder = Record(sign, "Sign");
        HingeJoint& hinge = sign.AddComponent<HingeJoint>();
        hinge.SetAnchor(Vector3(0.f, 1.f, 0.f));
        hinge.SetBreakForce(c.BreakForce);
        Ref<HingeJoint> reference(&hinge);
        Frames(30);
        EXPECT_EQ(Count("Sign.JointBreak"), c.Breaks ? 1 : 0) << c.BreakForce;
        EXPECT_EQ(reference.Get() == nullptr, c.Breaks) << c.BreakForce;
        if (c.Breaks) {
            EXPECT_GT(recorder.BreakForce, c.BreakForce);
            EXPECT_LT(sign.GetTransform().Position().y, -2.5f);
            EXPECT_EQ(World().JointCount(), 0);
        } else {
            EXPECT_NEAR(sign.GetTransform().Position().y, -1.f, 0.01f);
            EXPECT_NEAR(glm::length(reference->CurrentForce()), 98.1f, 2.f);
        }
    }
}

TEST_F(HingeJointTest, TheConnectedBodiesDoNotCollideUnlessAsked) {
    for (bool collide : {false, true}) {
        Runtime::Get().Reset();
        World().SetGravity(Vector3(0.f));
        SceneObject& base = Box("Base", Vector3(0.f));
        SceneObject& lid = Box("Lid", Vector3(0.f, 0.5f, 0.f));
        HingeJoint& hinge = lid.AddComponent<HingeJoint>();
        hinge.SetEnableCollision(collide);
        hinge.SetConnectedBody(base.GetComponent<Rigidbody>());
        hinge.SetConnectedAnchor(Vector3(0.f, 0.5f, 0.f));
        Record(lid, "Lid");
        Journal.clear();
        Frames(10);
        EXPECT_EQ(Count("Lid.Enter") > 0, collide) << collide;
        EXPECT_EQ(World().JointCount(), 1);
    }
}

TEST_F(HingeJointTest, TheConnectedAnchorIsInTheConnectedBodysFrame) {
    World().SetGravity(Vector3(0.f));
    SceneObject& car = Box("Car", Vector3(10.f, 0.f, 0.f));
    car.GetTransform().SetRotation(math::AngleAxis(90.f, Vector3(0.f, 1.f, 0.f)));
    car.GetComponent<Rigidbody>()->SetMass(1000.f);
    // The door starts away from its hinge point; the joint pulls it there.
    SceneObject& door = Box("Door", Vector3(10.f, 0.f, 3.f), Vector3(0.1f, 1.f, 1.f));
    HingeJoint& hinge = door.AddComponent<HingeJoint>();
    hinge.SetAxis(Vector3(0.f, 1.f, 0.f));
    hinge.SetConnectedBody(car.GetComponent<Rigidbody>());
    hinge.SetConnectedAnchor(Vector3(0.f, 0.f, 2.f)); // car-local forward: world +x after the turn
    EXPECT_EQ(hinge.ConnectedBody(), car.GetComponent<Rigidbody>());
    Frames(200);
    const Vector3 anchor = door.GetTransform().Position();
    EXPECT_NEAR(glm::distance(anchor, car.GetTransform().TransformPoint(Vector3(0.f, 0.f, 2.f))), 0.f, 0.05f);
    EXPECT_GT(anchor.x, 11.f);
}

TEST_F(HingeJointTest, AJointWaitsForItsBodiesAndFollowsThemInAndOut) {
    World().SetGravity(Vector3(0.f));
    SceneObject& base = Box("Base", Vector3(0.f));
    SceneObject& arm = CurrentScene().CreateObject("Arm");
    HingeJoint& hinge = arm.AddComponent<HingeJoint>();
    hinge.SetConnectedBody(base.GetComponent<Rigidbody>());
    Frames(1);
    EXPECT_FALSE(hinge.IsActive()); // no body of its own yet
    arm.AddComponent<SphereCollider>();
    arm.AddComponent<Rigidbody>();
    Frames(1);
    EXPECT_TRUE(hinge.IsActive());
    base.SetActive(false);
    EXPECT_FALSE(hinge.IsActive());
    Frames(1);
    EXPECT_FALSE(hinge.IsActive()); // a joint with a connected body never falls back to the world
    base.SetActive(true);
    Frames(1);
    EXPECT_TRUE(hinge.IsActive());
    CurrentScene().Destroy(hinge);
    Frames(1);
    EXPECT_EQ(World().JointCount(), 0);
}

} // namespace
} // namespace engine
