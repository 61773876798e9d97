/*
 * Builds small transform hierarchies and compares world and local poses with values worked out by
 * hand. A yaw of 90 and uniform scales keep the expected numbers simple, yet a wrong order of
 * scale, rotation and translation still shows. Other tests cover the tree itself: sibling order,
 * reparenting and its effect on activation, refused cycles and lookup by path. Poses are read
 * right after a write, without a frame, so a stale cached value in a descendant would fail.
 */
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "tests/engine/core/HookRecorder.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace engine {
namespace {

using test::HookRecorder;
using test::Journal;

// Compares each axis by itself and prints the other two on failure, so one message shows the whole
// vector.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "y " << actual.y << " z " << actual.z;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "x " << actual.x << " z " << actual.z;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "x " << actual.x << " y " << actual.y;
}

// Compares by the angle between the two rotations instead of component by component.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected) {
    EXPECT_LT(math::Angle(actual, expected), 0.01f);
}

Quaternion Yaw(float degrees) { return math::AngleAxis(degrees, Vector3(0, 1, 0)); }

// Lists the names in sibling order, so one comparison checks both membership and order.
std::vector<std::string> ChildNames(const Transform& parent) {
    std::vector<std::string> names;
    for (const Transform* child : parent.Children()) names.push_back(child->GetObject().Name);
    return names;
}

class TransformTest : public testing_support::RuntimeFixture {
protected:
    Transform& Make(std::string name, Transform* parent = nullptr) {
        return CurrentScene().CreateObject(std::move(name), parent).GetTransform();
    }

    Journal Events;
};

TEST_F(TransformTest, WorldPoseComposesNestedParents) {
    // A yaw of +90 degrees turns forward (+Z) to right (+X), and right to back (-Z).
    Transform& car = Make("Car");
    car.SetLocalPosition({10, 0, 0});
    car.SetLocalRotation(Yaw(90));
    car.SetLocalScale({2, 2, 2});
    Transform& arm = Make("Arm", &car);
    arm.SetLocalPosition({1, 0, 0});
    arm.SetLocalRotation(Yaw(90));
    arm.SetLocalScale({3, 3, 3});
    Transform& lamp = Make("Lamp", &arm);
    lamp.SetLocalPosition({0, 0, 1});

    // The arm's offset (1,0,0) is doubled by the car and turned from +X to -Z, giving (10,0,-2).
    // The lamp's offset (0,0,1) is scaled by 2 x 3 = 6 and turned by 180 degrees, giving z = -2 -
    // 6 = -8.
    ExpectNear(arm.Position(), {10, 0, -2});
    ExpectSameRotation(arm.Rotation(), Yaw(180));
    ExpectNear(arm.LossyScale(), {6, 6, 6});
    ExpectNear(lamp.Position(), {10, 0, -8});
    ExpectNear(lamp.Forward(), {0, 0, -1});
    ExpectNear(lamp.Right(), {-1, 0, 0});

    // A parent's write shows in cached descendants at once.
    car.SetLocalPosition({0, 5, 0});
    // The reads above have already filled the cached poses, so this fails if the car's write does
    // not reach the lamp two levels down.
    ExpectNear(lamp.Position(), {0, 5, -8});
    car.SetLocalRotation(math::Identity());
    ExpectNear(lamp.Position(), {8, 5, 0}); // arm at (2,5,0) yawed 90, lamp 3 x 2 along +X
    ExpectSameRotation(lamp.Rotation(), Yaw(90));
}

TEST_F(TransformTest, WorldWritesUnderARotatedScaledParentKeepTheRequestedPose) {
    Transform& car = Make("Car");
    car.SetPositionAndRotation({5, 1, 0}, Yaw(90));
    car.SetLocalScale({2, 2, 2});
    Transform& seat = Make("Seat", &car);

    seat.SetPosition({5, 1, -4});
    // The target lies 4 behind the car along -Z. Undoing the yaw turns that to +X, and undoing the
    // scale of 2 halves it, hence (2,0,0).
    ExpectNear(seat.LocalPosition(), {2, 0, 0});
    ExpectNear(seat.Position(), {5, 1, -4});

    seat.SetRotation(Yaw(45));
    // The local rotation is what remains after the parent's yaw: 45 - 90 = -45 degrees.
    ExpectSameRotation(seat.LocalRotation(), Yaw(-45));
    ExpectSameRotation(seat.Rotation(), Yaw(45));

    seat.SetEulerAngles({10, 200, 30});
    ExpectSameRotation(seat.Rotation(), math::Euler({10, 200, 30}));
    // The angles come back as they were set, with 200 not turned into -160. The tolerance is wider
    // because these values are in degrees.
    ExpectNear(seat.EulerAngles(), {10, 200, 30}, 1e-2f);
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalPoseAsAsked) {
    struct Case {
        // When true, the hitch stays where it was in the world and its local pose is recomputed.
        // When false, the local pose is kept and the trailer's yaw and scale now act on it.
        bool KeepWorldPose;
        Vector3 Position;
        Quaternion Rotation;
        Vector3 LossyScale;
    };
    // The hitch sits at (0,0,3) unrotated; the trailer is at (4,0,3) yawed 90, scale 2.
    const std::vector<Case> cases = {
        {true, {0, 0, 3}, math::Identity(), {1, 1, 1}},
        {false, {4 + 6, 0, 3}, Yaw(90), {2, 2, 2}}, // (0,0,3) scaled by 2 and yawed onto +X
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.KeepWorldPose ? "keep world pose" : "keep local pose");
        // The root count and root order checked below depend on each case starting from an empty
        // scene.
        Runtime::Get().Reset();
        Transform& trailer = Make("Trailer");
        trailer.SetPositionAndRotation({4, 0, 3}, Yaw(90));
        trailer.SetLocalScale({2, 2, 2});
        Transform& hitch = Make("Hitch");
        hitch.SetLocalPosition({0, 0, 3});
        Transform& old = Make("Old");
        // Gives the hitch a parent to leave, so the test can see it removed from the old child
        // list as well as added to the new one. Old sits at the origin unrotated, so the hitch's
        // local and world poses agree.
        hitch.SetParent(&old);
        hitch.SetLocalPosition({0, 0, 3});

        hitch.SetParent(&trailer, c.KeepWorldPose);
        EXPECT_EQ(hitch.Parent(), &trailer);
        EXPECT_EQ(ChildNames(trailer), (std::vector<std::string>{"Hitch"}));
        EXPECT_TRUE(old.Children().empty());
        ExpectNear(hitch.Position(), c.Position);
        ExpectSameRotation(hitch.Rotation(), c.Rotation);
        ExpectNear(hitch.LossyScale(), c.LossyScale);

        // Back to the root: it keeps its world pose and goes last among the roots.
        const Vector3 world = hitch.Position();
        // Keeping the world pose is the default. In the second case this means the scale of 2 that
        // came from the trailer has to be carried over into the hitch itself.
        hitch.SetParent(nullptr);
        EXPECT_EQ(hitch.Parent(), nullptr);
        ExpectNear(hitch.Position(), world);
        ExpectNear(hitch.LossyScale(), c.LossyScale);
        EXPECT_EQ(&CurrentScene().RootTransforms().back()->GetObject(), &hitch.GetObject());
        EXPECT_EQ(CurrentScene().RootTransforms().size(), 3u);
    }
}

TEST_F(TransformTest, SiblingOrderCanBeChanged) {
    Transform& car = Make("Car");
    for (const char* name : {"A", "B", "C", "D"}) Make(name, &car);
    Transform& a = *car.GetChild(0);
    Transform& d = *car.GetChild(3);
    // An index outside the children, at either end, gives null.
    EXPECT_EQ(car.GetChild(4), nullptr);
    EXPECT_EQ(car.GetChild(-1), nullptr);

    // The index is the place in the finished order: A is taken out of A B C D first and then put
    // in at 2, giving B C A D.
    a.SetSiblingIndex(2);
    EXPECT_EQ(ChildNames(car), (std::vector<std::string>{"B", "C", "A", "D"}));
    EXPECT_EQ(a.GetSiblingIndex(), 2);
    d.SetAsFirstSibling();
    EXPECT_EQ(ChildNames(car), (std::vector<std::string>{"D", "B", "C", "A"}));
    d.SetAsLastSibling();
    EXPECT_EQ(ChildNames(car), (std::vector<std::string>{"B", "C", "A", "D"}));
    // Indices out of range are clamped, 99 to the last place and -5 to the first.
    a.SetSiblingIndex(99);
    EXPECT_EQ(ChildNames(car), (std::vector<std::string>{"B", "C", "D", "A"}));
    a.SetSiblingIndex(-5);
    EXPECT_EQ(ChildNames(car), (std::vector<std::string>{"A", "B", "C", "D"}));

    Transform& second = Make("Second");
    // Roots are ordered as siblings too, so moving Second to the front pushes Car to index 1.
    second.SetAsFirstSibling();
    EXPECT_EQ(&CurrentScene().RootTransforms().front()->GetObject(), &second.GetObject());
    EXPECT_EQ(car.GetSiblingIndex(), 1);
}

TEST_F(TransformTest, ReparentingChangesActivationLikeSetActive) {
    Transform& hidden = Make("Hidden");
    hidden.GetObject().SetActive(false);
    Transform& shown = Make("Shown");
    Transform& lamp = Make("Lamp");
    lamp.GetObject().AddComponent<HookRecorder>(Events, "Lamp");
    // Adding the recorder to an active object already ran its Create and Enable. Clearing them
    // leaves the journal to the moves.
    Events.clear();

    // The lamp's own active flag is not touched; it goes dark through its new parent. Moving it
    // under an active one brings Enable alone, with no second Create.
    lamp.SetParent(&hidden);
    EXPECT_EQ(Events, (Journal{"Lamp.Disable"}));
    EXPECT_FALSE(lamp.GetObject().ActiveInHierarchy());
    lamp.SetParent(&shown);
    EXPECT_EQ(Events, (Journal{"Lamp.Disable", "Lamp.Enable"}));
    EXPECT_TRUE(lamp.GetObject().ActiveInHierarchy());
}

TEST_F(TransformTest, RefusesToParentUnderItselfOrItsDescendant) {
    Transform& car = Make("Car");
    Transform& wheel = Make("Wheel", &car);
    Transform& hub = Make("Hub", &wheel);
    // Accepting this would close a loop, and walks up the parents, such as finding the root, would
    // have no end. The call logs an error and leaves the tree as it was; parenting to itself is
    // refused with the same message.
    car.SetParent(&hub);
    car.SetParent(&car);
    EXPECT_EQ(car.Parent(), nullptr);
    EXPECT_EQ(hub.Parent(), &wheel);
    EXPECT_EQ(ChildNames(car), (std::vector<std::string>{"Wheel"}));
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Cannot parent 'Car' under its own descendant 'Hub'"), 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Cannot parent 'Car' under its own descendant 'Car'"), 1);
    EXPECT_TRUE(hub.IsChildOf(car));
    EXPECT_FALSE(car.IsChildOf(hub));
    EXPECT_EQ(&hub.Root(), &car);
}

TEST_F(TransformTest, SpaceConversionsRoundTrip) {
    Transform& car = Make("Car");
    car.SetPositionAndRotation({3, -2, 7}, math::Euler({15, 120, -30}));
    car.SetLocalScale({2, 2, 2});
    Transform& mirror = Make("Mirror", &car);
    mirror.SetLocalPosition({0.5f, 1, -1});
    mirror.SetLocalEulerAngles({0, -45, 10});
    // Uneven scale on the inner transform makes the inverse undo scale and rotation in the right
    // order, not just divide by one factor.
    mirror.SetLocalScale({1, 3, 0.5f});

    for (const Vector3& point : {Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(-4, 0.5f, 9)}) {
        // Points are tried in both orders, local to world and back as well as world to local and
        // back.
        ExpectNear(mirror.InverseTransformPoint(mirror.TransformPoint(point)), point);
        ExpectNear(mirror.TransformPoint(mirror.InverseTransformPoint(point)), point);
        ExpectNear(mirror.InverseTransformVector(mirror.TransformVector(point)), point);
        ExpectNear(mirror.InverseTransformDirection(mirror.TransformDirection(point)), point);
    }
    ExpectNear(mirror.TransformPoint({0, 0, 0}), mirror.Position());
    // A point takes position, rotation and scale, so one unit forward under a scale of 2 lands two
    // units ahead of the car.
    ExpectNear(car.TransformPoint({0, 0, 1}), car.Position() + 2.f * car.Forward());
    // Directions ignore scale; vectors do not.
    ExpectNear(car.TransformDirection({0, 0, 1}), car.Forward());
    ExpectNear(car.TransformVector({0, 0, 1}), 2.f * car.Forward());
}

TEST_F(TransformTest, PoseGenerationMarksEveryDescendantOfAMovedTransform) {
    Transform& car = Make("Car");
    Transform& body = Make("Body", &car);
    Transform& hood = Make("Hood", &body);
    Transform& trunk = Make("Trunk", &car);
    // Snapshots to compare against; the checks rely on the numbers growing with writes, not on
    // particular values.
    const auto hoodBefore = hood.PoseGeneration();
    const auto trunkBefore = trunk.PoseGeneration();

    (void)hood.Position(); // reading is not a write
    EXPECT_EQ(hood.PoseGeneration(), hoodBefore);
    car.SetLocalPosition({0, 1, 0});
    // Hood is a grandchild, so the mark has to pass through Body to reach it.
    EXPECT_GT(hood.PoseGeneration(), hoodBefore);
    EXPECT_GT(trunk.PoseGeneration(), trunkBefore);

    const auto hoodMoved = hood.PoseGeneration();
    const auto bodyMoved = body.PoseGeneration();
    trunk.SetLocalRotation(Yaw(10)); // a sibling branch
    EXPECT_EQ(hood.PoseGeneration(), hoodMoved);
    EXPECT_EQ(body.PoseGeneration(), bodyMoved);
    // Marks travel down and not up: the parent keeps its number while the written transform gets a
    // new one.
    hood.SetLocalScale({2, 2, 2});
    EXPECT_EQ(body.PoseGeneration(), bodyMoved);
    EXPECT_GT(hood.PoseGeneration(), hoodMoved);
    // Hood was the last transform written, so it holds the newest number handed out.
    EXPECT_EQ(Transform::CurrentGeneration(), hood.PoseGeneration());
}

TEST_F(TransformTest, FindFollowsAPathOfChildNames) {
    Transform& car = Make("Car");
    Transform& body = Make("Body", &car);
    Transform& hood = Make("Hood", &body);
    Transform& spare = Make("Hood", &car); // same name, other branch
    Make("Body", &car);                      // a later namesake is not chosen
    Transform& stowed = Make("Stowed", &body);
    stowed.GetObject().SetActive(false);

    // The walk begins at the caller's direct children and takes the first match in sibling order,
    // so the later Body is passed over. "Hood" gives the spare because the other Hood is one level
    // deeper.
    EXPECT_EQ(car.Find("Body"), &body);
    EXPECT_EQ(car.Find("Body/Hood"), &hood);
    EXPECT_EQ(car.Find("Hood"), &spare);
    EXPECT_EQ(car.Find("Body/Stowed"), &stowed); // found while inactive
    // The Hood directly under the car has no children, so the path breaks at its second step.
    EXPECT_EQ(car.Find("Hood/Body"), nullptr);
    EXPECT_EQ(car.Find("Body/Hood/Latch"), nullptr);
    // The caller's own name is not part of the search.
    EXPECT_EQ(body.Find("Body"), nullptr);

    CurrentScene().Destroy(hood.GetObject());
    // The destroyed child is skipped at once, before a frame has removed it.
    EXPECT_EQ(car.Find("Body/Hood"), nullptr);
}

} // namespace
} // namespace engine
