/*
 * Checks how coroutines started on a component are run by the frame loop: when each kind of wait
 * resumes them, and what ends them early. The small coroutines at the top report to a Probe or a
 * shared journal. The tests start them through StartRoutine, move time on with Frames, then
 * compare resume counts or the exact order of journal lines. Hook recorders and a phase marker
 * write to the same journal, so a routine's line shows where in the frame it ran.
 */
#include "engine/core/Routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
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

// What one routine did. Routines hold references to these, so they live in the fixture and
// outlive every routine, even the ones the fixture's reset tears down.
struct Probe {
    int Resumes = 0;
    bool Released = false; // the coroutine frame was destroyed
    // Once fills in this and DeltaTime when it resumes; until then both keep -1, which no frame
    // number matches.
    std::int64_t ResumedInFrame = -1;
    float DeltaTime = -1;
};

// Lives as a local in a coroutine's frame, so its destructor runs when the body ends and also when
// the frame is destroyed at a wait. The second path shows that a stopped routine was destroyed,
// not just left unresumed.
struct ReleaseFlag {
    Probe* Target;
    ~ReleaseFlag() { Target->Released = true; }
};

// The wait is a by-value parameter, so it lives in the coroutine frame and the same object is
// awaited on every pass. The loop has no exit: such a routine has to be stopped from outside.
template <class Wait>
Routine Forever(Probe& probe, Wait wait) {
    ReleaseFlag flag{&probe};
    while (true) {
        co_await wait;
        ++probe.Resumes;
    }
}

// Reads the clock at the moment of resuming, because DeltaTime depends on the phase: 0.02 in a
// fixed step, though the whole frame may be 0.05 long.
template <class Wait>
Routine Once(Probe& probe, Wait wait, Journal* journal = nullptr) {
    ReleaseFlag flag{&probe};
    co_await wait;
    ++probe.Resumes;
    probe.ResumedInFrame = Time::FrameCount();
    probe.DeltaTime = Time::DeltaTime();
    if (journal != nullptr) journal->push_back("Routine");
}

// The label is taken by value so that the coroutine frame holds its own copy; a reference to a
// caller's temporary would dangle after the first wait. With frames at 0 the body runs straight
// through.
Routine Noting(Journal& journal, std::string label, int frames) {
    journal.push_back(label + " begin");
    for (int i = 0; i < frames; ++i) co_await WaitFrame{};
    journal.push_back(label + " end");
}

// Awaits the child directly instead of passing it to StartRoutine, so no handle to the child
// exists and tests can stop it only through the parent.
Routine Parent(Journal& journal, int childFrames) {
    journal.push_back("parent begin");
    co_await Noting(journal, "child", childFrames);
    journal.push_back("parent end");
}

Routine Awaiting(Journal& journal, RoutineHandle target) {
    journal.push_back("waiter begin");
    co_await WaitRoutine{target};
    journal.push_back("waiter end");
}

// The wait comes first, so the exception is thrown while the frame loop resumes the routine and
// not inside the StartRoutine call.
Routine Throwing() {
    co_await WaitFrame{};
    throw std::runtime_error("boom");
}

// Writes the physics step and the render pass to the journal, between the hooks.
class PhaseMarker : public SceneService {
public:
    explicit PhaseMarker(Scene&) {}
    void FixedStep(Scene&, float) override { Events->push_back("Physics"); }
    void Render(Scene&) override { Events->push_back("Render"); }
    // Has to be set before a frame runs, since both overrides use it unchecked.
    Journal* Events = nullptr;
};

class RoutineTest : public testing_support::RuntimeFixture {
protected:
    HookRecorder& Recorder(std::string label = "A", SceneObject* object = nullptr) {
        if (object == nullptr) object = &CurrentScene().CreateObject(label);
        return object->AddComponent<HookRecorder>(Events, std::move(label));
    }
    // A host with no hooks, for tests that read only the routines' own lines.
    Component& Plain(std::string name = "A") {
        return CurrentScene().CreateObject(std::move(name)).AddComponent<Component>();
    }
    void MarkPhases() { CurrentScene().Service<PhaseMarker>().Events = &Events; }

    Journal Events;
    std::array<Probe, 4> Probes{};
    bool Started = false;
};

TEST_F(RoutineTest, RunsSynchronouslyToItsFirstWait) {
    Component& host = Plain();
    RoutineHandle handle = host.StartRoutine(Noting(Events, "blink", 1));
    EXPECT_EQ(Events, (Journal{"blink begin"}));
    EXPECT_TRUE(handle.IsRunning());
    Frames(1);
    EXPECT_EQ(Events, (Journal{"blink begin", "blink end"}));
    EXPECT_FALSE(handle.IsRunning());

    // Without any wait it is over before StartRoutine returns.
    Events.clear();
    RoutineHandle instant = host.StartRoutine(Noting(Events, "flash", 0));
    EXPECT_EQ(Events, (Journal{"flash begin", "flash end"}));
    EXPECT_FALSE(instant.IsRunning());
}

// A frame wait lasts at least until the next frame. The Start and Update hooks run before the
// point where such waits resume, so a routine started there could otherwise go on in the same
// frame; the check for 0 resumes rules that out.
TEST_F(RoutineTest, WaitFrameResumesInTheNextFrameAfterTheUpdateHooks) {
    struct Case {
        const char* StartedFrom;
        std::int64_t StartFrame;
    };
    const std::vector<Case> cases = {{"between frames", 1}, {"Start", 1}, {"Update", 1}, {"Late", 1}, {"Update", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.StartedFrom << " in frame " << c.StartFrame);
        Runtime::Get().Reset();
        Probes = {};
        Started = false;
        HookRecorder& host = Recorder();
        const std::string hook = c.StartedFrom;
        if (hook != "between frames") {
            host.On(hook, [&, startFrame = c.StartFrame] {
                if (!Started && Time::FrameCount() == startFrame) {
                    Started = true;
                    host.StartRoutine(Once(Probes[0], WaitFrame{}, &Events));
                }
            });
        }
        Frames(static_cast<int>(c.StartFrame));
        if (hook == "between frames") host.StartRoutine(Once(Probes[0], WaitFrame{}, &Events));
        EXPECT_EQ(Probes[0].Resumes, 0);
        Events.clear();
        // Half a fixed step, with nothing left over from the full-step frames before it, so the
        // expected journal has no A.Fixed line.
        Frames(1, 0.01f);
        EXPECT_EQ(Probes[0].Resumes, 1);
        EXPECT_EQ(Probes[0].ResumedInFrame, c.StartFrame + 1);
        EXPECT_EQ(Events, (Journal{"A.Update", "Routine", "A.Late"}));
    }
}

// The 0.05 s frame holds two steps of 0.02 s and leaves 0.01 s over. Once goes on after the first
// step and is done, while Forever resumes after both. DeltaTime reads as the step length inside a
// step and as the frame length afterwards.
TEST_F(RoutineTest, WaitFixedStepResumesAfterEachPhysicsStepWithTheFixedDeltaTime) {
    MarkPhases();
    HookRecorder& host = Recorder();
    Frames(1);
    Events.clear();
    host.StartRoutine(Once(Probes[0], WaitFixedStep{}, &Events));
    host.StartRoutine(Forever(Probes[1], WaitFixedStep{}));
    Frames(1, 0.05f); // two steps
    EXPECT_EQ(Events, (Journal{"A.Fixed", "Physics", "Routine", "A.Fixed", "Physics", "A.Update", "A.Late", "Render"}));
    EXPECT_FLOAT_EQ(Probes[0].DeltaTime, 0.02f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_EQ(Probes[1].Resumes, 2);
    Time::SetTimeScale(0);
    Frames(10, 0.05f);
    EXPECT_EQ(Probes[1].Resumes, 2);
}

// Each frame adds 0.02 s times the scale, and the wait ends in the first frame that reaches its
// length. At scale 2 a wait of 0.1 s stands at 0.08 s after two frames and ends in the third, at
// 0.12 s. Checking one frame earlier catches waits that end too soon.
TEST_F(RoutineTest, WaitSecondsCountsScaledTime) {
    struct Case {
        float TimeScale;
        float Seconds;
        int Frames; // of one fixed step each
    };
    const std::vector<Case> cases = {{1.f, 0.2f, 10}, {0.5f, 0.2f, 20}, {2.f, 0.2f, 5},
                                     {2.f, 0.1f, 3},  {1.f, 3.f, 150},  {0.25f, 1.f, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Seconds << " s at scale " << c.TimeScale);
        Runtime::Get().Reset();
        Probes = {};
        Time::SetTimeScale(c.TimeScale);
        HookRecorder& host = Recorder();
        host.StartRoutine(Once(Probes[0], WaitSeconds{c.Seconds}));
        Frames(c.Frames - 1);
        EXPECT_EQ(Probes[0].Resumes, 0);
        Frames(1);
        EXPECT_EQ(Probes[0].Resumes, 1);
        EXPECT_EQ(Probes[0].ResumedInFrame, c.Frames);
    }
}

TEST_F(RoutineTest, WaitSecondsNeverResumesWhileTimeIsFrozen) {
    HookRecorder& host = Recorder();
    Time::SetTimeScale(0);
    host.StartRoutine(Once(Probes[0], WaitSeconds{0.2f}));
    Frames(500);
    EXPECT_EQ(Probes[0].Resumes, 0);
    Time::SetTimeScale(1);
    Frames(9);
    EXPECT_EQ(Probes[0].Resumes, 0);
    Frames(1);
    EXPECT_EQ(Probes[0].Resumes, 1);
}

// Unlike a frame wait, this one can end in the frame it began in: the second routine starts in the
// Update hook of frame 2 and resumes after that frame's render.
TEST_F(RoutineTest, WaitEndOfFrameResumesAfterLateUpdatesAndRendering) {
    MarkPhases();
    HookRecorder& host = Recorder();
    host.On("Update", [&] {
        if (Time::FrameCount() == 2) host.StartRoutine(Once(Probes[1], WaitEndOfFrame{}, &Events));
    });
    host.StartRoutine(Once(Probes[0], WaitEndOfFrame{}, &Events));
    Events.clear();
    Frames(1);
    EXPECT_EQ(Events, (Journal{"A.Start", "A.Fixed", "Physics", "A.Update", "A.Late", "Render", "Routine"}));
    Events.clear();
    Frames(1); // started during this frame's update: still this frame's end
    EXPECT_EQ(Events, (Journal{"A.Fixed", "Physics", "A.Update", "A.Late", "Render", "Routine"}));
    EXPECT_EQ(Probes[1].ResumedInFrame, 2);
}

TEST_F(RoutineTest, NestedRoutineResumesItsParentWhenItEnds) {
    HookRecorder& host = Recorder();
    Events.clear();
    RoutineHandle handle = host.StartRoutine(Parent(Events, 2));
    EXPECT_EQ(Events, (Journal{"parent begin", "child begin"}));
    // Two half-step frames add up to one fixed step, which falls in the second frame and gives the
    // single A.Fixed line below.
    Frames(1, 0.01f);
    EXPECT_TRUE(handle.IsRunning());
    Events.clear();
    Frames(1, 0.01f);
    // The parent goes on in the same phase, right where the child ended.
    EXPECT_EQ(Events, (Journal{"A.Fixed", "A.Update", "child end", "parent end", "A.Late"}));
    EXPECT_FALSE(handle.IsRunning());

    // A child that never waits hands control straight back.
    Events.clear();
    RoutineHandle instant = host.StartRoutine(Parent(Events, 0));
    EXPECT_EQ(Events, (Journal{"parent begin", "child begin", "child end", "parent end"}));
    EXPECT_FALSE(instant.IsRunning());
}

// After one frame the child still has two waits ahead, and the handle refers only to the parent. A
// child left behind would write its end line within the five further frames and would keep the
// waiting count above 0.
TEST_F(RoutineTest, StoppingAParentStopsTheChildItAwaits) {
    HookRecorder& host = Recorder();
    Events.clear();
    RoutineHandle handle = host.StartRoutine(Parent(Events, 3));
    Frames(1);
    host.StopRoutine(handle);
    Frames(5);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "child end"), 0);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "parent end"), 0);
    EXPECT_EQ(CurrentScene().Routines().WaitingCount(), 0u);
}

// The 0.1 s target ends in the fifth frame of 0.02 s, and the waiter goes on in that same frame
// although another component started it.
TEST_F(RoutineTest, WaitRoutineResumesWhenTheTargetEnds) {
    Component& host = Plain();
    Component& other = Plain("B");
    RoutineHandle target = host.StartRoutine(Once(Probes[0], WaitSeconds{0.1f}));
    Events.clear();
    RoutineHandle waiter = other.StartRoutine(Awaiting(Events, target));
    Frames(4);
    EXPECT_TRUE(waiter.IsRunning());
    Frames(1);
    EXPECT_EQ(Probes[0].ResumedInFrame, 5);
    EXPECT_EQ(Events, (Journal{"waiter begin", "waiter end"}));
    EXPECT_FALSE(waiter.IsRunning());

    // A finished or empty target lets the waiter go on at once.
    for (const RoutineHandle& done : {target, RoutineHandle{}}) {
        Events.clear();
        RoutineHandle immediate = other.StartRoutine(Awaiting(Events, done));
        EXPECT_EQ(Events, (Journal{"waiter begin", "waiter end"}));
        EXPECT_FALSE(immediate.IsRunning());
    }
    // Waiting on it took nothing from the finished target: its handle still answers.
    RoutineHandle next = host.StartRoutine(Forever(Probes[2], WaitFrame{}));
    EXPECT_FALSE(target.IsRunning());
    host.StopRoutine(next);

    // A stopped target has ended too.
    RoutineHandle endless = host.StartRoutine(Forever(Probes[1], WaitFrame{}));
    Events.clear();
    RoutineHandle patient = other.StartRoutine(Awaiting(Events, endless));
    Frames(2);
    host.StopRoutine(endless);
    EXPECT_EQ(Events, (Journal{"waiter begin", "waiter end"}));
    EXPECT_FALSE(patient.IsRunning());
}

Routine AddsToWhenReleased(SceneObject& wreck, RoutineHandle target) {
    co_await WaitRoutine{target};
    wreck.AddComponent<Component>();
    wreck.AddComponent<Component>();
    wreck.GetScene().CreateObject("Debris", &wreck.GetTransform());
}

// The waiter belongs to Garage, outside the car's tree, so Destroy releases it by ending its
// target instead of stopping it. It then adds to the car while Destroy is still running. Those
// additions must go with the car, which leaves Garage as the one object.
TEST_F(RoutineTest, AWaiterReleasedByADestroyMayAddToTheDestroyedObject) {
    Scene& scene = CurrentScene();
    SceneObject& car = scene.CreateObject("Car");
    Component& engine = car.AddComponent<Component>();
    car.AddComponent<Component>();
    scene.CreateObject("Wheel", &car.GetTransform()).AddComponent<Component>();
    RoutineHandle running = engine.StartRoutine(Forever(Probes[0], WaitFrame{}));
    RoutineHandle waiter = Plain("Garage").StartRoutine(AddsToWhenReleased(car, running));
    Frames(1);
    scene.Destroy(car);
    EXPECT_FALSE(waiter.IsRunning());
    EXPECT_EQ(car.GetComponent<Component>(), nullptr); // added to a dead object: dead too
    Frames(1);
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST_F(RoutineTest, StopRoutineEndsItAndIsHarmlessOnFinishedOrStaleHandles) {
    HookRecorder& host = Recorder();
    RoutineHandle blink = host.StartRoutine(Forever(Probes[0], WaitFrame{}));
    RoutineHandle flash = host.StartRoutine(Once(Probes[1], WaitFrame{}));
    Frames(2);
    EXPECT_FALSE(flash.IsRunning());
    EXPECT_EQ(Probes[0].Resumes, 2);

    host.StopRoutine(blink);
    EXPECT_FALSE(blink.IsRunning());
    EXPECT_TRUE(Probes[0].Released);
    // Stopping a routine again, or through a finished or empty handle, changes nothing and logs no
    // error.
    host.StopRoutine(blink);
    host.StopRoutine(flash);
    host.StopRoutine(RoutineHandle{});
    Frames(3);
    EXPECT_EQ(Probes[0].Resumes, 2);
    EXPECT_EQ(Probes[1].Resumes, 1);

    // A handle that outlived its scene.
    RoutineHandle old = host.StartRoutine(Forever(Probes[2], WaitFrame{}));
    Runtime::Get().Reset();
    EXPECT_FALSE(old.IsRunning());
    EXPECT_TRUE(Probes[2].Released);
    Recorder("Fresh").StopRoutine(old);
    EXPECT_EQ(Logged.Errors(), 0);
}

// Both recorders sit on the same object, which shows that routines are stopped per component, not
// per object. The three stopped ones wait on a frame, on time and on a child.
TEST_F(RoutineTest, StopAllRoutinesStopsOnlyThatComponentsRoutines) {
    HookRecorder& host = Recorder();
    HookRecorder& neighbour = Recorder("B", &host.GetObject());
    RoutineHandle a = host.StartRoutine(Forever(Probes[0], WaitFrame{}));
    RoutineHandle b = host.StartRoutine(Forever(Probes[1], WaitSeconds{0.05f}));
    RoutineHandle c = host.StartRoutine(Parent(Events, 10));
    RoutineHandle d = neighbour.StartRoutine(Forever(Probes[2], WaitFrame{}));
    Frames(1);
    host.StopAllRoutines();
    for (const RoutineHandle* handle : {&a, &b, &c}) EXPECT_FALSE(handle->IsRunning());
    EXPECT_TRUE(d.IsRunning());
    EXPECT_TRUE(Probes[0].Released);
    EXPECT_TRUE(Probes[1].Released);
    const int before = Probes[2].Resumes;
    Frames(3);
    EXPECT_EQ(Probes[0].Resumes, 1);
    EXPECT_EQ(Probes[2].Resumes, before + 3);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "parent end"), 0);
}

// Stops its own routine while the body is executing. A coroutine may be destroyed only while it is
// suspended, so the body runs on after the call and ends at its next co_await.
Routine StopsEverything(Component& owner, Probe& probe) {
    ReleaseFlag flag{&probe};
    co_await WaitFrame{};
    owner.StopAllRoutines();
    co_await WaitFrame{};
    ++probe.Resumes; // never reached
}

TEST_F(RoutineTest, RoutineCanStopItsOwnComponentsRoutines) {
    HookRecorder& host = Recorder();
    RoutineHandle self = host.StartRoutine(StopsEverything(host, Probes[0]));
    RoutineHandle sibling = host.StartRoutine(Forever(Probes[1], WaitFrame{}));
    Frames(3);
    EXPECT_FALSE(self.IsRunning());
    EXPECT_FALSE(sibling.IsRunning());
    EXPECT_TRUE(Probes[0].Released);
    EXPECT_TRUE(Probes[1].Released);
    EXPECT_EQ(Probes[0].Resumes, 0);
    EXPECT_EQ(Probes[1].Resumes, 0); // stopped before its turn in the same frame
    // The component can start new ones afterwards.
    EXPECT_TRUE(host.StartRoutine(Forever(Probes[2], WaitFrame{})).IsRunning());
}

// Disabling the component is the one action here that leaves the routine alive. Two frames before
// the action and three after it give 5 resumes if it goes on, or 2 if it ended.
TEST_F(RoutineTest, RoutinesEndWithTheirObjectButNotWhenOnlyTheComponentIsDisabled) {
    struct Case {
        const char* Action;
        bool KeepsRunning;
    };
    const std::vector<Case> cases = {{"disable component", true}, {"deactivate object", false},
                                     {"deactivate parent", false}, {"destroy object", false},
                                     {"destroy parent", false},    {"destroy component", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        Runtime::Get().Reset();
        // Must follow the Reset. The routine of the "disable component" case is still running when
        // the next case begins, and Reset destroys its frame, which sets Released. Clearing the
        // probes first would carry that true into the next case, where Released is expected and
        // the check would pass for nothing.
        Probes = {};
        Scene& scene = CurrentScene();
        SceneObject& car = scene.CreateObject("Car");
        SceneObject& lamp = scene.CreateObject("Lamp", &car.GetTransform());
        HookRecorder& host = Recorder("Lamp", &lamp);
        RoutineHandle handle = host.StartRoutine(Forever(Probes[0], WaitFrame{}));
        Frames(2);
        const std::string action = c.Action;
        if (action == "disable component") host.SetEnabled(false);
        if (action == "deactivate object") lamp.SetActive(false);
        if (action == "deactivate parent") car.SetActive(false);
        if (action == "destroy object") scene.Destroy(lamp);
        if (action == "destroy parent") scene.Destroy(car);
        if (action == "destroy component") scene.Destroy(host);
        EXPECT_EQ(handle.IsRunning(), c.KeepsRunning);
        EXPECT_EQ(Probes[0].Released, !c.KeepsRunning);
        Frames(3);
        EXPECT_EQ(Probes[0].Resumes, c.KeepsRunning ? 5 : 2);
        if (action == "deactivate object" || action == "deactivate parent") {
            car.SetActive(true);
            lamp.SetActive(true);
            Frames(2);
            EXPECT_EQ(Probes[0].Resumes, 2); // not restarted by reactivation
        }
    }
}

// Noting writes its begin line before any wait, so the empty journal shows that a refused start
// skips even the synchronous part. The error names the object, such as 'Idle', and not the
// recorder's label.
TEST_F(RoutineTest, StartingOnAnInactiveOrDestroyedObjectLogsAndReturnsAStoppedHandle) {
    Scene& scene = CurrentScene();
    SceneObject& idle = scene.CreateObject("Idle");
    HookRecorder& sleeping = Recorder("Sleeping", &idle);
    idle.SetActive(false);
    SceneObject& gone = scene.CreateObject("Gone");
    HookRecorder& dead = Recorder("Dead", &gone);
    scene.Destroy(gone);

    Events.clear();
    RoutineHandle first = sleeping.StartRoutine(Noting(Events, "blink", 1));
    RoutineHandle second = dead.StartRoutine(Noting(Events, "blink", 1));
    EXPECT_FALSE(first.IsRunning());
    EXPECT_FALSE(second.IsRunning());
    EXPECT_TRUE(Events.empty()); // the body never ran
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Routine not started: 'Idle' is inactive or destroyed"), 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Routine not started: 'Gone' is inactive or destroyed"), 1);
}

// The exception ends only this routine and does not leave the frame loop. Two more frames add no
// second error, and nothing stays in the waiting list.
TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithAnErrorLine) {
    HookRecorder& host = Recorder();
    RoutineHandle handle = host.StartRoutine(Throwing());
    Frames(1);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Routine stopped by an exception: boom"), 1);
    EXPECT_EQ(CurrentScene().Routines().WaitingCount(), 0u);
    Frames(2);
    EXPECT_EQ(Logged.Errors(), 1);
}

} // namespace
} // namespace engine
