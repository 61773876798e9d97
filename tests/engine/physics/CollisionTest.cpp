/*
 * Checks which contact and trigger reports objects receive, in what order, and what the reports
 * contain. Record attaches a ContactRecorder that writes lines such as "Box.Enter" to the shared
 * Journal and keeps the last Enter; tests run frames and then compare the lines or count them.
 * Solid contacts go through Enter, Stay and Exit, triggers through TriggerEnter and TriggerExit.
 * Several tests change the scene between frames or inside a callback, where a contact has to end
 * during the call itself and not be reported again later. Because lines add up over frames, tests
 * clear the Journal before a new phase.
 */
#include "engine/physics/Collision.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/HingeJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

class CollisionTest : public test::PhysicsFixture {
protected:
    // Runs frames until `line` is journaled (at most `limit`); the frame count, or -1.
    int FramesUntil(const std::string& line, int limit = 200) {
        // Count looks at the whole Journal, so a line written before the call also ends the wait,
        // after one frame. Callers should wait for a line that has not occurred yet.
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (Count(line) > 0) return i;
        }
        return -1;
    }
};

TEST_F(CollisionTest, EnterOnceThenStayEveryStepWhileRestingThenExitOnSeparation) {
    SceneObject& ground = Ground();
    SceneObject& box = Box("Box", Vector3(0.f, 1.f, 0.f));
    Record(box, "Box");
    Record(ground, "Ground");
    // A timeout returns -1, so asking for more than 0 also catches a contact that never came.
    ASSERT_GT(FramesUntil("Box.Enter"), 0);
    EXPECT_EQ(Count("Box.Enter"), 1);
    EXPECT_EQ(Count("Ground.Enter"), 1);
    // Resting contact stays, every step, on both sides.
    for (int i = 0; i < 30; ++i) {
        const std::vector<std::string> frame = Frame();
        // The comparison includes the order: the ground reports before the box although its
        // recorder was attached second.
        EXPECT_EQ(frame, (std::vector<std::string>{"Ground.Stay", "Box.Stay"})) << "frame " << i;
    }
    // Lifting the box through its transform ends the contact in the next frame. From y 5 it takes
    // about a second to land again, so the frame after that is silent.
    box.GetTransform().SetPosition(Vector3(0.f, 5.f, 0.f));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Ground.Exit", "Box.Exit"}));
    EXPECT_EQ(Frame(), std::vector<std::string>{});
}

TEST_F(CollisionTest, EachSideSeesTheNormalFromTheOtherIntoItselfAndTheImpulseAndRelativeVelocityMirrored) {
    SceneObject& ground = Ground();
    SceneObject& box = Box("Box", Vector3(0.f, 2.f, 0.f), Vector3(1.f), 3.f);
    test::ContactRecorder& boxSide = Record(box, "Box");
    test::ContactRecorder& groundSide = Record(ground, "Ground");
    ASSERT_GT(FramesUntil("Box.Enter"), 0);
    const Collision& onBox = boxSide.LastEnter;
    const Collision& onGround = groundSide.LastEnter;
    // The box is 1 m high and starts with its centre at 2, so its lower face falls 1.5 m and lands
    // at about 5.4 m/s.
    const float impact = std::sqrt(2.f * 9.81f * 1.5f); // fell 1.5 m

    EXPECT_EQ(onBox.Other, ground.GetComponent<Collider>());
    // The ground has a collider but no rigid body, so the box sees a null OtherBody.
    EXPECT_EQ(onBox.OtherBody, nullptr);
    EXPECT_EQ(onBox.ThisCollider, box.GetComponent<Collider>());
    EXPECT_EQ(onGround.Other, box.GetComponent<Collider>());
    EXPECT_EQ(onGround.OtherBody, box.GetComponent<Rigidbody>());
    EXPECT_EQ(onGround.ThisCollider, ground.GetComponent<Collider>());

    ASSERT_GE(onBox.ContactCount(), 1);
    // The loop reads both sides with one index, so the counts must agree before it starts.
    ASSERT_EQ(onGround.ContactCount(), onBox.ContactCount());
    for (int i = 0; i < onBox.ContactCount(); ++i) {
        // From the ground into the box, and from the box into the ground.
        EXPECT_NEAR(glm::distance(onBox.GetContact(i).Normal, Vector3(0.f, 1.f, 0.f)), 0.f, 1e-3f);
        EXPECT_NEAR(glm::distance(onGround.GetContact(i).Normal, Vector3(0.f, -1.f, 0.f)), 0.f, 1e-3f);
        EXPECT_NEAR(onBox.GetContact(i).Point.y, 0.f, 0.05f);
        // Compared exactly, unlike the normals' directions: both sides describe the same contact,
        // so point and separation have to be identical.
        EXPECT_EQ(onBox.GetContact(i).Point, onGround.GetContact(i).Point);
        EXPECT_EQ(onBox.GetContact(i).Separation, onGround.GetContact(i).Separation);
    }
    // The impact's impulse pushes into the box: about its momentum.
    EXPECT_GT(onBox.Impulse.y, 0.8f * 3.f * impact);
    EXPECT_LT(onBox.Impulse.y, 1.2f * 3.f * impact);
    EXPECT_EQ(onGround.Impulse, -onBox.Impulse);
    // Other's velocity minus this one's: the ground (still) minus the falling box points up.
    EXPECT_NEAR(onBox.RelativeVelocity.y, impact, 0.25f);
    EXPECT_EQ(onGround.RelativeVelocity, -onBox.RelativeVelocity);
    // Both vectors point from the other side towards this one while the two approach, so their
    // product is positive. Flipping the sign convention of just one of them would break this.
    EXPECT_GT(glm::dot(onBox.GetContact(0).Normal, onBox.RelativeVelocity), 0.f);
    // Out of range contacts read as default points.
    EXPECT_EQ(onBox.GetContact(onBox.ContactCount()).Separation, 0.f);
    EXPECT_EQ(onBox.GetContact(-1).Normal, Vector3(0.f));
}

TEST_F(CollisionTest, TwoBodiesMeetingHeadOnSeeOpposedRelativeVelocities) {
    World().SetGravity(Vector3(0.f));
    SceneObject& left = Box("Left", Vector3(-2.f, 0.f, 0.f));
    SceneObject& right = Box("Right", Vector3(2.f, 0.f, 0.f));
    left.GetComponent<Rigidbody>()->SetVelocity(Vector3(5.f, 0.f, 0.f));
    right.GetComponent<Rigidbody>()->SetVelocity(Vector3(-5.f, 0.f, 0.f));
    test::ContactRecorder& onLeft = Record(left, "Left");
    test::ContactRecorder& onRight = Record(right, "Right");
    ASSERT_GT(FramesUntil("Left.Enter"), 0);
    // Other minus this: for the left box -5 - 5 = -10, for the right one 5 + 5 = 10.
    EXPECT_NEAR(onLeft.LastEnter.RelativeVelocity.x, -10.f, 0.05f);
    EXPECT_NEAR(onRight.LastEnter.RelativeVelocity.x, 10.f, 0.05f);
    EXPECT_NEAR(onLeft.LastEnter.GetContact(0).Normal.x, -1.f, 1e-3f);
    // The impulse acts on the object that receives the report, so the left box is pushed back
    // towards -x and the right one towards +x.
    EXPECT_LT(onLeft.LastEnter.Impulse.x, 0.f);
    EXPECT_GT(onRight.LastEnter.Impulse.x, 0.f);
    EXPECT_EQ(onLeft.LastEnter.OtherBody, right.GetComponent<Rigidbody>());
}

TEST_F(CollisionTest, ChildCollidersReportToTheirOwnObjectAndToTheBodysObjectOnceEach) {
    Ground();
    SceneObject& car = CurrentScene().CreateObject("Car");
    car.GetTransform().SetPosition(Vector3(0.f, 1.f, 0.f));
    // The box collider is raised by 0.5, so its lower face is level with the car's origin and the
    // wheel, hung 0.5 below, reaches the ground first.
    car.AddComponent<BoxCollider>().SetCenter(Vector3(0.f, 0.5f, 0.f));
    car.AddComponent<Rigidbody>();
    SceneObject& wheel = CurrentScene().CreateObject("Wheel", &car.GetTransform());
    wheel.GetTransform().SetLocalPosition(Vector3(0.f, -0.5f, 0.f));
    SphereCollider& tyre = wheel.AddComponent<SphereCollider>();
    test::ContactRecorder& onCar = Record(car, "Car");
    Record(wheel, "Wheel");
    ASSERT_GT(FramesUntil("Car.Enter"), 0);
    // The wheel touches first: its report goes to the wheel and to the car, once each.
    EXPECT_EQ(Count("Wheel.Enter"), 1);
    EXPECT_EQ(Count("Car.Enter"), 1);
    // Even in the car's report ThisCollider names the tyre, the child collider that really
    // touched, which lets a body's script tell its parts apart.
    EXPECT_EQ(onCar.LastEnter.ThisCollider, &tyre);
}

TEST_F(CollisionTest, DisabledComponentsStillHearContactsButDestroyedObjectsDoNot) {
    SceneObject& ground = Ground();
    SceneObject& box = Box("Box", Vector3(0.f, 1.f, 0.f));
    // Only the recorder is disabled; the object stays active and its collider stays in the world.
    Record(box, "Box").SetEnabled(false);
    test::ContactRecorder& groundSide = Record(ground, "Ground");
    // The callback destroys one party of the contact being reported, so the box reference must not
    // be used after this point.
    groundSide.OnEnter = [&](const Collision&) { CurrentScene().Destroy(box); };
    ASSERT_GT(FramesUntil("Ground.Enter"), 0);
    // The ground's hook (first in order) destroyed the box: it hears nothing from then on.
    EXPECT_EQ(Count("Box.Enter"), 0);
    Journal.clear();
    Frames(3);
    EXPECT_EQ(Journal, std::vector<std::string>{});

    // The silence above could also have come from the disabled recorder. This second half repeats
    // the landing without destroying anything, and shows that a disabled recorder does hear the
    // contact.
    Runtime::Get().Reset();
    Journal.clear();
    Ground();
    SceneObject& quiet = Box("Quiet", Vector3(0.f, 1.f, 0.f));
    Record(quiet, "Quiet").SetEnabled(false);
    ASSERT_GT(FramesUntil("Quiet.Enter"), 0);
}

TEST_F(CollisionTest, DisablingOrDestroyingAColliderEndsItsContactsAtOnce) {
    // One way of ending a contact, with the lines expected during the call and those expected from
    // the teardown that follows. Each row leaves the second list empty, since an Exit already
    // reported must not come again.
    struct Case {
        const char* Name;
        std::function<void(Scene&, SceneObject& box)> End;
        std::vector<std::string> AtOnce;     // reported during the call
        std::vector<std::string> AtTeardown; // reported when the frame ends
    };
    const std::vector<Case> cases = {
        {"disable collider", [](Scene&, SceneObject& box) { box.GetComponent<BoxCollider>()->SetEnabled(false); },
         {"Ground.Exit", "Box.Exit"}, {}},
        // An inactive object hears nothing.
        {"deactivate object", [](Scene&, SceneObject& box) { box.SetActive(false); }, {"Ground.Exit"}, {}},
        // A destroyed object neither; it leaves the world at once, not at teardown.
        {"destroy object", [](Scene& scene, SceneObject& box) { scene.Destroy(box); }, {"Ground.Exit"}, {}},
        // Without its body the box is static: its contact ends (and static pairs never touch).
        {"destroy body", [](Scene& scene, SceneObject& box) { scene.Destroy(*box.GetComponent<Rigidbody>()); },
         {"Ground.Exit", "Box.Exit"}, {}},
        // The box's object lives on and hears its collider's contact end, as when disabled.
        {"destroy collider", [](Scene& scene, SceneObject& box) { scene.Destroy(*box.GetComponent<BoxCollider>()); },
         {"Ground.Exit", "Box.Exit"}, {}},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        SceneObject& ground = Ground();
        // At y 0.5 the unit box starts on the surface, so a few frames are enough to establish the
        // contact.
        SceneObject& box = Box("Box", Vector3(0.f, 0.5f, 0.f));
        Record(ground, "Ground");
        Record(box, "Box");
        Frames(5);
        // Drops the Enter and Stay lines, leaving only what End causes.
        Journal.clear();
        c.End(CurrentScene(), box);
        EXPECT_EQ(Journal, c.AtOnce) << c.Name;
        Journal.clear();
        // Runs the pending destruction by hand, so that its reports can be told apart from those
        // of the call above and of the frames below.
        CurrentScene().FlushDestroyed();
        EXPECT_EQ(Journal, c.AtTeardown) << c.Name;
        Journal.clear();
        // Further steps must find nothing left of the pair, neither a late Exit nor a new Enter.
        Frames(2);
        EXPECT_EQ(Journal, std::vector<std::string>{}) << c.Name;
    }
}

TEST_F(CollisionTest, CallbacksMayAddAndRemoveBodiesJointsAndColliders) {
    Ground();
    SceneObject& box = Box("Box", Vector3(0.f, 1.f, 0.f));
    SceneObject& part = CurrentScene().CreateObject("Part", &box.GetTransform());
    part.GetTransform().SetLocalPosition(Vector3(0.f, 0.8f, 0.f));
    part.AddComponent<SphereCollider>().SetRadius(0.3f);
    test::ContactRecorder& recorder = Record(box, "Box");
    // Runs while contacts are being reported, and changes the set of bodies, joints and colliders
    // during that time. It captures box and part by reference, so both have to outlive the frames
    // below.
    recorder.OnEnter = [&](const Collision& collision) {
        // A damage drain: detach a part with its own body and a hinge, change the mass, and
        // stop colliding with the ground.
        Rigidbody& partBody = part.AddComponent<Rigidbody>();
        partBody.SetMass(0.5f);
        // Gives the new body the speed that this point of the box already has, so the hinge does
        // not start by pulling two bodies together that move differently.
        partBody.SetVelocity(box.GetComponent<Rigidbody>()->GetPointVelocity(part.GetTransform().Position()));
        HingeJoint& hinge = part.AddComponent<HingeJoint>();
        hinge.SetConnectedBody(box.GetComponent<Rigidbody>());
        // The same offset as the part's local position under the box, so the hinge joins them
        // where the part already sits.
        hinge.SetConnectedAnchor(Vector3(0.f, 0.8f, 0.f));
        box.GetComponent<Rigidbody>()->SetMass(4.f);
        // Ends the very contact being reported, so an Exit is issued while Enter is still running.
        collision.Other->SetEnabled(false);
        box.AddComponent<SphereCollider>().SetRadius(0.1f);
    };
    ASSERT_GT(FramesUntil("Box.Enter"), 0);
    EXPECT_EQ(Count("Box.Exit"), 1); // disabling the ground ended the pair at once
    Frames(2);
    // The box and the detached part have a body each; the ground has none and is not counted.
    EXPECT_EQ(World().BodyCount(), 2);
    EXPECT_EQ(World().JointCount(), 1);
    EXPECT_EQ(part.GetComponent<SphereCollider>()->AttachedRigidbody(), part.GetComponent<Rigidbody>());
    // With the ground's collider disabled, no pair may linger from the contact that the callback
    // ended.
    EXPECT_EQ(World().TouchingPairCount(), 0);
}

TEST_F(CollisionTest, PairsWhoseBodiesSleepStayQuietUntilOneWakes) {
    Ground();
    SceneObject& box = Box("Box", Vector3(0.f, 0.5f, 0.f));
    Record(box, "Box");
    // Long enough, at 8 s of simulated time, for the resting box to fall asleep; the next line
    // makes sure that it did.
    Frames(400);
    ASSERT_TRUE(box.GetComponent<Rigidbody>()->IsSleeping());
    EXPECT_EQ(Frame(), std::vector<std::string>{});
    // The pair is kept during sleep and merely goes quiet, which is why waking the body brings a
    // Stay and not a second Enter.
    EXPECT_EQ(World().TouchingPairCount(), 1);
    box.GetComponent<Rigidbody>()->WakeUp();
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Box.Stay"}));
}

TEST_F(CollisionTest, KinematicBodiesReportNothingAgainstStaticCollidersButDoAgainstDynamicOnes) {
    World().SetGravity(Vector3(0.f));
    SceneObject& ground = Ground();
    // At y 0.4 the unit box reaches 0.1 into the ground from the start, so the silence checked
    // below is not for want of an overlap.
    SceneObject& mover = Box("Mover", Vector3(0.f, 0.4f, 0.f));
    mover.GetComponent<Rigidbody>()->SetIsKinematic(true);
    Record(mover, "Mover");
    Record(ground, "Ground");
    Frames(5);
    EXPECT_EQ(Journal, std::vector<std::string>{});
    SceneObject& ball = Ball("Ball", Vector3(0.f, 1.3f, 0.f));
    // Sent down onto the mover from above, the ball provides the dynamic side that makes the
    // kinematic body report.
    ball.GetComponent<Rigidbody>()->SetVelocity(Vector3(0.f, -2.f, 0.f));
    ASSERT_GT(FramesUntil("Mover.Enter"), 0);
    EXPECT_EQ(Count("Ground.Enter"), 0);
}

// ---- triggers ---------------------------------------------------------------------------

TEST_F(CollisionTest, TriggersReportEnterAndExitToBothSidesAndNeverPush) {
    // Far below the zone, so the ball can leave the trigger at y -2 before it lands on anything
    // solid.
    Ground(-20.f);
    SceneObject& zone = CurrentScene().CreateObject("Zone");
    zone.AddComponent<BoxCollider>().SetSize(Vector3(4.f));
    zone.GetComponent<BoxCollider>()->SetIsTrigger(true);
    SceneObject& ball = Ball("Ball", Vector3(0.f, 4.f, 0.f));
    test::ContactRecorder& onZone = Record(zone, "Zone");
    test::ContactRecorder& onBall = Record(ball, "Ball");
    ASSERT_GT(FramesUntil("Ball.TriggerEnter"), 0);
    EXPECT_EQ(Count("Zone.TriggerEnter"), 1);
    ASSERT_EQ(onZone.TriggerOthers.size(), 1u);
    EXPECT_EQ(onZone.TriggerOthers[0], ball.GetComponent<Collider>());
    EXPECT_EQ(onBall.TriggerOthers[0], zone.GetComponent<Collider>());
    ASSERT_GT(FramesUntil("Ball.TriggerExit"), 0);
    EXPECT_EQ(Count("Zone.TriggerExit"), 1);
    // The ball's single TriggerEnter accounts for the whole sum, so both Enter counts must be 0.
    EXPECT_EQ(Count("Ball.Enter") + Count("Zone.Enter") + Count("Ball.TriggerEnter"), 1);
    // It fell straight through, at free-fall speed.
    const float fallen = 4.f - ball.GetTransform().Position().y;
    // Compares with free fall over the distance really covered, v = sqrt(2 * g * h), so the check
    // does not depend on which frame reported the exit.
    EXPECT_NEAR(ball.GetComponent<Rigidbody>()->Velocity().y, -std::sqrt(2.f * 9.81f * fallen), 0.3f);
}

TEST_F(CollisionTest, TriggerPairsNeedAMovingSideAndIgnoreTheirOwnBody) {
    // A pair described by what each side is attached to. Nothing moves in these cases: having a
    // rigid body is enough to count as the moving side, even at rest.
    struct Case {
        const char* Name;
        bool TriggerOnBody;   // the trigger belongs to a (still) rigid body
        bool OtherIsTrigger;
        bool OtherOnBody;     // the other collider belongs to a rigid body
        bool SameBody;
        bool Reported;
    };
    const std::vector<Case> cases = {
        {"static trigger, static collider", false, false, false, false, false},
        {"static trigger, static trigger", false, true, false, false, false},
        {"static trigger, body collider", false, false, true, false, true},
        {"body trigger, static collider", true, false, false, false, true},
        {"body trigger, static trigger", true, true, false, false, true},
        {"body trigger, body trigger", true, true, true, false, true},
        {"trigger and collider of one body", true, false, true, true, false},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        // The counts below cover the whole Journal, so lines of the previous case would be counted
        // again.
        Journal.clear();
        World().SetGravity(Vector3(0.f));
        SceneObject& holder = CurrentScene().CreateObject("Holder");
        // For the same-body case both objects hang under Holder and get no bodies of their own;
        // otherwise they are separate roots.
        SceneObject& trigger = CurrentScene().CreateObject("Trigger", c.SameBody ? &holder.GetTransform() : nullptr);
        trigger.AddComponent<BoxCollider>().SetIsTrigger(true);
        if (c.TriggerOnBody && !c.SameBody) trigger.AddComponent<Rigidbody>();
        SceneObject& other = CurrentScene().CreateObject("Other", c.SameBody ? &holder.GetTransform() : nullptr);
        // An offset of 0.3 keeps the two shapes overlapping in each case, so only the bodies and
        // flags decide whether the pair is reported.
        other.GetTransform().SetLocalPosition(Vector3(0.3f, 0.f, 0.f));
        other.AddComponent<SphereCollider>().SetIsTrigger(c.OtherIsTrigger);
        if (c.OtherOnBody && !c.SameBody) other.AddComponent<Rigidbody>();
        // Added after both child colliders, which then have to join this body for the pair to be
        // ignored.
        if (c.SameBody) holder.AddComponent<Rigidbody>();
        Record(trigger, "Trigger");
        Record(other, "Other");
        Frames(3);
        EXPECT_EQ(Count("Trigger.TriggerEnter"), c.Reported ? 1 : 0) << c.Name;
        EXPECT_EQ(Count("Other.TriggerEnter"), c.Reported ? 1 : 0) << c.Name;
        EXPECT_EQ(Count("Trigger.Enter") + Count("Other.Enter"), 0) << c.Name;
    }
}

TEST_F(CollisionTest, ATriggerOfABodyReportsToItsOwnObjectAndToTheBodysObject) {
    World().SetGravity(Vector3(0.f));
    SceneObject& car = CurrentScene().CreateObject("Car");
    car.AddComponent<BoxCollider>();
    car.AddComponent<Rigidbody>();
    SceneObject& detector = CurrentScene().CreateObject("Detector", &car.GetTransform());
    // The cube reaches 3 along x and so covers the cone, which spans 2.3 to 2.7. The car's own box
    // ends at 0.5, which means that only the detector can meet the cone.
    detector.AddComponent<BoxCollider>().SetSize(Vector3(6.f));
    detector.GetComponent<BoxCollider>()->SetIsTrigger(true);
    SceneObject& cone = CurrentScene().CreateObject("Cone");
    cone.GetTransform().SetPosition(Vector3(2.5f, 0.f, 0.f));
    cone.AddComponent<SphereCollider>().SetRadius(0.2f);
    Record(car, "Car");
    Record(detector, "Detector");
    Record(cone, "Cone");
    Frames(2);
    EXPECT_EQ(Count("Car.TriggerEnter"), 1);
    EXPECT_EQ(Count("Detector.TriggerEnter"), 1);
    EXPECT_EQ(Count("Cone.TriggerEnter"), 1);
    // The car's own box inside the detector is not reported.
    EXPECT_EQ(Journal.size(), 3u);
    // The detector follows the body: driving away ends the overlap.
    car.GetTransform().SetPosition(Vector3(-10.f, 0.f, 0.f));
    Frames(2);
    // At x = -10 the detector spans -13 to -7, well away from the cone, so the car and the cone
    // each hear one exit.
    EXPECT_EQ(Count("Car.TriggerExit"), 1);
    EXPECT_EQ(Count("Cone.TriggerExit"), 1);
}

} // namespace
} // namespace engine
