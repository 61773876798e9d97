/*
 * Checks that a Ref to an object, component, transform or interface reads as null as soon as its
 * target is destroyed, and stays so once a later frame has released the memory. The tests create
 * targets in the fixture's scene, destroy them through it and then compare, convert or reset the
 * refs. A Ref does not own its target: resetting one leaves the component alive.
 */
#include "engine/core/Ref.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace engine {
namespace {

// Has no tie to Component, so a pointer of this type says nothing by itself about whether its
// target is alive.
struct Drivable {
    virtual ~Drivable() = default;
    virtual float TopSpeed() const = 0;
};

// Drivable is the second base, so its part normally sits at another address than the CarBody, and
// conversions must adjust the pointer.
struct CarBody : Component, Drivable {
    float TopSpeed() const override { return 50; }
};

using RefTest = testing_support::RuntimeFixture;

TEST_F(RefTest, EmptyRefsReadNull) {
    const Ref<CarBody> empty;
    const Ref<CarBody> null = nullptr;
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(empty, null);
}

TEST_F(RefTest, RefsReadNullFromTheDestroyCallOnAndAfterTheMemoryIsGone) {
    Scene& scene = CurrentScene();
    SceneObject& car = scene.CreateObject("Car");
    CarBody& body = car.AddComponent<CarBody>();
    const Ref<SceneObject> object(&car);
    const Ref<CarBody> component(&body);
    // Built from another Ref, not from a raw pointer, to cover the conversion to a base type.
    const Ref<Component> base(component);
    const Ref<Transform> transform(&car.GetTransform());
    ASSERT_EQ(component.Get(), &body);
    ASSERT_EQ(base.Get(), &body);
    ASSERT_TRUE(transform);

    scene.Destroy(car);
    // The first pass runs before any frame, right after Destroy; the second follows the frame that
    // releases the memory, when a Ref may no longer touch its old target.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "destroyed" : "released");
        EXPECT_EQ(object.Get(), nullptr);
        EXPECT_EQ(component.Get(), nullptr);
        EXPECT_EQ(base.Get(), nullptr);
        EXPECT_EQ(transform.Get(), nullptr);
        EXPECT_FALSE(component);
        EXPECT_EQ(static_cast<CarBody*>(component), nullptr);
        Frames(1);
    }
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(RefTest, DestroyingAComponentLeavesRefsToItsObjectAlive) {
    Scene& scene = CurrentScene();
    SceneObject& car = scene.CreateObject("Car");
    const Ref<CarBody> component(&car.AddComponent<CarBody>());
    const Ref<SceneObject> object(&car);
    scene.Destroy(*component);
    Frames(1);
    EXPECT_EQ(component, nullptr);
    // Only the component went, so the ref to its object still gives the same address.
    EXPECT_EQ(object.Get(), &car);
}

TEST_F(RefTest, EqualityFollowsTheTargetsAndAllDeadRefsAreEqual) {
    Scene& scene = CurrentScene();
    CarBody& a = scene.CreateObject("A").AddComponent<CarBody>();
    CarBody& b = scene.CreateObject("B").AddComponent<CarBody>();
    const Ref<CarBody> refA(&a), otherA(&a), refB(&b);
    EXPECT_EQ(refA, otherA);
    EXPECT_FALSE(refA == refB);
    EXPECT_EQ(refA, &a);
    EXPECT_FALSE(refA == nullptr);

    // No frame runs in this test, so a is not yet released when its address is compared below.
    scene.Destroy(a.GetObject());
    EXPECT_FALSE(refA == &a); // a destroyed target no longer reads as itself
    scene.Destroy(b.GetObject());
    // The two refs had different targets, yet once both are dead they equal each other, an empty
    // ref and null.
    EXPECT_EQ(refA, refB);
    EXPECT_EQ(refA, Ref<CarBody>());
    EXPECT_EQ(refB, nullptr);
}

TEST_F(RefTest, RefToAnInterfaceDiesWithTheComponentBehindIt) {
    Scene& scene = CurrentScene();
    CarBody& body = scene.CreateObject("Car").AddComponent<CarBody>();
    // One ref comes from a raw interface pointer and the next from a Ref to the component; both
    // must follow the life of the component.
    const Ref<Drivable> direct(static_cast<Drivable*>(&body));
    const Ref<Drivable> converted = Ref<CarBody>(&body);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->TopSpeed(), 50);
    EXPECT_EQ(converted.Get(), static_cast<Drivable*>(&body));
    scene.Destroy(body);
    EXPECT_EQ(direct, nullptr);
    EXPECT_EQ(converted, nullptr);
    Frames(1);
    EXPECT_EQ(direct.Get(), nullptr);
}

TEST_F(RefTest, ResetForgetsTheTarget) {
    CarBody& body = CurrentScene().CreateObject("Car").AddComponent<CarBody>();
    Ref<CarBody> ref(&body);
    ref.Reset();
    EXPECT_EQ(ref, nullptr);
    EXPECT_TRUE(body.IsAlive());
    EXPECT_TRUE(IsAlive(&body));
    // The cast gives the null a type for the call; a null pointer counts as not alive.
    EXPECT_FALSE(IsAlive(static_cast<const Object*>(nullptr)));
}

} // namespace
} // namespace engine
