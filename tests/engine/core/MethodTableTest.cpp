/*
 * Checks that component methods can be registered under a name, found and called by it, and
 * scheduled to run after a delay in scaled game time. The fixture registers the methods of Fuse
 * and Horn, the tests schedule them with Invoke, and Frames advances the clock in fixed steps of
 * 0.02 s, so 50 frames make one second at scale 1. Fuse counts its calls and records what it saw
 * while running, for the tests to read afterwards. The scene's count of pending calls shows
 * whether cancelling, destroying or unloading dropped them.
 */
#include "engine/core/MethodTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace engine {
namespace {

class Fuse : public Component {
public:
    void KillMe() {
        ++Calls;
        CalledInFrame = Time::FrameCount();
        // A call stops being pending before its method runs, so this must come out false.
        StillInvokingInCall = IsInvoking("KillMe");
    }
    void Blink(int times) { Blinks += times; }
    void Defuse() {
        ++Defusals;
        // Has to be read before CancelInvoke, which would clear the pending KillMe and hide that
        // it was still due.
        SawKillMePending = IsInvoking("KillMe");
        CancelInvoke();
    }
    void Jerk() {
        ++Jerks;
        Invoke("Jerk", 2);
    }

    int Calls = 0;
    int Blinks = 0;
    int Defusals = 0;
    int Jerks = 0;
    // This and the next field start at values a correct run replaces: -1 matches no frame number,
    // and true fails the check unless KillMe really ran.
    std::int64_t CalledInFrame = -1;
    bool StillInvokingInCall = true;
    bool SawKillMePending = false;
};

// Finds the methods its base registered.
class TimedFuse : public Fuse {};

// Related to Fuse only through Component, so looking up Honk on a Fuse shows that names are kept
// apart by type.
class Horn : public Component {
public:
    void Honk() {}
};

// Registered one at a time, to grow the table while calls are pending.
template <int N>
struct Filler : Component {
    void Noop() {}
};

class MethodTableTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        MethodTable::Register<Fuse>("KillMe", &Fuse::KillMe);
        MethodTable::Register<Fuse>("Blink", &Fuse::Blink);
        MethodTable::Register<Fuse>("Defuse", &Fuse::Defuse);
        MethodTable::Register<Fuse>("Jerk", &Fuse::Jerk);
        MethodTable::Register<Horn>("Honk", &Horn::Honk);
    }
    // The default name matters: the unknown-name test expects 'Bomb' in the logged message. The
    // scene owns the component, so the reference is good only until the fuse or its object is
    // destroyed.
    Fuse& NewFuse(std::string name = "Bomb") {
        return CurrentScene().CreateObject(std::move(name)).AddComponent<Fuse>();
    }
};

TEST_F(MethodTableTest, FindsMethodsByNameForTheTypeAndItsDerivedTypes) {
    Fuse& fuse = NewFuse();
    TimedFuse& timed = CurrentScene().CreateObject("Timed").AddComponent<TimedFuse>();
    Horn& horn = CurrentScene().CreateObject("Horn").AddComponent<Horn>();
    EXPECT_NE(MethodTable::Find(fuse, "KillMe"), nullptr);
    EXPECT_NE(MethodTable::Find(timed, "KillMe"), nullptr);
    EXPECT_EQ(MethodTable::Find(horn, "KillMe"), nullptr);
    EXPECT_EQ(MethodTable::Find(fuse, "Honk"), nullptr);
    EXPECT_EQ(MethodTable::Find(fuse, "killme"), nullptr);

    // Call reports through its result whether the name was found for the object's type; Horn has
    // no Blink, so the same call on it returns false.
    EXPECT_TRUE(MethodTable::Call(timed, "Blink", 3));
    EXPECT_TRUE(MethodTable::Call(timed, "KillMe"));
    EXPECT_FALSE(MethodTable::Call(horn, "Blink", 3));
    EXPECT_EQ(timed.Blinks, 3);
    EXPECT_EQ(timed.Calls, 1);

    // A second registration adds nothing and keeps the first.
    MethodTable::Register<Fuse>("KillMe", &Fuse::KillMe);
    EXPECT_EQ(MethodTable::Find(fuse, "KillMe"), MethodTable::Find(timed, "KillMe"));
}

TEST_F(MethodTableTest, InvokeRunsOnceAfterTheDelayInScaledTime) {
    struct Case {
        float TimeScale;
        float Delay;
        int Frames; // of one fixed step each
    };
    // Frames is Delay / (0.02 * TimeScale): 3 / 0.04 gives 75 and 1 / 0.01 gives 100. A delay of
    // zero still waits for the next frame instead of running inside Invoke.
    const std::vector<Case> cases = {{1.f, 3.f, 150}, {2.f, 3.f, 75}, {0.5f, 1.f, 100}, {1.f, 0.f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Delay << " s at scale " << c.TimeScale);
        // Restarts the frame count, so CalledInFrame can be compared with c.Frames directly. The
        // registered methods outlast the reset, as KillMe is scheduled again without a new
        // Register.
        Runtime::Get().Reset();
        Time::SetTimeScale(c.TimeScale);
        Fuse& fuse = NewFuse();
        fuse.Invoke("KillMe", c.Delay);
        EXPECT_TRUE(fuse.IsInvoking("KillMe"));
        // Stops one frame short, so that a call coming a single frame early is caught as well as
        // one coming late.
        Frames(c.Frames - 1);
        EXPECT_EQ(fuse.Calls, 0);
        EXPECT_TRUE(fuse.IsInvoking("KillMe"));
        Frames(1);
        EXPECT_EQ(fuse.Calls, 1);
        EXPECT_EQ(fuse.CalledInFrame, c.Frames);
        EXPECT_FALSE(fuse.StillInvokingInCall);
        EXPECT_FALSE(fuse.IsInvoking("KillMe"));
        // Longer than the longest delay in the table, so a call that wrongly repeated would show
        // up here.
        Frames(200);
        EXPECT_EQ(fuse.Calls, 1);
    }
}

TEST_F(MethodTableTest, InvokeIsFrozenWhileTimeScaleIsZero) {
    Fuse& fuse = NewFuse();
    Frames(10);
    Time::SetTimeScale(0);
    // Scheduled while time stands still: the 1000 frozen frames use up none of the 3 s, and the
    // full 150 frames are still needed once the scale is 1 again.
    fuse.Invoke("KillMe", 3);
    Frames(1000);
    EXPECT_EQ(fuse.Calls, 0);
    Time::SetTimeScale(1);
    Frames(149);
    EXPECT_EQ(fuse.Calls, 0);
    Frames(1);
    EXPECT_EQ(fuse.Calls, 1);
}

TEST_F(MethodTableTest, CancelInvokeByNameOrAll) {
    Fuse& fuse = NewFuse();
    Fuse& other = NewFuse("Other");
    fuse.Invoke("KillMe", 1);
    fuse.Invoke("Jerk", 1);
    other.Invoke("KillMe", 1);
    fuse.CancelInvoke("KillMe");
    EXPECT_FALSE(fuse.IsInvoking("KillMe"));
    EXPECT_TRUE(fuse.IsInvoking("Jerk"));
    EXPECT_TRUE(other.IsInvoking("KillMe"));
    fuse.CancelInvoke();
    EXPECT_FALSE(fuse.IsInvoking("Jerk"));
    // The one call left is that of the other fuse; cancelling without a name reaches only the
    // component it is called on.
    EXPECT_EQ(CurrentScene().PendingInvokeCount(), 1u);
    Frames(100);
    EXPECT_EQ(fuse.Calls, 0);
    EXPECT_EQ(fuse.Jerks, 0);
    EXPECT_EQ(other.Calls, 1);
}

TEST_F(MethodTableTest, CancellingInsideACallStopsCallsDueInTheSameFrame) {
    Fuse& fuse = NewFuse();
    // The order of these lines matters: calls due at the same moment run in the order they were
    // scheduled, so Defuse gets its turn before KillMe.
    fuse.Invoke("Defuse", 1);
    fuse.Invoke("KillMe", 1);
    fuse.Invoke("Blink", 1);
    Frames(50);
    EXPECT_EQ(fuse.Defusals, 1);
    EXPECT_TRUE(fuse.SawKillMePending); // due in the same frame, not yet run
    EXPECT_EQ(fuse.Calls, 0);
    EXPECT_FALSE(fuse.IsInvoking("KillMe"));
    Frames(50);
    EXPECT_EQ(fuse.Calls, 0);
}

TEST_F(MethodTableTest, ACallCanRescheduleItself) {
    Fuse& fuse = NewFuse();
    fuse.Invoke("Jerk", 2);
    Frames(500); // 10 s
    // Runs at 2, 4, 6, 8 and 10 s. The fifth run has already scheduled the sixth, which is why
    // Jerk is still pending below.
    EXPECT_EQ(fuse.Jerks, 5);
    EXPECT_TRUE(fuse.IsInvoking("Jerk"));
}

TEST_F(MethodTableTest, UnknownNameLogsAnErrorAndSchedulesNothing) {
    Fuse& fuse = NewFuse();
    // Honk is registered, but for Horn, and must fail for a Fuse just like a name nobody
    // registered.
    fuse.Invoke("Honk", 1);
    fuse.Invoke("Explode", 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Invoke: 'Bomb' has no method named 'Honk'"), 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Invoke: 'Bomb' has no method named 'Explode'"), 1);
    EXPECT_FALSE(fuse.IsInvoking("Explode"));
    EXPECT_EQ(CurrentScene().PendingInvokeCount(), 0u);
}

TEST_F(MethodTableTest, CallsEndWithTheirObjectOrComponent) {
    Scene& scene = CurrentScene();
    Fuse& onObject = NewFuse("A");
    Fuse& onComponent = NewFuse("B");
    SceneObject& parent = scene.CreateObject("C");
    Fuse& underParent = scene.CreateObject("D", &parent.GetTransform()).AddComponent<Fuse>();
    // One fuse for each way to go: its object destroyed, the component alone destroyed, and the
    // parent of its object destroyed.
    for (Fuse* fuse : {&onObject, &onComponent, &underParent}) fuse->Invoke("KillMe", 0.5f);
    scene.Destroy(onObject.GetObject());
    scene.Destroy(onComponent);
    scene.Destroy(parent);
    // Checked before any frame runs, since the calls must be dropped by Destroy itself and not
    // when the objects are later released.
    EXPECT_EQ(scene.PendingInvokeCount(), 0u);
    Frames(100);
    EXPECT_EQ(Logged.Errors(), 0);
    EXPECT_EQ(scene.ObjectCount(), 1u); // B, without its fuse
}

TEST_F(MethodTableTest, CallsGoOnWhileTheObjectIsInactiveOrTheComponentDisabled) {
    Fuse& hidden = NewFuse("Hidden");
    Fuse& disabled = NewFuse("Disabled");
    hidden.Invoke("KillMe", 0.5f);
    disabled.Invoke("KillMe", 0.5f);
    hidden.GetObject().SetActive(false);
    disabled.SetEnabled(false);
    Frames(25);
    EXPECT_EQ(hidden.Calls, 1);
    EXPECT_EQ(disabled.Calls, 1);
}

TEST_F(MethodTableTest, UnloadCancelsCallsExceptOnSurvivingObjects) {
    Scene& scene = CurrentScene();
    Fuse& local = NewFuse("Local");
    Fuse& kept = NewFuse("Kept");
    kept.GetObject().MarkSurvivesLoad();
    local.Invoke("KillMe", 1);
    kept.Invoke("KillMe", 1);
    Frames(10);
    scene.UnloadContent();
    EXPECT_EQ(scene.PendingInvokeCount(), 1u);
    ASSERT_TRUE(kept.IsAlive());
    EXPECT_TRUE(kept.IsInvoking("KillMe"));
    // 10 frames before the unload and 40 after make the 50 of one second, so unloading must not
    // restart the delay of a surviving call.
    Frames(40);
    EXPECT_EQ(kept.Calls, 1);
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

template <int... N>
void RegisterFillers(std::integer_sequence<int, N...>) {
    (MethodTable::Register<Filler<N>>("Noop", &Filler<N>::Noop), ...);
}

// Pending calls hold pointers to table entries, so growing the table must not move them. The 200
// fillers are distinct types, which forces new entries; a container that relocates its elements
// would leave the pending KillMe pointing at freed memory.
TEST_F(MethodTableTest, RegisteringMoreMethodsKeepsPendingCallsIntact) {
    Fuse& fuse = NewFuse();
    const MethodEntry* entry = MethodTable::Find(fuse, "KillMe");
    fuse.Invoke("KillMe", 0.1f);
    RegisterFillers(std::make_integer_sequence<int, 200>{});
    EXPECT_EQ(MethodTable::Find(fuse, "KillMe"), entry); // pending calls point at it
    Frames(5);
    EXPECT_EQ(fuse.Calls, 1);
    EXPECT_EQ(CurrentScene().PendingInvokeCount(), 0u);
}

} // namespace
} // namespace engine
