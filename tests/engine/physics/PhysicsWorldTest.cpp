/*
 * Drives a physics world through frames, single steps and direct queries, and checks stepping,
 * sleep, layers, teardown, transform sync and casts. Tests build objects, advance time with
 * Frames, at 0.02 s a frame unless told otherwise, and then read poses, velocities, counts or
 * hits. Contact recorders write to Journal, which shows which contacts were reported. Tests with a
 * table of cases reset the runtime at the start of a case, so objects of one case do not meet
 * those of the next. Outside AddressSanitizer builds, the global operator new is replaced so that
 * one test can count allocations.
 */
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

// Counts heap allocations while a test asks for it (every allocation of this program goes
// through here). AddressSanitizer brings its own allocator: no counting under it.
namespace {
// Both are atomic because operator new can be called from several threads at once. The flag
// confines the count to the stretch a test measures.
std::atomic<bool> CountingAllocations{false};
std::atomic<long> Allocations{0};
} // namespace

#if !defined(__SANITIZE_ADDRESS__)
// Tells the allocation test that the replacements below are compiled in. Without them the counter
// would stay at zero and the test would pass without measuring anything.
#define WHEELHOUSE_COUNTS_ALLOCATIONS 1

// The replacements pair malloc with free; the compiler cannot see that they match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // Relaxed order is enough, since the counter does not publish other data between threads.
    if (CountingAllocations.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would read as out of memory here, while operator new must
    // return a usable pointer for size zero. One byte is requested instead.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
// The compiler may call this sized form in place of the plain one. free needs no size, so both do
// the same.
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {

class PhysicsWorldTest : public test::PhysicsFixture {};

// ---- stepping ---------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, GravityIsMinusNineEightyOneAlongYAndOneStepRunsPerFixedStep) {
    EXPECT_EQ(World().Gravity(), Vector3(0.f, -9.81f, 0.f));
    SceneObject& ball = Ball("Ball", Vector3(0.f, 100.f, 0.f));
    ball.GetComponent<Rigidbody>()->SetAngularDrag(0);
    Frames(10);
    EXPECT_EQ(World().StepCount(), 10u);
    // Ten steps of 0.02 s make 0.2 s of free fall, which is -1.962 m/s.
    EXPECT_NEAR(ball.GetComponent<Rigidbody>()->Velocity().y, -9.81f * 0.2f, 1e-4f);
    // A frame of two fixed steps runs two world steps of the fixed delta each.
    Frames(1, 0.04f);
    EXPECT_EQ(World().StepCount(), 12u);
    EXPECT_NEAR(ball.GetComponent<Rigidbody>()->Velocity().y, -9.81f * 0.24f, 1e-4f);
    // At time scale zero frames still run, but no game time passes and so no fixed step comes due.
    Time::SetTimeScale(0);
    Frames(5);
    EXPECT_EQ(World().StepCount(), 12u);
}

TEST_F(PhysicsWorldTest, BoxFallsAndRestsOnTheGround) {
    Ground();
    SceneObject& box = Box("Box", Vector3(0.f, 3.f, 0.f));
    // This is 3 s, far more than the 0.7 s or so that the drop of 2.5 m takes, so the box has time
    // to settle.
    Frames(150);
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(box.GetComponent<Rigidbody>()->Velocity().y, 0.f, 0.01f);
}

// Positions and rotations of a small pile after `frames` frames, from a fresh runtime.
std::vector<float> RunPile(test::PhysicsFixture& fixture, Scene& scene, int frames) {
    (void)fixture;
    // Bodies are kept in creation order, so the same index means the same value in both runs.
    std::vector<SceneObject*> bodies;
    SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition(Vector3(0.f, -0.5f, 0.f));
    ground.AddComponent<BoxCollider>().SetSize(Vector3(20.f, 1.f, 20.f));
    for (int i = 0; i < 6; ++i) {
        SceneObject& box = scene.CreateObject("Box");
        // Boxes start 1.1 m apart in height, and a shift of 0.1 m and a turn of 17 degrees per box
        // make the pile topple unevenly. The masses run from 1 to 6.
        box.GetTransform().SetPosition(Vector3(0.1f * static_cast<float>(i), 1.f + 1.1f * static_cast<float>(i), 0.f));
        box.GetTransform().SetEulerAngles(Vector3(0.f, 17.f * static_cast<float>(i), 5.f));
        box.AddComponent<BoxCollider>();
        box.AddComponent<Rigidbody>().SetMass(1.f + static_cast<float>(i));
        bodies.push_back(&box);
        SceneObject& ball = scene.CreateObject("Ball");
        // With a radius of 0.4 and a spacing of 0.9 the balls start 0.1 m apart, so they do not
        // overlap before the first step.
        ball.GetTransform().SetPosition(Vector3(2.f, 1.f + 0.9f * static_cast<float>(i), 0.3f));
        ball.AddComponent<SphereCollider>().SetRadius(0.4f);
        ball.AddComponent<Rigidbody>();
        bodies.push_back(&ball);
    }
    Runtime::Get().RunFrames(frames, 0.02f);
    std::vector<float> state;
    for (SceneObject* body : bodies) {
        const Vector3 p = body->GetTransform().Position();
        const Quaternion q = body->GetTransform().Rotation();
        // Seven floats per body: 12 bodies give 84 values.
        state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return state;
}

TEST_F(PhysicsWorldTest, TwoIdenticalRunsGiveIdenticalResults) {
    const std::vector<float> first = RunPile(*this, CurrentScene(), 120);
    // The second run needs a fresh scene; otherwise it would build its pile inside the first one.
    Runtime::Get().Reset();
    const std::vector<float> second = RunPile(*this, CurrentScene(), 120);
    ASSERT_EQ(first.size(), second.size());
    // The comparison has no tolerance, because the rule is exact repeatability. Any result that
    // depended on addresses or on state left from the first run could show up here.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "value " << i;
}

TEST_F(PhysicsWorldTest, RestingBodiesFallAsleepAndTheirTransformsAreNoLongerWritten) {
    Ground();
    SceneObject& box = Box("Box", Vector3(0.f, 0.6f, 0.f));
    // 8 s give the box time to settle from its 0.1 m drop and then fall asleep.
    Frames(400);
    EXPECT_EQ(World().AwakeBodyCount(), 0);
    EXPECT_TRUE(box.GetComponent<Rigidbody>()->IsSleeping());
    // The generation stands for writes to the pose. If it is unchanged after 20 more frames, the
    // world did not write the sleeping body's transform, not even with equal values.
    const std::uint64_t generation = box.GetTransform().PoseGeneration();
    Frames(20);
    EXPECT_EQ(box.GetTransform().PoseGeneration(), generation);
}

TEST_F(PhysicsWorldTest, AWarmWorldStepsWithoutAllocating) {
#if !defined(WHEELHOUSE_COUNTS_ALLOCATIONS)
    GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
    Ground();
    // The boxes start with gaps of 0.01 m, so the stack closes up early in the warm-up and keeps
    // contacts alive.
    for (int i = 0; i < 4; ++i) Box("Box", Vector3(0.f, 0.5f + 1.01f * static_cast<float>(i), 0.f));
    SceneObject& zone = CurrentScene().CreateObject("Zone");
    // A 3 m trigger around the origin overlaps the lower boxes, so trigger pairs are part of the
    // measured work too.
    zone.AddComponent<BoxCollider>().SetSize(Vector3(3.f));
    zone.GetComponent<BoxCollider>()->SetIsTrigger(true);
    SceneObject& swing = Box("Swing", Vector3(5.f, 2.f, 0.f));
    swing.AddComponent<test::ContactRecorder>(Journal, "Swing");
    Record(*CurrentScene().Find("Box"), "Box");
    // The warm-up lets the world make the allocations it needs for these bodies and contacts
    // before counting begins.
    Frames(30);
    // Recorders append to the journal during the counted steps, and a growing vector would be
    // counted against the world.
    Journal.reserve(10000);
    Allocations = 0;
    CountingAllocations = true;
    for (int i = 0; i < 20; ++i) {
        swing.GetComponent<Rigidbody>()->AddForce(Vector3(0.f, 30.f, 0.f));
        swing.GetTransform().SetPosition(Vector3(5.f, 2.f, 0.f)); // a teleport every step
        // The world is stepped directly rather than through Frames, so allocations elsewhere in
        // the frame loop do not enter the count.
        World().FixedStep(CurrentScene(), 0.02f);
        (void)World().Raycast(Vector3(0.f, 10.f, 0.f), Vector3(0.f, -1.f, 0.f), 20.f);
    }
    // Counting stops before the checks, since the test framework may allocate in them.
    CountingAllocations = false;
    EXPECT_EQ(Allocations.load(), 0);
    // Shows that contacts were reported at all; a world with nothing touching could also step
    // without allocating.
    EXPECT_GT(Count("Box.Stay"), 0);
}

// ---- layers -----------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, TheLayerMatrixDecidesWhetherABoxLandsOnTheGround) {
    struct Case {
        int BoxLayer;
        int GroundLayer;
        bool Collide;
    };
    // The pair 3 and 8 is switched off in both orders, and the last case switches off a layer
    // against itself.
    const std::vector<Case> cases = {{0, 0, true}, {3, 8, true}, {3, 8, false}, {8, 3, false}, {5, 5, false}};
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        World().SetLayerCollision(3, 8, true);
        // This comes after the line that switches 3 and 8 on, so the case has the last word. In
        // the case 8, 3, false it must undo a setting made as 3, 8.
        World().SetLayerCollision(c.BoxLayer, c.GroundLayer, c.Collide);
        // Read back with the layers swapped: the matrix has to be symmetric.
        EXPECT_EQ(World().GetLayerCollision(c.GroundLayer, c.BoxLayer), c.Collide);
        Ground().SetLayer(c.GroundLayer);
        SceneObject& box = Box("Box", Vector3(0.f, 1.f, 0.f));
        box.SetLayer(c.BoxLayer);
        // 1.2 s of free fall cover about 7 m, so a box that passes through the ground ends near y
        // = -6, far from both limits checked below.
        Frames(60);
        const float y = box.GetTransform().Position().y;
        if (c.Collide) {
            EXPECT_NEAR(y, 0.5f, 0.02f) << c.BoxLayer << "/" << c.GroundLayer;
        } else {
            EXPECT_LT(y, -2.f) << c.BoxLayer << "/" << c.GroundLayer;
        }
    }
}

TEST_F(PhysicsWorldTest, ChangingALayerWhileResting) {
    // Switched off before anything is on layer 9, so the box still rests until its layer changes.
    World().SetLayerCollision(0, 9, false);
    Ground();
    SceneObject& box = Box("Box", Vector3(0.f, 0.5f, 0.f));
    Frames(20);
    // An assertion, because the later fall proves nothing if the box was not resting first.
    ASSERT_NEAR(box.GetTransform().Position().y, 0.5f, 0.02f);
    // The change hits a live contact. The world has to drop that pair; an outdated one would go on
    // holding the box up.
    box.SetLayer(9);
    Frames(40);
    EXPECT_LT(box.GetTransform().Position().y, -1.f);
    EXPECT_EQ(World().TouchingPairCount(), 0);
}

// ---- teardown ---------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, DisablingDeactivatingAndDestroyingTakeThingsOutOfTheWorld) {
    SceneObject& ground = Ground();
    SceneObject& box = Box("Box", Vector3(0.f, 0.5f, 0.f));
    // The ground is a collider without a Rigidbody, so it counts as a collider but not as a body.
    EXPECT_EQ(World().BodyCount(), 1);
    EXPECT_EQ(World().ColliderCount(), 2);
    // No frame runs between these calls and the counts, so enabling and disabling must reach the
    // world at once.
    ground.GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(World().ColliderCount(), 1);
    ground.GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_EQ(World().ColliderCount(), 2);
    // Deactivating the object takes out its body and its collider together.
    box.SetActive(false);
    EXPECT_EQ(World().BodyCount(), 0);
    EXPECT_EQ(World().ColliderCount(), 1);
    box.SetActive(true);
    EXPECT_EQ(World().BodyCount(), 1);
    EXPECT_EQ(World().ColliderCount(), 2);
    Frames(5);
    CurrentScene().Destroy(box);
    // The teardown hooks wait for the end of the frame, but the world lets go at once.
    EXPECT_EQ(World().BodyCount(), 0);
    EXPECT_EQ(World().ColliderCount(), 1);
    EXPECT_EQ(World().TouchingPairCount(), 0);
    // The teardown hooks run in this frame on things the world has already let go. The counts must
    // stay as they are and not drop a second time.
    Frames(1);
    EXPECT_EQ(World().BodyCount(), 0);
    EXPECT_EQ(World().ColliderCount(), 1);
    EXPECT_EQ(World().TouchingPairCount(), 0);
}

// Runs `probe` in every fixed step, before that step's physics (where game code queries).
class StepProbe : public Component {
public:
    std::function<void()> Probe;
    void OnFixedUpdate() override {
        // The component is added before its function is set, and calling an empty std::function
        // throws.
        if (Probe) Probe();
    }
};

// A case destroys one thing right after the first of two fixed steps in a frame and then looks at
// what the second step did. Teardown hooks run after both steps, so a world that waited for them
// would still simulate the destroyed thing.
TEST_F(PhysicsWorldTest, ThingsDestroyedAfterAStepTakeNoPartInTheNextStepOfTheSameFrame) {
    struct Counts {
        int Bodies, Colliders, Joints;
    };
    struct Case {
        const char* Name;
        const char* Target; // the object destroyed, or whose component is
        // Receives the target object and destroys either the object or one of its components.
        std::function<void(Scene&, SceneObject&)> Destroy;
        Counts AtOnce;          // the world's counts right after the call
        bool RayHitsTarget;     // a ray down onto the target in the next step
        bool FallingMoves;      // the free-falling box moves in the next step
        bool RestingIsHeld;     // the box on the platform is held up in the next step
        bool HangingIsHeld;     // the box on the hinge is held up in the next step
    };
    // Before: bodies Falling, Resting, Hanging; colliders theirs and the platform; one joint.
    const std::vector<Case> cases = {
        {"falling object", "Falling", [](Scene& scene, SceneObject& o) { scene.Destroy(o); }, {2, 3, 1}, false, false,
         true, true},
        // Without its body the collider stays, static, where the body left it.
        {"falling body", "Falling", [](Scene& scene, SceneObject& o) { scene.Destroy(*o.GetComponent<Rigidbody>()); },
         {2, 4, 1}, true, false, true, true},
        {"falling collider", "Falling",
         [](Scene& scene, SceneObject& o) { scene.Destroy(*o.GetComponent<BoxCollider>()); }, {3, 3, 1}, false, true,
         true, true},
        {"platform object", "Platform", [](Scene& scene, SceneObject& o) { scene.Destroy(o); }, {3, 3, 1}, false, true,
         false, true},
        {"platform collider", "Platform",
         [](Scene& scene, SceneObject& o) { scene.Destroy(*o.GetComponent<BoxCollider>()); }, {3, 3, 1}, false, true,
         false, true},
        {"hinge", "Hanging", [](Scene& scene, SceneObject& o) { scene.Destroy(*o.GetComponent<HingeJoint>()); },
         {3, 4, 0}, true, true, true, false},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        Journal.clear();
        SceneObject& platform = CurrentScene().CreateObject("Platform");
        platform.GetTransform().SetPosition(Vector3(10.f, -0.5f, 0.f));
        platform.AddComponent<BoxCollider>().SetSize(Vector3(4.f, 1.f, 4.f));
        // The box covers x from 10.7 to 11.7, while the ray onto the platform comes down at x =
        // 10.
        SceneObject& resting = Box("Resting", Vector3(11.2f, 0.5f, 0.f)); // off the ray down the middle
        SceneObject& hanging = Box("Hanging", Vector3(20.f, 5.f, 0.f));
        HingeJoint& hinge = hanging.AddComponent<HingeJoint>();
        // The anchor is the box's own starting position, so the hinge begins without stretch and
        // holds the box where it is.
        hinge.SetConnectedAnchor(Vector3(20.f, 5.f, 0.f));
        // 0.6 s let Resting and Hanging settle, so that their velocities are near zero before the
        // frame that matters.
        Frames(30);
        // Placed late so that it is still high in the air when the frame below runs.
        SceneObject& falling = Box("Falling", Vector3(0.f, 20.f, 0.f));
        Record(resting, "Resting");
        ASSERT_EQ(World().BodyCount(), 3) << c.Name;
        ASSERT_EQ(World().ColliderCount(), 4) << c.Name;
        ASSERT_EQ(World().JointCount(), 1) << c.Name;
        ASSERT_NEAR(resting.GetComponent<Rigidbody>()->Velocity().y, 0.f, 0.05f) << c.Name;

        SceneObject& target = *CurrentScene().Find(c.Target);
        // Taken before the target is destroyed, so the ray does not depend on it later. It starts
        // 3 m above the centre and is 5 m long, which leaves room for the few millimetres Falling
        // drops meanwhile.
        const Vector3 above = target.GetTransform().Position() + Vector3(0.f, 3.f, 0.f);
        // Counts finished fixed steps: 0 during the first, 1 during the second, 2 after both.
        int step = 0;
        Vector3 fallingAtDestroy{0.f};
        bool rayHit = false;
        StepProbe& probe = CurrentScene().CreateObject("Probe").AddComponent<StepProbe>();
        probe.Probe = [&] {
            // The probe runs before a step's physics, so a count of 1 means the second step, with
            // the destroy already done.
            if (step != 1) return;
            const auto hit = World().Raycast(above, Vector3(0.f, -1.f, 0.f), 5.f);
            // A hit on something else is not enough; the collider has to belong to the target.
            rayHit = hit && &hit->Collider->GetObject() == &target;
        };
        const SubscriptionId afterStep = Runtime::Get().AfterFixedStep().Subscribe([&] {
            // Acts after the first step and merely counts after the second.
            if (++step != 1) return;
            // Recorded between the two steps, so the later comparison shows the second step's
            // movement alone.
            fallingAtDestroy = falling.GetTransform().Position();
            c.Destroy(CurrentScene(), target);
            EXPECT_EQ(World().BodyCount(), c.AtOnce.Bodies) << c.Name;
            EXPECT_EQ(World().ColliderCount(), c.AtOnce.Colliders) << c.Name;
            EXPECT_EQ(World().JointCount(), c.AtOnce.Joints) << c.Name;
            // Drops what the first step reported; the Stay entry counted below can then come from
            // the second step alone.
            Journal.clear();
        });
        // One frame of two fixed steps: the destroy after the first, the teardown after both.
        Frames(1, 0.04f);
        // The callback refers to locals of this pass through the loop, so it must be gone before
        // they are.
        Runtime::Get().AfterFixedStep().Unsubscribe(afterStep);
        ASSERT_EQ(step, 2) << c.Name;

        EXPECT_EQ(rayHit, c.RayHitsTarget) << c.Name;
        // Compared exactly, since an object without its body must not have its position written
        // again.
        EXPECT_EQ(falling.GetTransform().Position() != fallingAtDestroy, c.FallingMoves) << c.Name;
        const float freeFall = -9.81f * 0.02f; // the velocity one step of free fall adds
        // One free step adds -0.196 m/s. A velocity below half of that, -0.098, means gravity
        // acted unopposed, while a held box stays near zero.
        EXPECT_EQ(resting.GetComponent<Rigidbody>()->Velocity().y < 0.5f * freeFall, !c.RestingIsHeld) << c.Name;
        // A held box reports its contact exactly once in the second step; without the platform
        // that count must not be reached.
        EXPECT_EQ(c.RestingIsHeld, std::count(Journal.begin(), Journal.end(), "Resting.Stay") == 1) << c.Name;
        EXPECT_EQ(hanging.GetComponent<Rigidbody>()->Velocity().y < 0.5f * freeFall, !c.HangingIsHeld) << c.Name;
    }
}

TEST_F(PhysicsWorldTest, ASceneDyingWithBodiesJointsAndContactsTearsDownCleanly) {
    Ground();
    // The boxes start 1 m apart, already in touch as a stack of five.
    for (int i = 0; i < 5; ++i) Box("Box", Vector3(0.f, 0.5f + static_cast<float>(i), 0.f));
    Frames(30);
    // Makes sure contacts are alive when the scene goes, which is the situation under test.
    EXPECT_GT(World().TouchingPairCount(), 0);
    Runtime::Get().Reset();
    EXPECT_EQ(World().BodyCount(), 0);
    EXPECT_EQ(World().ColliderCount(), 0);
}

// ---- transform synchronisation ----------------------------------------------------------

TEST_F(PhysicsWorldTest, WritingABodysTransformTeleportsItAndKeepsItsVelocity) {
    SceneObject& ball = Ball("Ball", Vector3(0.f, 10.f, 0.f));
    Rigidbody& body = *ball.GetComponent<Rigidbody>();
    Frames(5);
    // Five steps of free fall, about -0.98 m/s, which the teleport must not clear.
    const Vector3 velocity = body.Velocity();
    ball.GetTransform().SetPosition(Vector3(50.f, 20.f, 0.f));
    Frames(1);
    EXPECT_NEAR(ball.GetTransform().Position().x, 50.f, 1e-4f);
    // The step adds gravity to the velocity first and moves the body with the new velocity: -0.98
    // - 0.196 = -1.177 m/s over 0.02 s lowers it from 20 to about 19.976.
    EXPECT_NEAR(ball.GetTransform().Position().y, 20.f + (velocity.y - 9.81f * 0.02f) * 0.02f, 1e-3f);
    EXPECT_NEAR(body.Velocity().y, velocity.y - 9.81f * 0.02f, 1e-4f);
}

TEST_F(PhysicsWorldTest, MovingAStaticColliderIsSeenByQueriesAfterTheNextStepAndBySyncTransforms) {
    SceneObject& wall = CurrentScene().CreateObject("Wall");
    wall.GetTransform().SetPosition(Vector3(0.f, 0.f, 10.f));
    wall.AddComponent<BoxCollider>();
    EXPECT_NEAR(World().Raycast(Vector3(0.f), Vector3(0.f, 0.f, 1.f))->Distance, 9.5f, 1e-4f);
    wall.GetTransform().SetPosition(Vector3(0.f, 0.f, 5.f));
    // Not seen until the world hears of it.
    EXPECT_NEAR(World().Raycast(Vector3(0.f), Vector3(0.f, 0.f, 1.f))->Distance, 9.5f, 1e-4f);
    // Passes changed transforms to the queries without running a step. The wall at z = 5 has its
    // near face at 4.5.
    World().SyncTransforms();
    EXPECT_NEAR(World().Raycast(Vector3(0.f), Vector3(0.f, 0.f, 1.f))->Distance, 4.5f, 1e-4f);
    wall.GetTransform().SetPosition(Vector3(0.f, 0.f, 3.f));
    // A step takes over changed transforms by itself, with no call to SyncTransforms.
    Frames(1);
    EXPECT_NEAR(World().Raycast(Vector3(0.f), Vector3(0.f, 0.f, 1.f))->Distance, 2.5f, 1e-4f);
}

TEST_F(PhysicsWorldTest, AGroundMovedFromUnderASleepingBoxWakesIt) {
    SceneObject& ground = Ground();
    SceneObject& box = Box("Box", Vector3(0.f, 0.5f, 0.f));
    Frames(300);
    ASSERT_TRUE(box.GetComponent<Rigidbody>()->IsSleeping());
    // A sleeping body is not simulated, so the moved ground has to wake it; otherwise the box
    // would hang in the air.
    ground.GetTransform().SetPosition(Vector3(0.f, -10.5f, 0.f));
    Frames(60);
    EXPECT_LT(box.GetTransform().Position().y, -1.f);
}

TEST_F(PhysicsWorldTest, BeforeSimulateSeesThisStepsPosesAndItsForcesActInTheStep) {
    // Without gravity the expected distances and velocities come from the teleport and the force
    // alone.
    World().SetGravity(Vector3(0.f));
    SceneObject& ball = Ball("Ball", Vector3(0.f));
    Rigidbody& body = *ball.GetComponent<Rigidbody>();
    float seenDistance = -1;
    float seenStep = 0;
    World().BeforeSimulate().Subscribe([&](float step) {
        seenStep = step;
        // The ray starts at y = 10 and the ball's top is at 0.5, so the first distance is 9.5.
        seenDistance = World().Raycast(Vector3(0.f, 10.f, 0.f), Vector3(0.f, -1.f, 0.f), 100.f)->Distance;
        body.AddForce(Vector3(0.f, 0.f, 50.f)); // 1 kg: 1 m/s after a 0.02 s step
    });
    Frames(1);
    EXPECT_EQ(seenStep, 0.02f);
    EXPECT_NEAR(seenDistance, 9.5f, 1e-4f);
    ball.GetTransform().SetPosition(Vector3(0.f, 3.f, 0.f)); // a teleport, seen in the same step
    Frames(1);
    // The ball's top is now at 3.5, and 10 - 3.5 = 6.5. The teleport therefore reaches the world
    // before the callback runs, not after the step.
    EXPECT_NEAR(seenDistance, 6.5f, 1e-4f);
    // Two steps have added 1 m/s each, so the teleport in between kept the velocity.
    EXPECT_NEAR(body.Velocity().z, 2.f, 1e-4f);
}

// ---- queries ----------------------------------------------------------------------------

class PhysicsWorldQueryTest : public test::PhysicsFixture {
protected:
    // Three unit boxes along +Z at 5, 10 and 15; the middle one on `middleLayer`.
    void Row(int middleLayer = 0, bool middleTrigger = false) {
        for (int i = 1; i <= 3; ++i) {
            SceneObject& box = CurrentScene().CreateObject("Box" + std::to_string(i));
            box.GetTransform().SetPosition(Vector3(0.f, 0.f, 5.f * static_cast<float>(i)));
            BoxCollider& collider = box.AddComponent<BoxCollider>();
            if (i == 2) {
                box.SetLayer(middleLayer);
                collider.SetIsTrigger(middleTrigger);
            }
        }
    }
    std::optional<RaycastHit> Forward(LayerMask mask = LayerMask::Default(), QueryTriggers triggers = QueryTriggers::Collide) {
        // The direction has length 2 on purpose: distances must still come out in metres and not
        // in multiples of the direction.
        return World().Raycast(Vector3(0.f), Vector3(0.f, 0.f, 2.f), 100.f, mask, triggers);
    }
};

TEST_F(PhysicsWorldQueryTest, RaycastReportsTheNearestHitWithItsPointNormalDistanceAndBody) {
    Row();
    // A ball of radius 0.5 at z = 2 is met at 1.5, ahead of the first box's face at 4.5.
    SceneObject& ball = Ball("Ball", Vector3(0.f, 0.f, 2.f), 0.5f);
    ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    const std::optional<RaycastHit> hit = Forward();
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Collider, ball.GetComponent<Collider>());
    EXPECT_EQ(hit->Rigidbody, ball.GetComponent<Rigidbody>());
    EXPECT_NEAR(hit->Distance, 1.5f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit->Point, Vector3(0.f, 0.f, 1.5f)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit->Normal, Vector3(0.f, 0.f, -1.f)), 0.f, 1e-4f);
    // A static collider reports no body; too short a ray reports nothing.
    ball.SetActive(false);
    EXPECT_EQ(Forward()->Rigidbody, nullptr);
    EXPECT_FALSE(World().Raycast(Vector3(0.f), Vector3(0.f, 0.f, 1.f), 4.f).has_value());
    // A direction of zero length gives no hit rather than an error.
    EXPECT_FALSE(World().Raycast(Vector3(0.f), Vector3(0.f), 100.f).has_value());
}

TEST_F(PhysicsWorldQueryTest, MasksAndTriggerOptionsChooseWhatIsHit) {
    struct Case {
        int MiddleLayer;
        bool MiddleTrigger;
        // A mask has one bit per layer, so clearing bit 7 of the full mask hides layer 7 and
        // leaves the others visible.
        LayerMask Mask;
        QueryTriggers Triggers;
        // Measured from the origin, not from the ray's start at z = 6.
        float Distance;
    };
    const std::vector<Case> cases = {
        {0, false, LayerMask::Default(), QueryTriggers::Collide, 9.5f},
        {2, false, LayerMask::Default(), QueryTriggers::Collide, 14.5f}, // layer 2: ignore ray casts
        {2, false, LayerMask::All(), QueryTriggers::Collide, 9.5f},
        {7, false, LayerMask{LayerMask::All().Bits & ~(1u << 7)}, QueryTriggers::Collide, 14.5f},
        {0, true, LayerMask::Default(), QueryTriggers::Collide, 9.5f}, // triggers are hit by default
        {0, true, LayerMask::Default(), QueryTriggers::Ignore, 14.5f},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        Row(c.MiddleLayer, c.MiddleTrigger);
        // Aim past the first box.
        const auto hit = World().Raycast(Vector3(0.f, 0.f, 6.f), Vector3(0.f, 0.f, 1.f), 100.f, c.Mask, c.Triggers);
        ASSERT_TRUE(hit.has_value());
        // Adding the start turns the distance into a z position: 9.5 is the middle box's face.
        // When that box is skipped the hit comes 8.5 m along the ray, at 14.5 on the third box.
        EXPECT_NEAR(hit->Distance + 6.f, c.Distance, 1e-4f) << c.MiddleLayer << " " << c.MiddleTrigger;
    }
}

TEST_F(PhysicsWorldQueryTest, ARayStartingInsideAColliderDoesNotReportIt) {
    // The wall lies beyond the shells, so a ray that ignores the shell around its start still has
    // something to hit.
    SceneObject& wall = CurrentScene().CreateObject("Wall");
    wall.GetTransform().SetPosition(Vector3(0.f, 0.f, 10.f));
    wall.AddComponent<BoxCollider>();
    SceneObject& box = CurrentScene().CreateObject("Box");
    box.AddComponent<BoxCollider>().SetSize(Vector3(2.f));
    SceneObject& sphere = CurrentScene().CreateObject("Sphere");
    sphere.AddComponent<SphereCollider>().SetRadius(1.f);
    SceneObject& capsule = CurrentScene().CreateObject("Capsule");
    capsule.AddComponent<CapsuleCollider>();
    // A body's child collider, part of its compound shape.
    SceneObject& car = CurrentScene().CreateObject("Car");
    car.GetTransform().SetPosition(Vector3(0.f, -1.f, 0.f));
    car.AddComponent<Rigidbody>().SetUseGravity(false);
    SceneObject& cabin = CurrentScene().CreateObject("Cabin", &car.GetTransform());
    // The car is at y = -1 and the cabin 1 m above it, so the cabin's box surrounds the origin
    // like the other shells.
    cabin.GetTransform().SetLocalPosition(Vector3(0.f, 1.f, 0.f));
    cabin.AddComponent<BoxCollider>().SetSize(Vector3(2.f));
    SceneObject* shells[] = {&box, &sphere, &capsule, &car};
    for (SceneObject* shell : shells) {
        // The shells overlap at the origin, so one at a time is active; another one could
        // otherwise hide a wrong result.
        for (SceneObject* other : shells) other->SetActive(other == shell);
        // The full mask rules out the layer as the reason why the shell is skipped.
        const auto hit = World().Raycast(Vector3(0.f), Vector3(0.f, 0.f, 1.f), 100.f, LayerMask::All());
        ASSERT_TRUE(hit.has_value()) << shell->Name;
        EXPECT_EQ(hit->Collider, wall.GetComponent<Collider>()) << shell->Name;
        // From outside the same shell is hit.
        const auto outside = World().Raycast(Vector3(0.f, 0.f, -5.f), Vector3(0.f, 0.f, 1.f), 100.f);
        // The car's collider is on its child, so the search includes children. The hit must name
        // that collider although it is part of the car's body.
        EXPECT_EQ(outside->Collider, shell->GetComponentInChildren<Collider>()) << shell->Name;
    }
}

TEST_F(PhysicsWorldQueryTest, RaycastAllFillsTheBufferAndKeepsTheNearestWhenItIsFull) {
    Row();
    std::array<RaycastHit, 8> hits{};
    EXPECT_EQ(World().RaycastAll(Vector3(0.f), Vector3(0.f, 0.f, 1.f), 100.f, hits), 3);
    std::vector<float> distances;
    for (int i = 0; i < 3; ++i) distances.push_back(hits[static_cast<std::size_t>(i)].Distance);
    // Sorted first, so the test does not demand an order within the buffer.
    std::sort(distances.begin(), distances.end());
    EXPECT_NEAR(distances[0], 4.5f, 1e-4f);
    EXPECT_NEAR(distances[1], 9.5f, 1e-4f);
    EXPECT_NEAR(distances[2], 14.5f, 1e-4f);

    std::array<RaycastHit, 2> small{};
    // The result is the number of hits written, here limited to 2 by the buffer although three
    // boxes are in the way.
    EXPECT_EQ(World().RaycastAll(Vector3(0.f), Vector3(0.f, 0.f, 1.f), 100.f, small), 2);
    const float farthest = std::max(small[0].Distance, small[1].Distance);
    // The farther of the two being 9.5 shows that the box at 14.5 was the one left out.
    EXPECT_NEAR(farthest, 9.5f, 1e-4f);
    // A length of 12 reaches the faces at 4.5 and 9.5 but not the one at 14.5.
    EXPECT_EQ(World().RaycastAll(Vector3(0.f), Vector3(0.f, 0.f, 1.f), 12.f, hits), 2);
    // An empty buffer is allowed and yields zero hits.
    EXPECT_EQ(World().RaycastAll(Vector3(0.f), Vector3(0.f, 0.f, 1.f), 100.f, std::span<RaycastHit>{}), 0);
}

TEST_F(PhysicsWorldQueryTest, SphereCastTravelsUntilTheSphereTouches) {
    Row();
    // At y = 0.3 the centre is below the boxes' top at 0.5, so the sphere meets the flat face and
    // not the edge.
    const auto hit = World().SphereCast(Vector3(0.f, 0.3f, 0.f), 0.5f, Vector3(0.f, 0.f, 1.f), 100.f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Collider->GetObject().Name, "Box1");
    // The sphere's surface reaches the box's face at z = 4.5.
    EXPECT_NEAR(hit->Distance, 4.f, 0.02f);
    // The normal points back at the sphere, against the direction of travel.
    EXPECT_NEAR(hit->Normal.z, -1.f, 0.02f);
    EXPECT_NEAR(hit->Point.z, 4.5f, 0.02f);
    // A ray above the boxes misses where a sphere grazing their top edge hits.
    EXPECT_FALSE(World().Raycast(Vector3(0.f, 0.8f, 0.f), Vector3(0.f, 0.f, 1.f), 100.f).has_value());
    // The centre passes 0.3 m above the boxes' top, which is less than the radius, so the sphere
    // catches the upper front edge.
    const auto edge = World().SphereCast(Vector3(0.f, 0.8f, 0.f), 0.5f, Vector3(0.f, 0.f, 1.f), 100.f);
    ASSERT_TRUE(edge.has_value());
    EXPECT_NEAR(edge->Distance, 4.1f, 0.03f); // 0.4 m short of the face: sqrt(0.5^2 - 0.3^2)
    // Starting inside the first box, the sphere reports the next one.
    const auto inside = World().SphereCast(Vector3(0.f, 0.f, 5.f), 0.25f, Vector3(0.f, 0.f, 1.f), 100.f);
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(inside->Collider->GetObject().Name, "Box2");
}

} // namespace
} // namespace engine
