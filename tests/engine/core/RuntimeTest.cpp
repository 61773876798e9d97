/*
 * Drives the frame loop and checks the order of phases within a frame, how many fixed steps a
 * stretch of time yields, and what a reset or a scene load does to the running scene. A scene
 * service counts the steps and, when given a journal, adds input, physics and render lines between
 * those of the hooks. Build list and scene loader are set on the shared Runtime, so the fixture
 * clears them after each test.
 */
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/MethodTable.h"
#include "engine/core/SceneService.h"
#include "engine/core/Time.h"
#include "tests/engine/core/HookRecorder.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace engine {
namespace {

using test::HookRecorder;
using test::Journal;

// Works without a journal, because the tests that only count steps leave Events null.
class PhaseMarker : public SceneService {
public:
    explicit PhaseMarker(Scene&) {}
    void FixedStep(Scene&, float seconds) override {
        ++Steps;
        StepSeconds = seconds;
        if (Events != nullptr) Events->push_back("Physics");
    }
    void BeginFrame(Scene&) override {
        if (Events != nullptr) Events->push_back("Input");
    }
    void Render(Scene&) override {
        if (Events != nullptr) Events->push_back("Render");
    }
    Journal* Events = nullptr;
    int Steps = 0;
    float StepSeconds = 0;
};

class Bell : public Component {
public:
    void Ring() { Events->push_back("Invoke"); }
    Journal* Events = nullptr;
};

template <class Wait>
Routine Mark(Journal& journal, std::string label, Wait wait) {
    co_await wait;
    journal.push_back(label);
}

class RuntimeTest : public testing_support::RuntimeFixture {
protected:
    // The loader in the phase order test captures the fixture, so leaving it installed would give
    // later tests a dangling pointer. The base teardown comes last.
    void TearDown() override {
        Runtime::Get().SetBuildList({});
        Runtime::Get().SetSceneLoader(nullptr);
        RuntimeFixture::TearDown();
    }
    PhaseMarker& Steps() { return CurrentScene().Service<PhaseMarker>(); }

    Journal Events;
};

// The first frame uses up the Start hooks of A and B, so only C.Start shows in the second. B is
// destroyed before that frame: its update hooks stay silent at once, but Disable and Destroy wait
// until the frame's end. LoadScene is deferred further still, and tears down A and C before
// calling the loader. The 0.01 s Invoke falls due within the 0.02 s frame.
TEST_F(RuntimeTest, AFrameRunsItsPhasesInOrder) {
    Runtime& runtime = Runtime::Get();
    runtime.SetBuildList({{"Track", "scenes/Track.scene.json"}});
    runtime.SetSceneLoader([this](Scene&, const std::string& path) {
        Events.push_back("Load " + path);
        return true;
    });
    MethodTable::Register<Bell>("Ring", &Bell::Ring);
    Scene& scene = CurrentScene();
    Steps().Events = &Events;
    SceneObject& car = scene.CreateObject("Car");
    HookRecorder& a = car.AddComponent<HookRecorder>(Events, "A");
    HookRecorder& b = car.AddComponent<HookRecorder>(Events, "B");
    Bell& bell = car.AddComponent<Bell>();
    bell.Events = &Events;
    Frames(1);

    scene.CreateObject("Other").AddComponent<HookRecorder>(Events, "C");
    a.StartRoutine(Mark(Events, "Routine.Fixed", WaitFixedStep{}));
    a.StartRoutine(Mark(Events, "Routine.Frame", WaitFrame{}));
    a.StartRoutine(Mark(Events, "Routine.End", WaitEndOfFrame{}));
    bell.Invoke("Ring", 0.01f);
    scene.Destroy(b);
    runtime.LoadScene("Track");
    Events.clear();
    Frames(1);
    EXPECT_EQ(Events, (Journal{"C.Start",       "A.Fixed",       "C.Fixed",   "Physics",     "Routine.Fixed",
                               "Input",         "A.Update",      "C.Update",  "Routine.Frame", "Invoke",
                               "A.Late",        "C.Late",        "Render",    "Routine.End", "B.Disable",
                               "B.Destroy",     "A.Disable",     "A.Destroy", "C.Disable",   "C.Destroy",
                               "Load scenes/Track.scene.json"}));
    EXPECT_EQ(runtime.ActiveSceneIndex(), 0);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

// Time short of a full step carries over to the next frame. The length limit applies before the
// scale: a 1 s frame at scale 2 gives 2/3 s, hence 33 steps. Three such frames at scale 1 add up
// to 1 s and 50 steps, though one alone gives 16.
TEST_F(RuntimeTest, FixedStepsFollowAccumulatedScaledTime) {
    struct Case {
        float FrameSeconds;
        float TimeScale;
        int Frames;
        int Steps;
        double GameTime;
    };
    const std::vector<Case> cases = {
        {0.02f, 1.f, 10, 10, 0.2},   {0.02f, 2.f, 10, 20, 0.4},  {0.02f, 0.5f, 10, 5, 0.1},
        {0.02f, 0.f, 10, 0, 0.0},    {0.01f, 1.f, 10, 5, 0.1},   {0.03f, 1.f, 10, 15, 0.3},
        {0.05f, 1.f, 4, 10, 0.2},    {0.004f, 1.f, 50, 10, 0.2},
        // A frame longer than MaximumDeltaTime (1/3 s) feeds only that much scaled time.
        {1.f, 1.f, 1, 16, 1.0 / 3},  {1.f, 2.f, 1, 33, 2.0 / 3}, {1.f, 1.f, 3, 50, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Frames << " frames of " << c.FrameSeconds << " s, scale " << c.TimeScale);
        Runtime::Get().Reset();
        Time::SetTimeScale(c.TimeScale);
        PhaseMarker& steps = Steps();
        Frames(c.Frames, c.FrameSeconds);
        EXPECT_EQ(steps.Steps, c.Steps);
        EXPECT_NEAR(Time::GameTime(), c.GameTime, 1e-5);
        if (c.Steps > 0) {
            EXPECT_FLOAT_EQ(steps.StepSeconds, 0.02f); // the step never stretches
        }
    }
}

// Of the 15 steps asked for, 4 run and 11 are dropped. Had they been kept, the ten later frames
// could catch up at 4 steps each and the total would reach 25.
TEST_F(RuntimeTest, StepCapDropsTheBacklogOfASlowFrame) {
    Runtime::Get().MaxFixedStepsPerFrame = 4;
    PhaseMarker& steps = Steps();
    Frames(1, 0.3f); // asks for 15 steps
    EXPECT_EQ(steps.Steps, 4);
    EXPECT_NEAR(Time::GameTime(), 0.3, 1e-6); // the frame clock is not capped by steps
    // Ten ordinary frames afterwards: about ten steps, not the eleven dropped ones on top.
    Frames(10);
    EXPECT_GE(steps.Steps, 4 + 10);
    EXPECT_LE(steps.Steps, 4 + 11);
}

// Any one setting left over would change the count of 10: the step cap gives 1, the time scale 0,
// the 0.05 s step 4, and the 0.05 s frame limit 2.
TEST_F(RuntimeTest, ResetRestoresTheLoopSettings) {
    Runtime::Get().MaxFixedStepsPerFrame = 1;
    Time::SetTimeScale(0.f);
    Time::SetFixedDeltaTime(0.05f);
    Time::State().MaximumDeltaTime = 0.05f;
    Runtime::Get().Reset();
    PhaseMarker& steps = Steps();
    Frames(1, 0.2f);
    EXPECT_EQ(steps.Steps, 10);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
}

// No frame runs before the Reset, so the journal has no Start line. By the time the Destroy hook
// runs, Find no longer returns the object.
TEST_F(RuntimeTest, ResetTearsTheSceneDownWhileItIsStillTheActiveOne) {
    HookRecorder& lamp = CurrentScene().CreateObject("Lamp").AddComponent<HookRecorder>(Events, "Lamp");
    const Scene* own = &CurrentScene();
    bool sawOwnScene = false;
    lamp.On("Destroy", [&] {
        sawOwnScene = &Runtime::Get().ActiveScene() == own && Runtime::Get().ActiveScene().Find("Lamp") == nullptr;
    });
    Runtime::Get().Reset();
    EXPECT_EQ(Events, (Journal{"Lamp.Create", "Lamp.Enable", "Lamp.Disable", "Lamp.Destroy"}));
    EXPECT_TRUE(sawOwnScene);
    EXPECT_EQ(CurrentScene().ObjectCount(), 0u);
}

TEST_F(RuntimeTest, UnknownScenesLogAndChangeNothing) {
    Runtime& runtime = Runtime::Get();
    runtime.SetBuildList({{"Home", "scenes/Home.scene.json"}});
    int loads = 0;
    runtime.SetSceneLoader([&loads](Scene&, const std::string&) {
        ++loads;
        return true;
    });
    SceneObject& car = CurrentScene().CreateObject("Car");
    runtime.LoadScene("Garage");
    runtime.LoadScene(3);
    EXPECT_FALSE(runtime.LoadSceneNow(-1));
    Frames(1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Scene 'Garage' is not in the build list"), 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Scene index 3 is not in the build list"), 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Scene index -1 is not in the build list"), 1);
    EXPECT_TRUE(car.IsAlive());
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(runtime.FindSceneIndex("Home"), 0);
    EXPECT_TRUE(runtime.LoadSceneNow("Home"));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(runtime.ActiveSceneIndex(), 0);
    EXPECT_EQ(CurrentScene().Name, "Home");
    // The loader refers to the local counter, so it is removed before that goes out of scope;
    // TearDown would come too late.
    runtime.SetSceneLoader(nullptr);
}

} // namespace
} // namespace engine
