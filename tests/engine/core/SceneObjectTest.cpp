/*
 * Checks component lookups, layers and active flags on a small tree of objects that SetUp builds
 * anew for each test. The parts' ids follow a depth-first walk of that tree, so a list of ids
 * shows both what a lookup found and in which order. One branch is inactive from the start, which
 * lets the same lookup run with and without inactive objects.
 */
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace engine {
namespace {

// Not derived from Component, so finding it on an object takes a cast across to an unrelated base.
struct Damageable {
    virtual ~Damageable() = default;
    virtual int Health() const = 0;
};

struct Part : Component {
    explicit Part(int id) : Id(id) {}
    int Id;
};
struct WheelPart : Part, Damageable {
    using Part::Part;
    int Health() const override { return Id * 10; }
};
struct DoorPart : Part {
    using Part::Part;
};

// T may be Damageable, which has no static path to Part, hence the dynamic_cast. Its result is
// used unchecked, so each element must also be a Part, as WheelPart is.
template <class T>
std::vector<int> Ids(const std::vector<T*>& parts) {
    std::vector<int> ids;
    for (const T* part : parts) ids.push_back(dynamic_cast<const Part*>(part)->Id);
    return ids;
}

// -1 for "nothing found".
template <class T>
int IdOf(const T* found) {
    return found == nullptr ? -1 : dynamic_cast<const Part*>(found)->Id;
}

class SceneObjectTest : public testing_support::RuntimeFixture {
protected:
    // Car            door 1, wheel 2, door 3
    //   Axle         wheel 4
    //     Hub        (inactive) wheel 5
    //       Bolt     door 6
    //   Trunk        door 7
    void SetUp() override {
        RuntimeFixture::SetUp();
        Scene& scene = CurrentScene();
        car = &scene.CreateObject("Car");
        axle = &scene.CreateObject("Axle", &car->GetTransform());
        hub = &scene.CreateObject("Hub", &axle->GetTransform());
        bolt = &scene.CreateObject("Bolt", &hub->GetTransform());
        trunk = &scene.CreateObject("Trunk", &car->GetTransform());
        car->AddComponent<DoorPart>(1);
        car->AddComponent<WheelPart>(2);
        car->AddComponent<DoorPart>(3);
        axle->AddComponent<WheelPart>(4);
        hub->AddComponent<WheelPart>(5);
        bolt->AddComponent<DoorPart>(6);
        trunk->AddComponent<DoorPart>(7);
        // Switches off only the hub's own flag. The bolt keeps its flag set but counts as inactive
        // through its parent.
        hub->SetActive(false);
    }

    SceneObject *car, *axle, *hub, *bolt, *trunk;
};

TEST_F(SceneObjectTest, GetComponentMatchesBaseClassesAndInterfacesInTheOrderAdded) {
    EXPECT_EQ(IdOf(car->GetComponent<Part>()), 1);
    EXPECT_EQ(IdOf(car->GetComponent<WheelPart>()), 2);
    EXPECT_EQ(IdOf(car->GetComponent<Damageable>()), 2);
    EXPECT_EQ(car->GetComponent<Damageable>()->Health(), 20);
    EXPECT_EQ(trunk->GetComponent<WheelPart>(), nullptr);
    std::vector<Part*> parts;
    car->GetComponents<Part>(parts);
    EXPECT_EQ(Ids(parts), (std::vector<int>{1, 2, 3}));
    // The component shortcuts ask the owner.
    const Component& door = *car->GetComponent<DoorPart>();
    EXPECT_EQ(IdOf(door.GetComponent<WheelPart>()), 2);
    EXPECT_EQ(&door.GetTransform(), &car->GetTransform());
}

// An object's own components come before those of its children, and an inactive object hides its
// whole branch: without the hub, wheel 5 and door 6 drop out. The starting object follows the same
// rule, so a default search from the hub finds nothing. Moving the trunk ahead of the axle puts
// door 7 before door 6.
TEST_F(SceneObjectTest, ChildrenLookupsWalkDepthFirstAndSkipInactiveUnlessAsked) {
    struct Case {
        bool IncludeInactive;
        std::vector<int> Parts, Wheels;
        int FirstWheelBelowAxle, FirstDoorBelowAxle;
    };
    const std::vector<Case> cases = {
        {false, {1, 2, 3, 4, 7}, {2, 4}, 4, -1},
        {true, {1, 2, 3, 4, 5, 6, 7}, {2, 4, 5}, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.IncludeInactive ? "with inactive" : "active only");
        EXPECT_EQ(Ids(car->GetComponentsInChildren<Part>(c.IncludeInactive)), c.Parts);
        EXPECT_EQ(Ids(car->GetComponentsInChildren<Damageable>(c.IncludeInactive)), c.Wheels);
        EXPECT_EQ(IdOf(axle->GetComponentInChildren<WheelPart>(c.IncludeInactive)), c.FirstWheelBelowAxle);
        EXPECT_EQ(IdOf(axle->GetComponentInChildren<DoorPart>(c.IncludeInactive)), c.FirstDoorBelowAxle);
    }
    EXPECT_EQ(hub->GetComponentInChildren<Part>(), nullptr);
    EXPECT_EQ(IdOf(hub->GetComponentInChildren<Part>(true)), 5);

    trunk->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(Ids(car->GetComponentsInChildren<DoorPart>(true)), (std::vector<int>{1, 3, 7, 6}));
}

// An inactive object is passed over but does not end the climb: from the bolt, the default search
// skips wheel 5 on the hub and reaches wheel 4 on the axle.
TEST_F(SceneObjectTest, ParentLookupsStartAtTheObjectAndGoUpNearestFirst) {
    EXPECT_EQ(IdOf(axle->GetComponentInParent<Part>()), 4);
    EXPECT_EQ(IdOf(axle->GetComponentInParent<DoorPart>()), 1);
    EXPECT_EQ(IdOf(trunk->GetComponentInParent<Damageable>()), 2);
    // The inactive hub is skipped unless asked for.
    EXPECT_EQ(IdOf(bolt->GetComponentInParent<WheelPart>()), 4);
    EXPECT_EQ(IdOf(bolt->GetComponentInParent<WheelPart>(true)), 5);
    EXPECT_EQ(bolt->GetComponentInParent<Damageable>(true)->Health(), 50);
    EXPECT_EQ(IdOf(bolt->GetComponent<DoorPart>()->GetComponentInParent<WheelPart>(true)), 5);
}

// Lookups leave out destroyed parts straight away, even when inactive ones are asked for.
// Destroying the axle takes the hub and bolt with it, so just 1, 3 and 7 remain. After the next
// frame, the component and child lists themselves hold only the survivors.
TEST_F(SceneObjectTest, DestroyedComponentsAndObjectsAreNeverReturned) {
    Scene& scene = CurrentScene();
    scene.Destroy(*car->GetComponent<WheelPart>());
    scene.Destroy(*axle);
    EXPECT_EQ(IdOf(car->GetComponent<Damageable>()), -1);
    EXPECT_EQ(Ids(car->GetComponentsInChildren<Part>(true)), (std::vector<int>{1, 3, 7}));
    EXPECT_EQ(trunk->GetComponentInChildren<WheelPart>(true), nullptr);
    EXPECT_EQ(IdOf(trunk->GetComponentInParent<Damageable>(true)), -1);
    std::vector<Part*> parts;
    car->GetComponents<Part>(parts);
    EXPECT_EQ(Ids(parts), (std::vector<int>{1, 3}));
    Frames(1);
    EXPECT_EQ(car->Components().size(), 2u);
    EXPECT_EQ(car->GetTransform().ChildCount(), 1);
}

// 31 is still valid and logs nothing. Values beyond either end move to the nearest limit, so 40
// becomes 31 and -1 becomes 0, with one error each.
TEST_F(SceneObjectTest, LayersOutsideTheRangeAreClampedWithAnError) {
    car->SetLayer(31);
    EXPECT_EQ(car->Layer(), 31);
    EXPECT_EQ(Logged.Errors(), 0);
    car->SetLayer(40);
    EXPECT_EQ(car->Layer(), 31);
    car->SetLayer(-1);
    EXPECT_EQ(car->Layer(), 0);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Layer 40 of 'Car' is outside 0..31"), 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Layer -1 of 'Car' is outside 0..31"), 1);
}

// SetActive changes one object's own flag, and the hierarchy state needs every flag up to the
// root. Switching the hub on has no effect on the bolt while the car is off, and shows once the
// car is on again.
TEST_F(SceneObjectTest, ActiveInHierarchyCombinesOwnFlagsUpTheTree) {
    EXPECT_FALSE(hub->ActiveInHierarchy());
    EXPECT_FALSE(bolt->ActiveInHierarchy());
    EXPECT_TRUE(bolt->ActiveSelf());
    car->SetActive(false);
    hub->SetActive(true);
    EXPECT_FALSE(bolt->ActiveInHierarchy());
    car->SetActive(true);
    EXPECT_TRUE(bolt->ActiveInHierarchy());
    // A child created under an inactive parent starts inactive in the hierarchy.
    hub->SetActive(false);
    SceneObject& nut = CurrentScene().CreateObject("Nut", &bolt->GetTransform());
    EXPECT_TRUE(nut.ActiveSelf());
    EXPECT_FALSE(nut.ActiveInHierarchy());
}

} // namespace
} // namespace engine
