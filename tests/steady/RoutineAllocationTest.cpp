// Routines started again and again (a fade on every gear change) allocate nothing once the
// first have run: their frames and states come from recycled memory, and their owner tracks
// them without a list of its own.
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "tests/fixtures/allocations/HeapAllocations.h"

namespace {

class Fader : public engine::Component {
public:
    int Finished = 0;
    engine::RoutineHandle Fade;

    engine::Routine FadeOver(int frames) {
        for (int i = 0; i < frames; ++i) co_await engine::WaitFrame{};
        ++Finished;
    }
    void Restart(int frames) {
        StopRoutine(Fade);
        Fade = StartRoutine(FadeOver(frames));
    }
};

TEST(RoutineAllocation, StartingStoppingAndEndingRoutinesAllocatesNothing) {
    engine::Runtime& runtime = engine::Runtime::Get();
    runtime.Reset();
    engine::Scene& scene = runtime.ActiveScene();
    Fader& first = scene.CreateObject("First").AddComponent<Fader>();
    Fader& second = scene.CreateObject("Second").AddComponent<Fader>();
    const auto round = [&] {
        first.Restart(3);  // runs to its end
        second.Restart(5); // stopped before its end by the next round's restart
        runtime.RunFrames(4, 0.02f);
    };
    // Two rounds to warm up: the first frames and states of each size, and the scheduler's
    // lists at their longest, are made here.
    round();
    round();

    const long before = testing_support::HeapAllocations();
    for (int i = 0; i < 20; ++i) round();
    const long allocations = testing_support::HeapAllocations() - before;

    EXPECT_EQ(first.Finished, 22);
    EXPECT_EQ(second.Finished, 0);
    EXPECT_EQ(allocations, 0);
    runtime.Reset();
}

} // namespace
