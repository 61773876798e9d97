/*
 * Checks the scene object helpers: switching a whole object on or off, through one of its
 * components or through an optional reference, and setting the layer of an object with all its
 * descendants. Small hierarchies are built in the fixture's scene, and counting components record
 * the enable and disable callbacks that reach them.
 */
#include "game/core/OtherExtentions.h"

#include <gtest/gtest.h>

#include "tests/fixtures/RuntimeFixture.h"

namespace game {
namespace {

// Counts its callbacks, so a test can see both that a switch arrived and that it arrived once.
class Counter : public engine::Component {
public:
    int Enables = 0;
    int Disables = 0;
    void OnEnable() override { ++Enables; }
    void OnDisable() override { ++Disables; }
};

class OtherExtentionsTest : public testing_support::RuntimeFixture {};

TEST_F(OtherExtentionsTest, SetActiveSwitchesTheWholeObjectOfAComponent) {
    engine::SceneObject& car = CurrentScene().CreateObject("Car");
    Counter& caller = car.AddComponent<Counter>();
    Counter& sibling = car.AddComponent<Counter>();
    Counter& child = CurrentScene().CreateObject("Door", &car.GetTransform()).AddComponent<Counter>();

    OtherExtentions::SetActive(caller, false);
    EXPECT_FALSE(car.ActiveSelf());
    EXPECT_FALSE(child.GetObject().ActiveInHierarchy());
    EXPECT_EQ(caller.Disables, 1);
    EXPECT_EQ(sibling.Disables, 1);
    EXPECT_EQ(child.Disables, 1);
    // Only the object is switched: the component stays enabled and runs again with it.
    EXPECT_TRUE(caller.Enabled());

    OtherExtentions::SetActive(caller, true);
    EXPECT_TRUE(car.ActiveInHierarchy());
    // The first enable came when the component was added to an active object, the second from this
    // switch.
    EXPECT_EQ(caller.Enables, 2);
    EXPECT_EQ(child.Enables, 2);
}

// Through an optional reference: the object switches while it lives; unset or destroyed, nothing happens.
TEST_F(OtherExtentionsTest, SetActiveThroughAReferenceSkipsAMissingObject) {
    engine::SceneObject& panel = CurrentScene().CreateObject("Panel");
    const engine::Ref<engine::SceneObject> shown = &panel;
    OtherExtentions::SetActive(shown, false);
    EXPECT_FALSE(panel.ActiveSelf());
    OtherExtentions::SetActive(shown, true);
    EXPECT_TRUE(panel.ActiveSelf());
    OtherExtentions::SetActive(engine::Ref<engine::SceneObject>(), false); // unset: nothing to do
    CurrentScene().Destroy(panel);
    // No frame runs after Destroy, so the reference must read as null at once.
    OtherExtentions::SetActive(shown, false); // destroyed: reads as null
    EXPECT_EQ(shown.Get(), nullptr);
}

TEST_F(OtherExtentionsTest, SetLayerRecursivelyReachesEveryDescendantAndNothingElse) {
    engine::Scene& scene = CurrentScene();
    engine::SceneObject& parent = scene.CreateObject("Parent");
    engine::SceneObject& car = scene.CreateObject("Car", &parent.GetTransform());
    engine::SceneObject& body = scene.CreateObject("Body", &car.GetTransform());
    engine::SceneObject& hood = scene.CreateObject("Hood", &body.GetTransform());
    engine::SceneObject& hiddenWheel = scene.CreateObject("Wheel", &car.GetTransform());
    // An inactive child must get the layer too, so the walk may not skip hidden objects.
    hiddenWheel.SetActive(false);
    engine::SceneObject& sibling = scene.CreateObject("Other", &parent.GetTransform());

    // Starts in the middle of the tree: the parent above and the sibling beside must keep layer 0,
    // while Hood, two levels down, must change.
    OtherExtentions::SetLayerRecursively(car, 9);
    for (engine::SceneObject* object : {&car, &body, &hood, &hiddenWheel}) EXPECT_EQ(object->Layer(), 9) << object->Name;
    EXPECT_EQ(parent.Layer(), 0);
    EXPECT_EQ(sibling.Layer(), 0);
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
} // namespace game
