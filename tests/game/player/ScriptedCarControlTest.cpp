/*
 * Plays a timed list of driving inputs and samples it once within each entry, reading the values
 * through the control interface instead of the component's own type.
 */
#include "game/player/ScriptedCarControl.h"

#include <gtest/gtest.h>

#include "tests/fixtures/RuntimeFixture.h"

namespace {

class ScriptedCarControlTest : public testing_support::RuntimeFixture {};

TEST_F(ScriptedCarControlTest, EachEntryHoldsUntilTheNextAndReadsThroughTheInterface) {
    auto& script = CurrentScene().CreateObject("Driver").AddComponent<game::ScriptedCarControl>();
    script.Entries = {{0, 1, 0, 0}, {0.1f, 0, 0.5f, -1, 0, true}, {0.2f, 0, 0, 0.25f, 0, false, true}};
    const game::ICarControl& control = script;
    // The entry at time 0 asks for full acceleration, so a zero here shows that no entry applies
    // yet.
    EXPECT_FLOAT_EQ(control.Acceleration(), 0.f); // idle before it starts
    struct Sample {
        int Frames;
        float Acceleration, BrakeReverse, Horizontal;
        bool HandBrake, Boost;
    };
    // Frames of 0.02 s; the component starts in the first one.
    const Sample samples[] = {{1, 1, 0, 0, false, false}, {5, 0, 0.5f, -1, true, false}, {5, 0, 0, 0.25f, false, true}};
    // The frame counts add up: the samples come after 1, 6 and 11 frames, or 0.02, 0.12 and 0.22 s
    // of scene time, for entries at 0, 0.1 and 0.2 s.
    for (const Sample& sample : samples) {
        Frames(sample.Frames);
        SCOPED_TRACE(script.Elapsed());
        EXPECT_FLOAT_EQ(control.Acceleration(), sample.Acceleration);
        EXPECT_FLOAT_EQ(control.BrakeReverse(), sample.BrakeReverse);
        EXPECT_FLOAT_EQ(control.Horizontal(), sample.Horizontal);
        EXPECT_EQ(control.HandBrake(), sample.HandBrake);
        EXPECT_EQ(control.Boost(), sample.Boost);
    }
}

} // namespace
