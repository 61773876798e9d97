/*
 * Builds small object trees in a live runtime, drives them with Frames and checks which hooks ran,
 * in what order, and which objects lookups still return. HookRecorder components write
 * "Label.Hook" lines into the fixture's shared journal, so a test clears the journal after set-up
 * and compares what the next action adds. Frames passes 0.02 s per frame unless told otherwise,
 * which is one fixed step; tests that pass 0.01 s get no Fixed lines. References to destroyed
 * objects stay usable until the frame that tears them down, so checks through them come before the
 * next Frames call.
 */
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "tests/engine/core/HookRecorder.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace engine {
namespace {

using test::EarlyHookRecorder;
using test::HookRecorder;
using test::Journal;
using test::Only;

// Has no hooks and writes nothing to the journal; the id lets a find test compare a whole result
// list, order included.
struct Marker : Component {
    explicit Marker(int id) : Id(id) {}
    int Id;
};

// Never ends by itself, so it stops only when whatever runs it does. The counter is held by
// reference and must outlive the routine. The increment follows the wait, so starting the routine
// counts nothing and each resumption adds one.
Routine Ticking(int& ticks) {
    while (true) {
        co_await WaitFrame{};
        ++ticks;
    }
}

std::vector<int> Ids(const std::vector<Marker*>& markers) {
    std::vector<int> ids;
    for (const Marker* marker : markers) ids.push_back(marker->Id);
    return ids;
}

std::vector<std::string> Names(const std::vector<SceneObject*>& objects) {
    std::vector<std::string> names;
    for (const SceneObject* object : objects) names.push_back(object->Name);
    return names;
}

// Supplies the shared journal and two helpers that build through the public scene calls.
// CreateObject makes an object that is live at once, so a recorder added to it while it is active
// journals Create and Enable during Add, before any frame.
class SceneTest : public testing_support::RuntimeFixture {
protected:
    HookRecorder& Add(SceneObject& object, std::string label) {
        return object.AddComponent<HookRecorder>(Events, std::move(label));
    }
    SceneObject& Child(SceneObject& parent, std::string name) {
        return CurrentScene().CreateObject(std::move(name), &parent.GetTransform());
    }

    Journal Events;
    // Passed by reference to Ticking routines, so they live in the fixture rather than in a test
    // body that could end first.
    int TrackTicks = 0, ManagerTicks = 0;
};

// ---- creation and start order -----------------------------------------------------------

TEST_F(SceneTest, LoadedTreeCreatesPriorityComponentsFirstAndEverythingBeforeAnyStart) {
    Scene& scene = CurrentScene();
    // Pending objects hold back the hooks of components added to them. That lets the whole tree be
    // built first, so no Create hook sees a half-built one.
    SceneObject& track = scene.CreatePendingObject("Track", nullptr);
    SceneObject& car = scene.CreatePendingObject("Car", &track.GetTransform());
    SceneObject& wheel = scene.CreatePendingObject("Wheel", &car.GetTransform());
    SceneObject& world = scene.CreatePendingObject("World", nullptr);
    Add(track, "Track");
    Add(car, "Car");
    car.AddComponent<EarlyHookRecorder>(Events, "CarSingleton");
    Add(wheel, "Wheel");
    world.AddComponent<EarlyHookRecorder>(Events, "WorldSingleton");
    Add(world, "World");
    Frames(1); // a loader awakens what it built; until then nothing runs
    EXPECT_TRUE(Events.empty());

    // Takes the roots; the children come along with them. Create and Enable run inside this call,
    // Start waits for the next frame.
    scene.Awaken({&track, &world});
    // Two passes over the same tree order: first the early recorders, even the one on the child
    // Car, then the ordinary ones from Track down to World. Within a pass a component gets Create
    // and Enable back to back, before the next component is touched.
    EXPECT_EQ(Events, (Journal{"CarSingleton.Create", "CarSingleton.Enable", "WorldSingleton.Create",
                               "WorldSingleton.Enable", "Track.Create", "Track.Enable", "Car.Create", "Car.Enable",
                               "Wheel.Create", "Wheel.Enable", "World.Create", "World.Enable"}));
    Events.clear();
    Frames(1);
    // Six starts are the four ordinary recorders plus the two early ones. The missing Create lines
    // show that Awaken's work is not repeated by the frame.
    EXPECT_EQ(Only(Events, "Start").size(), 6u);
    EXPECT_EQ(Only(Events, "Create").size(), 0u);
}

TEST_F(SceneTest, StartsRunParentBeforeChildInFindOrder) {
    Scene& scene = CurrentScene();
    // Built children first, as a loader resolving references might; order comes from the tree.
    SceneObject& lighting = scene.CreatePendingObject("Lighting", nullptr);
    SceneObject& left = scene.CreatePendingObject("LeftLamp", &lighting.GetTransform());
    SceneObject& bulb = scene.CreatePendingObject("Bulb", &left.GetTransform());
    SceneObject& right = scene.CreatePendingObject("RightLamp", &lighting.GetTransform());
    Add(bulb, "Bulb");
    Add(right, "RightLamp");
    Add(left, "LeftLamp");
    Add(lighting, "Lighting");
    scene.Awaken({&lighting});
    Frames(1);
    // Bulb comes before RightLamp, so the order is depth first and not level by level. It also
    // differs from the order of the Add calls above, which began with Bulb.
    EXPECT_EQ(Only(Events, "Start"), (Journal{"Lighting.Start", "LeftLamp.Start", "Bulb.Start", "RightLamp.Start"}));
}

TEST_F(SceneTest, InactiveObjectsOfALoadedTreeAreCreatedWhenActivated) {
    Scene& scene = CurrentScene();
    SceneObject& car = scene.CreatePendingObject("Car", nullptr);
    SceneObject& smoke = scene.CreatePendingObject("Smoke", &car.GetTransform());
    // Deactivated while still pending and before its recorder is added, so Awaken meets an object
    // that is already inactive and passes over its component.
    smoke.SetActive(false);
    Add(car, "Car");
    Add(smoke, "Smoke");
    scene.Awaken({&car});
    EXPECT_EQ(Events, (Journal{"Car.Create", "Car.Enable"}));
    // The late Create and Enable run inside SetActive itself; no frame is needed between this call
    // and the check.
    smoke.SetActive(true);
    EXPECT_EQ(Events, (Journal{"Car.Create", "Car.Enable", "Smoke.Create", "Smoke.Enable"}));
}

// ---- destroy ----------------------------------------------------------------------------

TEST_F(SceneTest, DestroyedObjectReadsNullAtOnceAndIsTornDownAtTheEndOfTheFrame) {
    Scene& scene = CurrentScene();
    SceneObject& car = scene.CreateObject("Car");
    SceneObject& wheel = Child(car, "Wheel");
    SceneObject& other = scene.CreateObject("Other");
    HookRecorder& carHooks = Add(car, "Car");
    HookRecorder& wheelHooks = Add(wheel, "Wheel");
    Add(other, "Other");
    Frames(1);
    // The references cover the object, its child, the child's transform and components held both
    // by exact and by base type. Destroying the root must turn all of them null, not just the one
    // for the object named in the call.
    const Ref<SceneObject> carRef(&car);
    const Ref<SceneObject> wheelRef(&wheel);
    const Ref<Transform> wheelTransform(&wheel.GetTransform());
    const Ref<HookRecorder> wheelHooksRef(&wheelHooks);
    const Ref<Component> carHooksRef(&carHooks);
    ASSERT_EQ(scene.ObjectCount(), 3u);

    Events.clear();
    scene.Destroy(car);
    EXPECT_TRUE(Events.empty()); // teardown is deferred
    EXPECT_EQ(carRef, nullptr);
    EXPECT_EQ(wheelRef, nullptr);
    EXPECT_EQ(wheelTransform, nullptr);
    EXPECT_EQ(wheelHooksRef, nullptr);
    EXPECT_EQ(carHooksRef, nullptr);
    // Reading through the plain reference is valid here because the memory is kept until the frame
    // ends. After the next Frames call it would dangle.
    EXPECT_FALSE(wheelHooks.IsActiveAndEnabled());
    EXPECT_EQ(scene.FindFirst<HookRecorder>()->Label, "Other");
    EXPECT_EQ(scene.Roots().size(), 1u);

    Frames(1);
    // The frame's ordinary hooks finish before teardown begins. Car and Wheel get no Fixed, Update
    // or Late although they were still allocated, and the parent is torn down before its child,
    // with Disable ahead of Destroy.
    EXPECT_EQ(Events, (Journal{"Other.Fixed", "Other.Update", "Other.Late", "Car.Disable", "Car.Destroy",
                               "Wheel.Disable", "Wheel.Destroy"}));
    EXPECT_EQ(scene.ObjectCount(), 1u);
    EXPECT_EQ(scene.RootTransforms().size(), 1u);
    Events.clear();
    // Two more frames show that teardown happens once and that the survivor keeps its normal
    // cycle.
    Frames(2);
    EXPECT_EQ(Events, (Journal{"Other.Fixed", "Other.Update", "Other.Late", "Other.Fixed", "Other.Update",
                               "Other.Late"}));
}

TEST_F(SceneTest, ObjectsThatNeverRanHooksAreReleasedQuietly) {
    Scene& scene = CurrentScene();
    SceneObject& hidden = scene.CreateObject("Hidden");
    hidden.SetActive(false);
    // Added to an inactive object, so this recorder never gets Create. Without a Create there is
    // no Destroy hook to pair with it, and it leaves no line at all.
    Add(hidden, "Hidden");
    SceneObject& car = scene.CreateObject("Car");
    Add(car, "Car").SetEnabled(false);
    // Drops Car's Create, Enable and Disable, which all ran during set-up.
    Events.clear();
    scene.Destroy(hidden);
    scene.Destroy(car);
    Frames(1);
    // The disabled one was created, so it gets its destroy hook but no second disable.
    EXPECT_EQ(Events, (Journal{"Car.Destroy"}));
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(SceneTest, DestroyingAComponentKeepsTheObjectAndANewOneOfTheSameTypeIsFound) {
    Scene& scene = CurrentScene();
    SceneObject& car = scene.CreateObject("Car");
    HookRecorder& hinge = Add(car, "OldHinge");
    Frames(1);
    Events.clear();
    scene.Destroy(hinge);
    // Added while the old component of the same type is still in the object's list ahead of it, so
    // GetComponent has to skip the dead one to return this.
    HookRecorder& replacement = Add(car, "NewHinge");
    EXPECT_TRUE(car.IsAlive());
    EXPECT_EQ(car.GetComponent<HookRecorder>(), &replacement);
    EXPECT_EQ(car.Components().size(), 2u); // the old one is still held until the end of the frame
    Frames(1);
    // The new component was added before the frame, so it goes through Start and all three update
    // hooks in it. The old one gets no update hooks, only its teardown after them.
    EXPECT_EQ(Events, (Journal{"NewHinge.Create", "NewHinge.Enable", "NewHinge.Start", "NewHinge.Fixed",
                               "NewHinge.Update", "NewHinge.Late", "OldHinge.Disable", "OldHinge.Destroy"}));
    ASSERT_EQ(car.Components().size(), 1u);
    EXPECT_EQ(car.Components()[0].get(), &replacement);
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

// A hook that hides and shows its own object (rebinding a player's input does this) is back
// in the list at once, but runs again only in the next frame.
struct Toggler : Component {
    int Updates = 0;
    void OnUpdate() override {
        ++Updates;
        GetObject().SetActive(false);
        GetObject().SetActive(true);
    }
};

TEST_F(SceneTest, AComponentReenabledDuringAPassRunsOncePerFrame) {
    auto& toggler = CurrentScene().CreateObject("Toggler").AddComponent<Toggler>();
    // A total above 3 would mean the re-added component was visited again in the same pass; below
    // 3, that a toggle cost it a frame.
    Frames(3);
    EXPECT_EQ(toggler.Updates, 3);
}

TEST_F(SceneTest, DestroyFromInsideAnUpdateHookIsSafe) {
    enum Target { OwnObject, LaterSibling, Parent, OwnObjectTwiceAndComponent };
    struct Case {
        const char* Name;
        Target What;
        // Lines expected in the frame that destroys, without Create, Enable and Start. A victim
        // that had not yet had its turn must be missing from the rest of the frame: in the later
        // sibling case Other.Update is absent, and in the parent case neither Car nor Wheel
        // reaches Late.
        Journal Frame;
        // Starts from three objects. Destroying Car takes Wheel with it and leaves 1; the other
        // cases lose one object and leave 2.
        std::size_t ObjectsLeft;
    };
    // Car (root) has child Wheel; Other is a second root. Wheel's update does the destroying.
    const std::vector<Case> cases = {
        {"own object", OwnObject,
         {"Car.Update", "Wheel.Update", "Other.Update", "Car.Late", "Other.Late", "Wheel.Disable", "Wheel.Destroy"},
         2},
        {"later sibling", LaterSibling,
         {"Car.Update", "Wheel.Update", "Car.Late", "Wheel.Late", "Other.Disable", "Other.Destroy"},
         2},
        {"parent", Parent,
         {"Car.Update", "Wheel.Update", "Other.Update", "Other.Late", "Car.Disable", "Car.Destroy", "Wheel.Disable",
          "Wheel.Destroy"},
         1},
        {"own object twice, then its component", OwnObjectTwiceAndComponent,
         {"Car.Update", "Wheel.Update", "Other.Update", "Car.Late", "Other.Late", "Wheel.Disable", "Wheel.Destroy"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Gives each case a fresh runtime, so the scene is fetched again afterwards. The journal
        // belongs to the fixture and survives the reset, hence the clear by hand.
        Runtime::Get().Reset();
        Events.clear();
        Scene& scene = CurrentScene();
        SceneObject& car = scene.CreateObject("Car");
        SceneObject& wheel = Child(car, "Wheel");
        SceneObject& other = scene.CreateObject("Other");
        Add(car, "Car");
        HookRecorder& actor = Add(wheel, "Wheel");
        Add(other, "Other");
        bool acted = false, deadAtOnce = false;
        // The case's target is copied into the callback, while the flags and objects are captured
        // by reference. They live in the loop body, which also holds the Frames calls that may run
        // the callback.
        actor.On("Update", [&, what = c.What] {
            if (acted) return; // the victim's memory is gone after this frame
            acted = true;
            SceneObject* victim = what == LaterSibling ? &other : what == Parent ? &car : &wheel;
            // Taken before the destroy so that the check below runs inside the hook, while the
            // update pass is still under way.
            const Ref<SceneObject> ref(victim);
            scene.Destroy(*victim);
            if (what == OwnObjectTwiceAndComponent) {
                // Repeats must change nothing: this case expects the same journal as the plain own
                // object case, with one Disable and one Destroy for Wheel.
                scene.Destroy(*victim);
                scene.Destroy(actor);
            }
            deadAtOnce = ref == nullptr;
        });
        Frames(1, 0.01f); // no fixed step, to keep the journal short
        EXPECT_TRUE(deadAtOnce);
        EXPECT_EQ(Only(Events, "Start").size(), 3u);
        Journal frame;
        for (const std::string& line : Events) {
            // The objects are new, so their first frame also holds set-up lines. Those are
            // filtered out to leave Update, Late, Disable and Destroy in their original order.
            if (line.find(".Create") == std::string::npos && line.find(".Enable") == std::string::npos &&
                line.find(".Start") == std::string::npos) {
                frame.push_back(line);
            }
        }
        EXPECT_EQ(frame, c.Frame);
        EXPECT_EQ(scene.ObjectCount(), c.ObjectsLeft);
        // Runs the passes again after the victim's memory is released. In the later sibling case
        // Wheel is still there and its callback fires again, which is what the acted flag stops.
        Frames(2);
    }
}

TEST_F(SceneTest, DestroyFromInsideTeardownHooksIsSafe) {
    Scene& scene = CurrentScene();
    SceneObject& car = scene.CreateObject("Car");
    SceneObject& wheel = Child(car, "Wheel");
    SceneObject& bolt = Child(wheel, "Bolt");
    Add(car, "Car");
    HookRecorder& wheelHooks = Add(wheel, "Wheel");
    Add(bolt, "Bolt");
    // The wheel's teardown takes the whole car with it, and destroys its own child again.
    wheelHooks.On("Destroy", [&] {
        scene.Destroy(car);
        scene.Destroy(bolt);
    });
    Frames(1);
    Events.clear();
    scene.Destroy(wheel);
    Frames(1, 0.01f);
    // Car still updates because it is destroyed only during teardown, yet it is torn down in that
    // same frame rather than the next. Bolt finishes first with the tree already in progress, and
    // its second destroy adds no lines.
    EXPECT_EQ(Events, (Journal{"Car.Update", "Car.Late", "Wheel.Disable", "Wheel.Destroy", "Bolt.Disable",
                               "Bolt.Destroy", "Car.Disable", "Car.Destroy"}));
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

// ---- finds ------------------------------------------------------------------------------

class SceneFindTest : public SceneTest {
protected:
    // Track              tag Respawn    markers 1, 2
    //   Pits (inactive)  tag Respawn    marker 3
    //     Box            tag Respawn    marker 4
    //   Grid                            marker 5
    //     Slot           tag Respawn    marker 6
    // Town               tag Respawn    marker 7
    void SetUp() override {
        SceneTest::SetUp();
        Scene& scene = CurrentScene();
        track = &scene.CreateObject("Track");
        pits = &Child(*track, "Pits");
        box = &Child(*pits, "Box");
        grid = &Child(*track, "Grid");
        slot = &Child(*grid, "Slot");
        town = &scene.CreateObject("Town");
        // Grid is left out, so Slot has to be found by its own tag beneath an untagged parent.
        for (SceneObject* object : {track, pits, box, slot, town}) object->Tag = "Respawn";
        track->AddComponent<Marker>(1);
        track->AddComponent<Marker>(2);
        pits->AddComponent<Marker>(3);
        box->AddComponent<Marker>(4);
        grid->AddComponent<Marker>(5);
        slot->AddComponent<Marker>(6);
        town->AddComponent<Marker>(7);
        // Hides Box as well, although Box's own active flag is untouched.
        pits->SetActive(false);
    }

    SceneObject *track, *pits, *box, *grid, *slot, *town;
};

TEST_F(SceneFindTest, FindsWalkRootsInSceneOrderAndEachTreeDepthFirst) {
    Scene& scene = CurrentScene();
    // Markers 3 and 4 drop out because Pits is inactive; passing true brings them back at their
    // place in the tree, not at the end. Two markers on one object come in the order they were
    // added.
    EXPECT_EQ(Ids(scene.FindAll<Marker>()), (std::vector<int>{1, 2, 5, 6, 7}));
    EXPECT_EQ(Ids(scene.FindAll<Marker>(true)), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(scene.FindFirst<Marker>()->Id, 1);
    EXPECT_EQ(Names(scene.FindAllWithTag("Respawn")), (std::vector<std::string>{"Track", "Slot", "Town"}));
    EXPECT_EQ(scene.FindWithTag("Respawn"), track);
    EXPECT_EQ(scene.FindWithTag("Finish"), nullptr);

    // Finds follow the current sibling order, not creation order. Town moves ahead of Track, so 7
    // leads; Grid moves ahead of Pits, so 5 and 6 now precede 3 and 4.
    town->GetTransform().SetAsFirstSibling();
    grid->GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(Ids(scene.FindAll<Marker>(true)), (std::vector<int>{7, 1, 2, 5, 6, 3, 4}));
    EXPECT_EQ(scene.FindFirst<Marker>()->Id, 7);
    EXPECT_EQ(Names(scene.FindAllWithTag("Respawn")), (std::vector<std::string>{"Town", "Track", "Slot"}));
}

TEST_F(SceneFindTest, FindByNameOrPathSeesOnlyActiveObjects) {
    Scene& scene = CurrentScene();
    // A bare name matches at any depth, whereas a name with slashes is walked from a root through
    // direct children. That is why "Track/Slot" fails although Slot lies deeper under Track.
    EXPECT_EQ(scene.Find("Slot"), slot);
    EXPECT_EQ(scene.Find("Track/Grid/Slot"), slot);
    EXPECT_EQ(scene.Find("Town"), town);
    EXPECT_EQ(scene.Find("Box"), nullptr);
    EXPECT_EQ(scene.Find("Track/Pits/Box"), nullptr);
    EXPECT_EQ(scene.Find("Track/Slot"), nullptr);
    EXPECT_EQ(scene.Find("Grid/Slot"), nullptr); // a path starts at a root
    pits->SetActive(true);
    EXPECT_EQ(scene.Find("Box"), box);
    EXPECT_EQ(scene.Find("Track/Pits/Box"), box);
}

TEST_F(SceneFindTest, DestroyedObjectsAndComponentsAreNeverFound) {
    Scene& scene = CurrentScene();
    // No frame runs in this test, so everything destroyed is still held by the scene and the finds
    // must skip it themselves.
    scene.Destroy(*grid);
    // GetComponent returns the first marker, so 1 goes while 2 on the same object stays. Grid
    // takes 5 and 6 with it, which leaves 2, 3, 4 and 7.
    scene.Destroy(*track->GetComponent<Marker>());
    EXPECT_EQ(Ids(scene.FindAll<Marker>(true)), (std::vector<int>{2, 3, 4, 7}));
    EXPECT_EQ(scene.FindFirst<Marker>()->Id, 2);
    EXPECT_EQ(Names(scene.FindAllWithTag("Respawn")), (std::vector<std::string>{"Track", "Town"}));
    EXPECT_EQ(scene.Find("Slot"), nullptr);
    EXPECT_EQ(scene.Find("Track/Grid/Slot"), nullptr);
    scene.Destroy(*track);
    EXPECT_EQ(scene.FindWithTag("Respawn"), town);
    EXPECT_EQ(Ids(scene.FindAll<Marker>(true)), (std::vector<int>{7}));
}

// ---- unloading --------------------------------------------------------------------------

TEST_F(SceneTest, UnloadDestroysEverythingExceptSurvivingTrees) {
    Scene& scene = CurrentScene();
    SceneObject& track = scene.CreateObject("Track");
    SceneObject& manager = scene.CreateObject("Manager");
    SceneObject& audio = Child(manager, "Audio");
    Add(track, "Track");
    HookRecorder& managerHooks = Add(manager, "Manager");
    Add(audio, "Audio");
    const RoutineHandle trackRoutine = track.GetComponent<HookRecorder>()->StartRoutine(Ticking(TrackTicks));
    const RoutineHandle managerRoutine = managerHooks.StartRoutine(Ticking(ManagerTicks));
    audio.MarkSurvivesLoad(); // marks the whole tree it belongs to
    EXPECT_TRUE(manager.SurvivesLoad());
    EXPECT_FALSE(track.SurvivesLoad());
    Frames(1);
    Events.clear();

    const Ref<SceneObject> trackRef(&track);
    // Unlike Destroy, this tears down before it returns: the journal and the object count are
    // checked without a frame in between.
    scene.UnloadContent();
    EXPECT_EQ(Events, (Journal{"Track.Disable", "Track.Destroy"}));
    EXPECT_EQ(trackRef, nullptr);
    EXPECT_EQ(scene.ObjectCount(), 2u);
    EXPECT_TRUE(managerHooks.IsActiveAndEnabled());
    // The handle can still be asked after its component is gone, and reports that the routine
    // stopped with it.
    EXPECT_FALSE(trackRoutine.IsRunning());
    EXPECT_TRUE(managerRoutine.IsRunning());
    EXPECT_EQ(scene.Find("Manager/Audio"), &audio);
    EXPECT_EQ(audio.GetComponent<HookRecorder>()->Label, "Audio");
    Events.clear();
    Frames(1, 0.01f);
    EXPECT_EQ(Events, (Journal{"Manager.Update", "Audio.Update", "Manager.Late", "Audio.Late"}));
    // Track's routine ticked in the one frame before the unload. Manager's ticked in that frame
    // and again in the one after, so it went on without restarting.
    EXPECT_EQ(TrackTicks, 1);
    EXPECT_EQ(ManagerTicks, 2);
}

} // namespace
} // namespace engine
