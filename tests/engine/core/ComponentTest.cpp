/*
 * Checks when a scene calls each component hook and in what order. Tests attach recorders that
 * append "Label.Hook" lines to one journal, run frames through the runtime fixture, and compare
 * the journal with the exact sequence expected. Setup hooks are written as soon as a component is
 * added to an active object, so a test that wants later hooks alone clears the journal first;
 * Frame does that by itself. Tests that loop over time settings reset the runtime and then set the
 * time scale for each case.
 */
#include "engine/core/Component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/core/Time.h"
#include "tests/engine/core/HookRecorder.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace engine {
namespace {

using test::HookRecorder;
using test::Journal;
using test::Only;

// Counts the physics steps the loop runs, independently of any component.
class StepCounter : public SceneService {
public:
    explicit StepCounter(Scene&) {}
    // Ignores the step length; only the number of calls is compared with the "Fixed" lines in the
    // journal.
    void FixedStep(Scene&, float) override { ++Steps; }
    int Steps = 0;
};

class ComponentTest : public testing_support::RuntimeFixture {
protected:
    // Returns the recorder so a test can toggle it or attach an action. On an active object its
    // create and enable lines are already in Events by then.
    HookRecorder& Add(SceneObject& object, std::string label) {
        return object.AddComponent<HookRecorder>(Events, std::move(label));
    }
    // The journal lines written by one frame.
    Journal Frame(float seconds = 0.02f) {
        // Drops the lines from setup, so the result holds this one frame alone.
        Events.clear();
        Frames(1, seconds);
        return Events;
    }

    Journal Events;
};

// No frame runs here, so the hooks must come from AddComponent itself, and A's pair must be
// complete before B is added.
TEST_F(ComponentTest, AddComponentCreatesAndEnablesEachComponentBeforeReturning) {
    SceneObject& car = CurrentScene().CreateObject("Car");
    Add(car, "A");
    EXPECT_EQ(Events, (Journal{"A.Create", "A.Enable"}));
    Add(car, "B");
    EXPECT_EQ(Events, (Journal{"A.Create", "A.Enable", "B.Create", "B.Enable"}));
}

// At scale 1 a first frame of 0.02 s brings one fixed step and one of 0.01 s brings none; scale 0
// brings none either. Start has to lead in all three.
TEST_F(ComponentTest, StartRunsOnceBeforeTheFirstFixedStepOrUpdate) {
    struct Case {
        float FrameSeconds;
        float TimeScale;
        Journal FirstFrame;
    };
    const std::vector<Case> cases = {
        {0.02f, 1.f, {"A.Start", "A.Fixed", "A.Update", "A.Late"}},
        {0.01f, 1.f, {"A.Start", "A.Update", "A.Late"}}, // no step due yet
        {0.02f, 0.f, {"A.Start", "A.Update", "A.Late"}}, // steps frozen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.FrameSeconds << " s, scale " << c.TimeScale);
        // A recorder left over from the previous case would write its own "A" lines into this
        // case's frame.
        Runtime::Get().Reset();
        Time::SetTimeScale(c.TimeScale);
        Add(CurrentScene().CreateObject("Car"), "A");
        EXPECT_EQ(Frame(c.FrameSeconds), c.FirstFrame);
        // The first frame's "A.Start" is still in the journal and would be found by the check
        // below.
        Events.clear();
        Frames(5, c.FrameSeconds);
        EXPECT_TRUE(Only(Events, "Start").empty());
    }
}

TEST_F(ComponentTest, StartRunsOnceEvenAfterDeactivationAndReactivation) {
    SceneObject& car = CurrentScene().CreateObject("Car");
    HookRecorder& a = Add(car, "A");
    Frames(1);
    car.SetActive(false);
    car.SetActive(true);
    Frames(3);
    // Events has not been cleared since setup, so this covers all four frames: one before the
    // switch off and on, and three after it.
    EXPECT_EQ(Only(Events, "Start"), (Journal{"A.Start"}));
    EXPECT_TRUE(a.HasStarted());

    // Deactivated before its first frame: start still waits for the first frame it is active in.
    SceneObject& bike = CurrentScene().CreateObject("Bike");
    Add(bike, "B");
    // B has been created and enabled by now, but no frame has run, so its start is still owed.
    bike.SetActive(false);
    Frames(2);
    EXPECT_EQ(Only(Events, "Start"), (Journal{"A.Start"}));
    bike.SetActive(true);
    const Journal frame = Frame();
    // Stops the test here if the frame wrote nothing, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE(frame.empty());
    // A is older and already started, yet B's start must come ahead of A's fixed step and update.
    EXPECT_EQ(frame.front(), "B.Start");
    EXPECT_EQ(test::Count(frame, "B.Start"), 1);
}

// The expected number of steps is not worked out from the times. It comes from a counter driven by
// the same loop, so uneven frames such as 0.007 s need no rounding rule here. Updates must match
// the frame count even at scale 0.
TEST_F(ComponentTest, FixedUpdatesMatchTheStepsTheLoopRuns) {
    struct Case {
        float FrameSeconds;
        float TimeScale;
        int Frames;
    };
    const std::vector<Case> cases = {{0.02f, 1.f, 10}, {0.05f, 1.f, 7}, {0.007f, 1.f, 30}, {0.02f, 2.f, 10},
                                     {0.02f, 0.5f, 9}, {0.02f, 0.f, 10}, {0.5f, 1.f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.FrameSeconds << " s, scale " << c.TimeScale);
        Runtime::Get().Reset();
        Time::SetTimeScale(c.TimeScale);
        // Requested before any frame runs, so the counter and the recorder see the same steps.
        StepCounter& steps = CurrentScene().Service<StepCounter>();
        Add(CurrentScene().CreateObject("Car"), "A");
        Events.clear();
        Frames(c.Frames, c.FrameSeconds);
        EXPECT_EQ(static_cast<int>(Only(Events, "Fixed").size()), steps.Steps);
        EXPECT_EQ(static_cast<int>(Only(Events, "Update").size()), c.Frames);
    }
}

TEST_F(ComponentTest, LateUpdatesFollowEveryUpdateOfTheFrame) {
    SceneObject& car = CurrentScene().CreateObject("Car");
    Add(car, "A");
    Add(CurrentScene().CreateObject("Wheel"), "B");
    // Uses up the start lines, which would otherwise lead the frame compared below.
    Frames(1);
    // Each phase visits both objects, in creation order, before the next phase begins.
    EXPECT_EQ(Frame(), (Journal{"A.Fixed", "B.Fixed", "A.Update", "B.Update", "A.Late", "B.Late"}));
}

TEST_F(ComponentTest, DisabledComponentGetsNoUpdatesAndStartsOnlyOnceEnabled) {
    SceneObject& car = CurrentScene().CreateObject("Car");
    HookRecorder& a = Add(car, "A");
    a.SetEnabled(false);
    // Adding the component had already enabled it, so switching it off shows as a disable after
    // the enable.
    EXPECT_EQ(Events, (Journal{"A.Create", "A.Enable", "A.Disable"}));
    EXPECT_FALSE(a.IsActiveAndEnabled());
    EXPECT_TRUE(Frame().empty());
    EXPECT_FALSE(a.HasStarted());

    a.SetEnabled(true);
    // The start held back while disabled comes in the first frame after enabling, still ahead of
    // the fixed step.
    EXPECT_EQ(Frame(), (Journal{"A.Start", "A.Fixed", "A.Update", "A.Late"}));

    a.SetEnabled(false);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(ComponentTest, HooksFireOncePerTransition) {
    SceneObject& car = CurrentScene().CreateObject("Car");
    HookRecorder& a = Add(car, "A");
    Events.clear();
    a.SetEnabled(true); // already enabled
    EXPECT_TRUE(Events.empty());
    a.SetEnabled(false);
    a.SetEnabled(false);
    a.SetEnabled(true);
    a.SetEnabled(true);
    // Four calls give two lines, because setting the flag to the value it already has is silent.
    EXPECT_EQ(Events, (Journal{"A.Disable", "A.Enable"}));

    Events.clear();
    car.SetActive(false);
    car.SetActive(false);
    a.SetEnabled(false); // object inactive: no hook, the flag is kept for later
    a.SetEnabled(true);
    car.SetActive(true);
    car.SetActive(true);
    // The flag went off and on while the object was inactive, so only the object's own two changes
    // show. The final enable depends on the flag being true again by then.
    EXPECT_EQ(Events, (Journal{"A.Disable", "A.Enable"}));
}

// Car holds Body and Trunk, and Body holds Hood. BodyOff is off by its component flag and Trunk by
// its object flag, so neither may appear when the car is toggled.
TEST_F(ComponentTest, DeactivatingAParentDisablesItsWholeSubtree) {
    Scene& scene = CurrentScene();
    SceneObject& car = scene.CreateObject("Car");
    SceneObject& body = scene.CreateObject("Body", &car.GetTransform());
    SceneObject& hood = scene.CreateObject("Hood", &body.GetTransform());
    SceneObject& trunk = scene.CreateObject("Trunk", &car.GetTransform());
    Add(car, "Car");
    Add(body, "Body");
    Add(body, "BodyOff").SetEnabled(false);
    Add(hood, "Hood");
    Add(trunk, "Trunk");
    trunk.SetActive(false);
    // Lets the enabled components start, so that any start after reactivation would be a repeat.
    Frames(1);

    Events.clear();
    car.SetActive(false);
    EXPECT_EQ(Events, (Journal{"Car.Disable", "Body.Disable", "Hood.Disable"}));
    EXPECT_FALSE(hood.ActiveInHierarchy());
    // Only the combined state changed. The hood keeps its own flag, which is what lets it come
    // back with the car.
    EXPECT_TRUE(hood.ActiveSelf());
    EXPECT_TRUE(Frame().empty());

    Events.clear();
    car.SetActive(true);
    // No second create or start; the trunk stays off by its own flag.
    EXPECT_EQ(Events, (Journal{"Car.Enable", "Body.Enable", "Hood.Enable"}));
    EXPECT_FALSE(trunk.ActiveInHierarchy());
    EXPECT_TRUE(Only(Frame(), "Start").empty());
}

TEST_F(ComponentTest, ComponentOnAnInactiveObjectIsCreatedWhenTheObjectActivates) {
    Scene& scene = CurrentScene();
    SceneObject& car = scene.CreateObject("Car");
    car.SetActive(false);
    // The wheel's own flag is on; it is inactive only through its parent.
    SceneObject& wheel = scene.CreateObject("Wheel", &car.GetTransform());
    Add(car, "Car");
    Add(wheel, "Wheel");
    Frames(2);
    EXPECT_TRUE(Events.empty());

    car.SetActive(true);
    // Each object gets its create and enable as a pair before the next object is touched, parent
    // first.
    EXPECT_EQ(Events, (Journal{"Car.Create", "Car.Enable", "Wheel.Create", "Wheel.Enable"}));
    EXPECT_EQ(Frame(), (Journal{"Car.Start", "Wheel.Start", "Car.Fixed", "Wheel.Fixed", "Car.Update", "Wheel.Update",
                                "Car.Late", "Wheel.Late"}));
}

TEST_F(ComponentTest, CreateRunsBeforeEnableEvenWhenAnEarlierHookEnablesTheComponent) {
    Scene& scene = CurrentScene();
    // A pending object holds back its components' hooks until Awaken, which leaves time to disable
    // B and attach an action to A's create.
    SceneObject& car = scene.CreatePendingObject("Car", nullptr);
    HookRecorder& a = Add(car, "A");
    HookRecorder& b = Add(car, "B");
    b.SetEnabled(false); // as a loader would, from the data
    a.On("Create", [&b] { b.SetEnabled(true); });
    scene.Awaken({&car});
    EXPECT_EQ(Only(Events, "Create"), (Journal{"A.Create", "B.Create"}));
    // B is enabled by A's hook and then has its own turn in Awaken; together they may raise only
    // one enable.
    EXPECT_EQ(test::Count(Events, "B.Enable"), 1);
    const auto created = std::find(Events.begin(), Events.end(), "B.Create");
    const auto enabled = std::find(Events.begin(), Events.end(), "B.Enable");
    // The checks above establish that both lines exist, so neither iterator is the end and their
    // positions can be compared.
    EXPECT_LT(created, enabled);
    EXPECT_TRUE(b.IsActiveAndEnabled());
}

TEST_F(ComponentTest, ComponentEnabledDuringAFrameWaitsForTheNextFrameToUpdate) {
    SceneObject& car = CurrentScene().CreateObject("Car");
    HookRecorder& a = Add(car, "A");
    HookRecorder* added = nullptr;
    a.On("Update", [&] {
        // Without the test for null, every later update would add another B.
        if (added == nullptr) added = &Add(car, "B");
    });
    Frames(1);
    // B arrives in the middle of the update phase and misses the late phase too, although that has
    // not begun yet.
    EXPECT_EQ(Events, (Journal{"A.Create", "A.Enable", "A.Start", "A.Fixed", "A.Update", "B.Create", "B.Enable",
                               "A.Late"}));
    EXPECT_EQ(Frame(), (Journal{"B.Start", "A.Fixed", "B.Fixed", "A.Update", "B.Update", "A.Late", "B.Late"}));
}

TEST_F(ComponentTest, HooksMayAddComponentsWhileTheirObjectIsDeactivatedOrDestroyed) {
    Scene& scene = CurrentScene();
    SceneObject& car = scene.CreateObject("Car");
    HookRecorder& a = Add(car, "A");
    Add(car, "B"); // after the one that adds, so the walk goes on past the addition
    // Keeps the disable hook to one addition, since it fires again when the object is destroyed.
    bool added = false;
    a.On("Disable", [&] {
        if (!added) Add(car, "Added"); // lands on an inactive object: no hooks yet
        added = true;
    });
    Events.clear();
    car.SetActive(false);
    EXPECT_EQ(Events, (Journal{"A.Disable", "B.Disable"}));
    car.SetActive(true);
    // The journal still begins with the two disables. Added gets its create only now, after the
    // older components are enabled again.
    EXPECT_EQ(Events, (Journal{"A.Disable", "B.Disable", "A.Enable", "B.Enable", "Added.Create", "Added.Enable"}));

    a.On("Destroy", [&] { Add(car, "Orphan"); }); // lands on a destroyed object: never runs
    Events.clear();
    scene.Destroy(car);
    Frames(1);
    EXPECT_EQ(Events, (Journal{"A.Disable", "A.Destroy", "B.Disable", "B.Destroy", "Added.Disable", "Added.Destroy"}));
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(ComponentTest, OnlyOverriddenFrameHooksPutAComponentInALoop) {
    struct Passive : Component {};
    struct Steering : Component {
        void OnFixedUpdate() override {}
    };
    struct Camera : Component {
        void OnUpdate() override {}
        void OnLateUpdate() override {}
    };
    SceneObject& car = CurrentScene().CreateObject("Car");
    car.AddComponent<Passive>();
    car.AddComponent<Steering>();
    car.AddComponent<Camera>();
    // Components() keeps the order of addition, so index 0 is Passive, which overrides nothing.
    EXPECT_EQ(car.Components()[0]->HookMask(), 0u);
    EXPECT_EQ(car.Components()[1]->HookMask(), HookFixedUpdate);
    EXPECT_EQ(car.Components()[2]->HookMask(), HookUpdate | HookLateUpdate);
    // Three entries in all: one from Steering and two from Camera. Passive is in no list.
    EXPECT_EQ(CurrentScene().UpdateListSize(0), 1u);
    EXPECT_EQ(CurrentScene().UpdateListSize(1), 1u);
    EXPECT_EQ(CurrentScene().UpdateListSize(2), 1u);
    car.SetActive(false);
    // Inactive components leave the lists altogether; they are not merely skipped during a walk.
    for (int list = 0; list < 3; ++list) EXPECT_EQ(CurrentScene().UpdateListSize(list), 0u);
}

} // namespace
} // namespace engine
