/*
 * Drives rigid bodies through small scenes and compares what the physics step leaves behind with
 * figures worked out by hand: mass properties, force modes, drag, kinematic moves, sleep, and how
 * colliders pass between bodies. Most tests build objects through the fixture, change one
 * property, advance with Frames and read the transform or velocity back. A frame here is one fixed
 * step of 0.02 s, so 50 frames make one second in the expected values. Tests that loop over cases
 * reset the runtime before rebuilding their scene, which makes references from the previous round
 * unusable.
 */
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/CapsuleCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

// Adds one helper to the shared physics fixture. Tests that need exact velocities start from
// FloatingBall; tests about falling or contact use Ball or Box directly and keep gravity on.
class RigidbodyTest : public test::PhysicsFixture {
protected:
    // A body without gravity or drag, so one step changes only what the test does.
    Rigidbody& FloatingBall(float mass = 2.f, float radius = 0.5f) {
        SceneObject& ball = Ball("Ball", Vector3(0.f, 10.f, 0.f), radius, mass);
        Rigidbody& body = *ball.GetComponent<Rigidbody>();
        body.SetUseGravity(false);
        // Only the angular drag is cleared here. The steady velocities expected below also need a
        // linear drag of zero, which is left as the body comes, so a different default would break
        // the force tests.
        body.SetAngularDrag(0);
        return body;
    }
};

// Compares axis by axis with one absolute tolerance, so callers with large expected values scale
// the tolerance themselves. The checks are EXPECT, not ASSERT: a failure on x still lets y and z
// report, and the label tells the rounds of a loop apart.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// ---- mass properties --------------------------------------------------------------------

TEST_F(RigidbodyTest, InertiaComesFromTheCollidersShapes) {
    // Each row builds its collider first and the body second, so the body must pick up shapes that
    // are already there. For the box row, x gives 12 * (1 + 16) / 12 = 17, y gives 12 * (4 + 16) /
    // 12 = 20 and z gives 12 * (4 + 1) / 12 = 5. The sphere gives 0.4 * 10 * 0.25 = 1.
    struct Case {
        const char* Name;
        std::function<void(SceneObject&)> Add;
        float Mass;
        Vector3 Inertia;
    };
    const std::vector<Case> cases = {
        // m (b^2 + c^2) / 12 for a 2 x 1 x 4 box of 12 kg.
        {"box", [](SceneObject& o) { o.AddComponent<BoxCollider>().SetSize(Vector3(2.f, 1.f, 4.f)); }, 12.f,
         Vector3(17.f, 20.f, 5.f)},
        // 2/5 m r^2.
        {"sphere", [](SceneObject& o) { o.AddComponent<SphereCollider>().SetRadius(0.5f); }, 10.f, Vector3(1.f)},
        // A scaled box: the world size counts.
        {"scaled box", [](SceneObject& o) {
             o.GetTransform().SetLocalScale(Vector3(2.f, 1.f, 4.f));
             o.AddComponent<BoxCollider>();
         }, 12.f, Vector3(17.f, 20.f, 5.f)},
        // No collider: a 1 m cube.
        {"none", [](SceneObject&) {}, 6.f, Vector3(1.f)},
    };
    for (const Case& c : cases) {
        SceneObject& object = CurrentScene().CreateObject(c.Name);
        c.Add(object);
        Rigidbody& body = object.AddComponent<Rigidbody>();
        body.SetMass(c.Mass);
        // The tolerance is a thousandth of the expected vector's length, so the large box figures
        // and the unit ones are held to the same relative precision.
        ExpectNear(body.InertiaTensor(), c.Inertia, 1e-3f * glm::length(c.Inertia), c.Name);
    }
}

// Here the body comes first and the child colliders later, so the mass properties must follow
// colliders added afterwards. The volumes weigh the centres: (3 * 2 + 1 * -2) / 4 = 1 along z, and
// the car's position adds 10 on x for the world value.
TEST_F(RigidbodyTest, TheAutomaticCentreOfMassSharesTheMassByColliderVolume) {
    SceneObject& car = CurrentScene().CreateObject("Car");
    car.GetTransform().SetPosition(Vector3(10.f, 0.f, 0.f));
    Rigidbody& body = car.AddComponent<Rigidbody>();
    SceneObject& front = CurrentScene().CreateObject("Front", &car.GetTransform());
    front.GetTransform().SetLocalPosition(Vector3(0.f, 0.f, 2.f));
    front.AddComponent<BoxCollider>().SetSize(Vector3(1.f, 1.f, 3.f)); // 3 m^3
    SceneObject& back = CurrentScene().CreateObject("Back", &car.GetTransform());
    back.GetTransform().SetLocalPosition(Vector3(0.f, 0.f, -2.f));
    back.AddComponent<BoxCollider>(); // 1 m^3
    ExpectNear(body.CenterOfMass(), Vector3(0.f, 0.f, 1.f), 1e-4f);
    ExpectNear(body.WorldCenterOfMass(), Vector3(10.f, 0.f, 1.f), 1e-4f);
    EXPECT_FALSE(body.HasExplicitCenterOfMass());
    // A trigger adds nothing.
    SceneObject& zone = CurrentScene().CreateObject("Zone", &car.GetTransform());
    zone.GetTransform().SetLocalPosition(Vector3(0.f, 5.f, 0.f));
    zone.AddComponent<BoxCollider>().SetSize(Vector3(10.f));
    // Read while the zone is still solid. Its 1000 m^3 outweigh the other 4 m^3, so this inertia
    // is far larger than the one expected once the zone becomes a trigger.
    const Vector3 inertia = body.InertiaTensor();
    zone.GetComponent<BoxCollider>()->SetIsTrigger(true);
    ExpectNear(body.CenterOfMass(), Vector3(0.f, 0.f, 1.f), 1e-4f);
    EXPECT_LT(body.InertiaTensor().x, inertia.x);
    zone.SetActive(false);
    // With the zone inactive this is the inertia of front and back alone. Switching the trigger on
    // again must give the same tensor, which shows that a trigger counts for as little as an
    // absent collider.
    const Vector3 withoutZone = body.InertiaTensor();
    zone.SetActive(true);
    ExpectNear(body.InertiaTensor(), withoutZone, 1e-5f);
}

// An explicit centre must outlast everything that would move the automatic one: a new mass, a new
// child collider and that child being switched off. Only ResetCenterOfMass hands control back to
// the colliders.
TEST_F(RigidbodyTest, AnExplicitCentreOfMassSurvivesMassAndColliderChanges) {
    SceneObject& car = Box("Car", Vector3(0.f, 5.f, 0.f), Vector3(2.f, 1.f, 4.f), 1000.f);
    Rigidbody& body = *car.GetComponent<Rigidbody>();
    const Vector3 centre(0.f, -0.4f, 0.3f);
    body.SetCenterOfMass(centre);
    const Vector3 inertia = body.InertiaTensor();
    body.SetMass(800.f);
    ExpectNear(body.CenterOfMass(), centre, 1e-6f);
    SceneObject& roof = CurrentScene().CreateObject("Roof", &car.GetTransform());
    roof.GetTransform().SetLocalPosition(Vector3(0.f, 1.f, 0.f));
    roof.AddComponent<BoxCollider>();
    ExpectNear(body.CenterOfMass(), centre, 1e-6f);
    roof.SetActive(false);
    ExpectNear(body.CenterOfMass(), centre, 1e-6f);
    // The body stands at y = 5 without rotation, so the local centre simply adds up: 5 - 0.4 = 4.6
    // and 0 + 0.3 = 0.3.
    ExpectNear(body.WorldCenterOfMass(), Vector3(0.f, 4.6f, 0.3f), 1e-5f);
    // Inertia follows the mass, about the colliders' own centre.
    ExpectNear(body.InertiaTensor(), inertia * 0.8f, 1e-2f);
    // The roof is still inactive at this point, so the automatic centre falls back to the middle
    // of the car's own box, the local origin. With the roof active it would lie higher.
    body.ResetCenterOfMass();
    ExpectNear(body.CenterOfMass(), Vector3(0.f), 1e-6f);
    // The object itself never moved while its centre of mass did.
    Frames(1);
    // Only x and z are compared, because the body falls during the frame. A sideways shift would
    // mean that moving the centre of mass had moved the object's origin.
    EXPECT_NEAR(car.GetTransform().Position().x, 0.f, 1e-5f);
    EXPECT_NEAR(car.GetTransform().Position().z, 0.f, 1e-5f);
}

TEST_F(RigidbodyTest, ALowCentreOfMassRightsATiltedBoxThatWouldOtherwiseTipOver) {
    // A 1 x 2 x 1 box released on one edge, tilted 30 degrees: past its tipping angle (27)
    // with the centre in the middle, well short of it (79) with the centre 0.1 m above the base.
    for (bool low : {false, true}) {
        Runtime::Get().Reset();
        Ground();
        // The tilted box reaches 1 * cos 30 + 0.5 * sin 30 = 1.116 m below its middle, so a height
        // of 1.136 m starts the lowest edge 0.02 m above the ground at y = 0. The tipping angles
        // come from atan(0.5 / 1) = 27 degrees and atan(0.5 / 0.1) = 79 degrees.
        SceneObject& box = Box("Box", Vector3(0.f, 1.136f, 0.f), Vector3(1.f, 2.f, 1.f), 10.f);
        box.GetTransform().SetRotation(math::AngleAxis(30.f, Vector3(0.f, 0.f, 1.f)));
        if (low) box.GetComponent<Rigidbody>()->SetCenterOfMass(Vector3(0.f, -0.9f, 0.f));
        Frames(200);
        // The angle between the box's up axis and the world's has no sign: near 0 means upright,
        // near 90 means lying on a side, whichever way it fell.
        const float tilt = math::Angle(box.GetTransform().Up(), Vector3(0.f, 1.f, 0.f));
        if (low) {
            EXPECT_LT(tilt, 2.f);
        } else {
            EXPECT_NEAR(tilt, 90.f, 2.f);
        }
    }
}

// ---- forces -----------------------------------------------------------------------------

TEST_F(RigidbodyTest, ForceModesChangeTheVelocityAsDocumented) {
    // Force and Acceleration wait for the step, while Impulse and VelocityChange act within the
    // call. Force gives 10 / 2 * 0.02 = 0.1 and Acceleration 10 * 0.02 = 0.2; Impulse gives 10 / 2
    // = 5 and VelocityChange the full 10. A mass other than 1 is needed to tell the modes apart.
    struct Case {
        ForceMode Mode;
        Vector3 AfterCall; // velocity right after the call
        Vector3 AfterStep; // velocity after one 0.02 s step
    };
    // A 2 kg body given (10, 0, 0).
    const std::vector<Case> cases = {
        {ForceMode::Force, Vector3(0.f), Vector3(0.1f, 0.f, 0.f)},
        {ForceMode::Acceleration, Vector3(0.f), Vector3(0.2f, 0.f, 0.f)},
        {ForceMode::Impulse, Vector3(5.f, 0.f, 0.f), Vector3(5.f, 0.f, 0.f)},
        {ForceMode::VelocityChange, Vector3(10.f, 0.f, 0.f), Vector3(10.f, 0.f, 0.f)},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        Rigidbody& body = FloatingBall(2.f);
        body.AddForce(Vector3(10.f, 0.f, 0.f), c.Mode);
        ExpectNear(body.Velocity(), c.AfterCall, 1e-5f, "call");
        Frames(1);
        ExpectNear(body.Velocity(), c.AfterStep, 1e-5f, "step");
        // Forces act for one step only.
        Frames(1);
        ExpectNear(body.Velocity(), c.AfterStep, 1e-5f, "next step");
    }
}

TEST_F(RigidbodyTest, TorqueModesChangeTheAngularVelocityInRadiansPerSecond) {
    // A 10 kg ball of radius 0.5 m: inertia 1 kg m^2 about every axis.
    struct Case {
        // With an inertia of 1 the modes that divide by it match those that don't: 5 * 0.02 = 0.1
        // for the first pair and 5 for the second. This table therefore checks the timing and the
        // unit, not the division by inertia.
        ForceMode Mode;
        float AfterStep; // rad/s about Y after one step of (0, 5, 0)
    };
    const std::vector<Case> cases = {{ForceMode::Force, 0.1f},
                                     {ForceMode::Acceleration, 0.1f},
                                     {ForceMode::Impulse, 5.f},
                                     {ForceMode::VelocityChange, 5.f}};
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        Rigidbody& body = FloatingBall(10.f, 0.5f);
        body.AddTorque(Vector3(0.f, 5.f, 0.f), c.Mode);
        Frames(1);
        ExpectNear(body.AngularVelocity(), Vector3(0.f, c.AfterStep, 0.f), 1e-4f);
    }
    // Half a turn per second for a second turns forward into backward.
    Runtime::Get().Reset();
    Rigidbody& body = FloatingBall();
    // Pi rad/s over 50 steps of 0.02 s is half a turn. Were the value taken as degrees per second,
    // the ball would turn by about 3 degrees and still face forward.
    body.SetAngularVelocity(Vector3(0.f, math::Pi, 0.f));
    Frames(50);
    ExpectNear(body.GetTransform().Forward(), Vector3(0.f, 0.f, -1.f), 1e-3f);
}

TEST_F(RigidbodyTest, RelativeForcesAndForcesAtAPointActInTheRightDirections) {
    Rigidbody& body = FloatingBall(10.f, 0.5f);
    body.GetTransform().SetRotation(math::AngleAxis(90.f, Vector3(0.f, 1.f, 0.f)));
    // Local forward is world right after a quarter turn about up.
    body.AddRelativeForce(Vector3(0.f, 0.f, 10.f), ForceMode::Impulse);
    // The impulse of 10 on 10 kg gives 1 m/s, already visible without a step.
    ExpectNear(body.Velocity(), Vector3(1.f, 0.f, 0.f), 1e-5f);
    body.SetVelocity(Vector3(0.f));
    // A push forward on the right side turns the body about -Y... r x F = (0.5,0,0) x (0,0,10).
    body.AddForceAtPosition(Vector3(0.f, 0.f, 10.f), body.WorldCenterOfMass() + Vector3(0.5f, 0.f, 0.f),
                            ForceMode::Impulse);
    // The linear velocity was cleared before this push, so it shows this impulse alone: 10 / 10 =
    // 1 m/s along z, the same as for a push through the centre. The offset only adds spin, and
    // since the inertia is 1 the torque impulse of -5 about y reads directly as -5 rad/s.
    ExpectNear(body.Velocity(), Vector3(0.f, 0.f, 1.f), 1e-5f);
    ExpectNear(body.AngularVelocity(), Vector3(0.f, -5.f, 0.f), 1e-4f);
    // The velocity of a point is v + w x r.
    const Vector3 point = body.WorldCenterOfMass() + Vector3(0.f, 0.f, 2.f);
    // The cross product is (-10, 0, 0), so the point 2 m ahead moves at (-10, 0, 1). The spin from
    // the previous push has to be intact for this to hold.
    ExpectNear(body.GetPointVelocity(point), Vector3(0.f, 0.f, 1.f) + glm::cross(Vector3(0.f, -5.f, 0.f), Vector3(0.f, 0.f, 2.f)),
               1e-4f);
    // Zero forces do nothing; kinematic bodies ignore forces.
    body.SetIsKinematic(true);
    // The body still had 1 m/s along z before it became kinematic. The zero expected next
    // therefore covers both the switch, which drops the old velocity, and this call, which must
    // add nothing.
    body.AddForce(Vector3(100.f, 0.f, 0.f), ForceMode::VelocityChange);
    ExpectNear(body.Velocity(), Vector3(0.f), 1e-6f);
}

// Each step divides by 1 + drag * 0.02, so a drag of 5 leaves 10 / 1.1^10 = 3.86 after ten steps.
// A drag of 40 tells this form from subtracting drag * step: division gives 10 / 1.8^3 = 1.71,
// subtraction 10 * 0.2^3 = 0.08. Dividing also can't turn the velocity round, however high the
// drag.
TEST_F(RigidbodyTest, DragDividesTheVelocityByOnePlusDragTimesStepEachStep) {
    struct Case {
        float Drag;
        int Steps;
    };
    for (const Case& c : std::vector<Case>{{0.5f, 10}, {5.f, 10}, {40.f, 3}}) {
        Runtime::Get().Reset();
        Rigidbody& body = FloatingBall();
        body.SetDrag(c.Drag);
        body.SetAngularDrag(c.Drag);
        body.SetVelocity(Vector3(10.f, 0.f, 0.f));
        body.SetAngularVelocity(Vector3(0.f, 10.f, 0.f));
        Frames(c.Steps);
        const float expected = 10.f * std::pow(1.f / (1.f + c.Drag * 0.02f), static_cast<float>(c.Steps));
        EXPECT_NEAR(body.Velocity().x, expected, 1e-3f * 10.f) << c.Drag;
        EXPECT_NEAR(body.AngularVelocity().y, expected, 1e-3f * 10.f) << c.Drag;
    }
}

TEST_F(RigidbodyTest, UseGravityOffFloats) {
    Rigidbody& body = FloatingBall();
    // Twenty frames without gravity come first, so the later fall starts from rest at exactly 10
    // m. The drop is then 9.81 * 0.0004 * 210 = 0.824 m; moving before adding the speed would sum
    // to 190 instead of 210.
    Frames(20);
    EXPECT_NEAR(body.GetTransform().Position().y, 10.f, 1e-5f);
    body.SetUseGravity(true);
    Frames(20);
    // Each step adds g dt to the speed before moving: 1 + 2 + ... + 20 steps' worth.
    EXPECT_NEAR(body.GetTransform().Position().y, 10.f - 9.81f * 0.02f * 0.02f * 210.f, 1e-4f);
}

// ---- kinematic bodies -------------------------------------------------------------------

TEST_F(RigidbodyTest, KinematicMovesTakeEffectAtTheNextStepAndPushDynamicBodies) {
    SceneObject& pusher = Box("Pusher", Vector3(0.f, 0.5f, 0.f));
    Rigidbody& kinematic = *pusher.GetComponent<Rigidbody>();
    kinematic.SetIsKinematic(true);
    Ground();
    SceneObject& crate = Box("Crate", Vector3(2.f, 0.5f, 0.f));
    // Gives the crate time to settle on the ground before the pusher sets off.
    Frames(10);
    for (int i = 1; i <= 40; ++i) {
        // Each target is 0.05 m further, which over 0.02 s makes the 2.5 m/s the kinematic body
        // must report. The unit boxes start with 1 m between their faces, so the first half of the
        // 40 moves closes the gap and the rest push.
        const Vector3 target(0.05f * static_cast<float>(i), 0.5f, 0.f);
        kinematic.MovePosition(target);
        // Not there before the step.
        EXPECT_NEAR(pusher.GetTransform().Position().x, 0.05f * static_cast<float>(i - 1), 1e-5f);
        Frames(1);
        EXPECT_NEAR(pusher.GetTransform().Position().x, target.x, 1e-5f);
        EXPECT_NEAR(kinematic.Velocity().x, 2.5f, 1e-3f);
    }
    // The pusher travelled 2 m and shoved the crate along; gravity never moved the pusher.
    EXPECT_GT(crate.GetTransform().Position().x, 2.5f);
    EXPECT_NEAR(pusher.GetTransform().Position().y, 0.5f, 1e-5f);
    // A rotation alone is requested here, without a new MovePosition, and it too arrives with the
    // next step.
    kinematic.MoveRotation(math::AngleAxis(30.f, Vector3(0.f, 1.f, 0.f)));
    Frames(1);
    EXPECT_NEAR(pusher.GetTransform().EulerAngles().y, 30.f, 1e-3f);
}

// Becoming kinematic must clear the fall speed at once and hold the height exactly, hence the
// equality checks. After release the body falls from rest: 9.81 * 0.0004 * 55 = 0.22 m in ten
// steps, beyond the 0.1 m asked for.
TEST_F(RigidbodyTest, TogglingKinematicStopsAndReleasesTheBody) {
    SceneObject& box = Box("Box", Vector3(0.f, 10.f, 0.f));
    Rigidbody& body = *box.GetComponent<Rigidbody>();
    Frames(10);
    body.SetIsKinematic(true);
    EXPECT_EQ(body.Velocity(), Vector3(0.f));
    const float held = box.GetTransform().Position().y;
    Frames(10);
    EXPECT_EQ(box.GetTransform().Position().y, held);
    body.SetIsKinematic(false);
    Frames(10);
    EXPECT_LT(box.GetTransform().Position().y, held - 0.1f);
}

// ---- sleeping ---------------------------------------------------------------------------

TEST_F(RigidbodyTest, SleepWakeUpAndForcesThatWake) {
    Rigidbody& body = *Ball("Ball", Vector3(0.f, 10.f, 0.f)).GetComponent<Rigidbody>();
    // The ball is put to sleep in mid-air with gravity on, so staying at 10 m shows that the step
    // skips sleeping bodies instead of finding them supported.
    body.Sleep();
    EXPECT_TRUE(body.IsSleeping());
    Frames(10);
    EXPECT_NEAR(body.GetTransform().Position().y, 10.f, 1e-6f);
    body.WakeUp();
    EXPECT_FALSE(body.IsSleeping());
    Frames(10);
    EXPECT_LT(body.GetTransform().Position().y, 9.9f);
    body.Sleep();
    // No frame follows, so the force has to wake the body within the call, not at the next step.
    body.AddForce(Vector3(0.f, 1.f, 0.f));
    EXPECT_FALSE(body.IsSleeping());
}

// ---- bodies added and removed at run time -----------------------------------------------

TEST_F(RigidbodyTest, ABodyAddedToAnObjectWithStaticCollidersTakesThemAlong) {
    Ground();
    SceneObject& crate = CurrentScene().CreateObject("Crate");
    crate.GetTransform().SetPosition(Vector3(0.f, 3.f, 0.f));
    BoxCollider& box = crate.AddComponent<BoxCollider>();
    SceneObject& lid = CurrentScene().CreateObject("Lid", &crate.GetTransform());
    lid.GetTransform().SetLocalPosition(Vector3(0.f, 0.6f, 0.f));
    BoxCollider& top = lid.AddComponent<BoxCollider>();
    top.SetSize(Vector3(1.f, 0.2f, 1.f));
    // Without a body the colliders are static and hang in the air, which these frames confirm
    // before the body is added.
    Frames(5);
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    EXPECT_NEAR(crate.GetTransform().Position().y, 3.f, 1e-6f);
    Rigidbody& body = crate.AddComponent<Rigidbody>();
    // Both colliders, the object's own and the child's, must belong to the new body as soon as
    // AddComponent returns, before any step.
    EXPECT_EQ(box.AttachedRigidbody(), &body);
    EXPECT_EQ(top.AttachedRigidbody(), &body);
    // Three seconds leave ample time for the 2.5 m fall. The crate then rests on its half height
    // of 0.5 m, and the lid keeps its offset: 0.5 + 0.6 = 1.1 m.
    Frames(150);
    // It fell and now rests on its box; the lid rode along.
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(lid.GetTransform().Position().y, 1.1f, 0.03f);
}

TEST_F(RigidbodyTest, RemovingABodyGivesItsCollidersToTheNextBodyUpOrMakesThemStatic) {
    SceneObject& car = Box("Car", Vector3(0.f, 10.f, 0.f));
    Rigidbody& carBody = *car.GetComponent<Rigidbody>();
    carBody.SetUseGravity(false);
    SceneObject& door = CurrentScene().CreateObject("Door", &car.GetTransform());
    door.GetTransform().SetLocalPosition(Vector3(1.f, 0.f, 0.f));
    BoxCollider& panel = door.AddComponent<BoxCollider>();
    Rigidbody& doorBody = door.AddComponent<Rigidbody>();
    doorBody.SetUseGravity(false);
    EXPECT_EQ(panel.AttachedRigidbody(), &doorBody);
    // Taken while the door's body still owns the panel, so it covers the car's own box only.
    const float alone = carBody.InertiaTensor().y;
    // The checks come after a frame, when the removal has taken effect. The panel then joins the
    // car: two equal boxes at x = 0 and x = 1 put the centre at 0.5 and raise the inertia about y.
    CurrentScene().Destroy(doorBody);
    Frames(1);
    EXPECT_EQ(panel.AttachedRigidbody(), &carBody);
    EXPECT_GT(carBody.InertiaTensor().y, alone);
    ExpectNear(carBody.CenterOfMass(), Vector3(0.5f, 0.f, 0.f), 1e-4f);
    CurrentScene().Destroy(carBody);
    Frames(1);
    EXPECT_EQ(panel.AttachedRigidbody(), nullptr);
    // Gravity is off on both bodies, so nothing has fallen by now. The ray at x = 1 passes only
    // the panel, which spans 0.5 to 1.5, and misses the car's box, which ends at 0.5.
    EXPECT_EQ(World().BodyCount(), 0);
    // Static now: a ray still finds it where it was.
    EXPECT_EQ(World().Raycast(Vector3(1.f, 20.f, 0.f), Vector3(0.f, -1.f, 0.f))->Collider, &panel);
}

// A child with its own body is moved by the physics, not by its parent's simulated motion. After
// one second at 5 m/s the car is at x = 5 and the part still at 0, so its local x has become -5.
// Setting the transform by hand does carry children, which puts the part at 100 - 5 = 95.
TEST_F(RigidbodyTest, ADynamicChildKeepsItsOwnWorldPoseWhileItsParentMoves) {
    World().SetGravity(Vector3(0.f));
    SceneObject& car = Box("Car", Vector3(0.f));
    Rigidbody& carBody = *car.GetComponent<Rigidbody>();
    SceneObject& part = CurrentScene().CreateObject("Part", &car.GetTransform());
    part.GetTransform().SetLocalPosition(Vector3(0.f, 3.f, 0.f));
    part.AddComponent<SphereCollider>().SetRadius(0.2f);
    part.AddComponent<Rigidbody>();
    carBody.SetVelocity(Vector3(5.f, 0.f, 0.f));
    Frames(50);
    EXPECT_NEAR(car.GetTransform().Position().x, 5.f, 1e-3f);
    // The part stays put in the world, still a child of the car.
    ExpectNear(part.GetTransform().Position(), Vector3(0.f, 3.f, 0.f), 1e-4f);
    EXPECT_EQ(part.GetTransform().Parent(), &car.GetTransform());
    // Teleporting the parent by hand carries the child along.
    car.GetTransform().SetPosition(Vector3(100.f, 0.f, 0.f));
    carBody.SetVelocity(Vector3(0.f));
    Frames(1);
    EXPECT_NEAR(part.GetTransform().Position().x, 95.f, 1e-3f);
}

// The object is inactive while its body is set up, so the velocity has to be stored and handed
// over on activation. One second at 3 m/s then brings the ball to z = 3.
TEST_F(RigidbodyTest, VelocitiesSetBeforeTheBodyEntersTheWorldAreKept) {
    SceneObject& ball = CurrentScene().CreateObject("Ball");
    ball.SetActive(false);
    ball.AddComponent<SphereCollider>();
    Rigidbody& body = ball.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity(Vector3(0.f, 0.f, 3.f));
    EXPECT_FALSE(body.IsInWorld());
    ball.SetActive(true);
    EXPECT_TRUE(body.IsInWorld());
    Frames(50);
    EXPECT_NEAR(ball.GetTransform().Position().z, 3.f, 1e-3f);
}

TEST_F(RigidbodyTest, NonPositiveMassIsRefusedWithAnErrorLine) {
    Rigidbody& body = FloatingBall();
    body.SetMass(-3.f);
    // The bad value doesn't leave the old mass of 2 in place: the smallest allowed mass replaces
    // it, with exactly one error line.
    EXPECT_FLOAT_EQ(body.Mass(), 1e-7f);
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Rigidbody 'Ball': mass -3 must be finite and at least 1e-07; using 1e-07"), 1);
}

} // namespace
} // namespace engine
