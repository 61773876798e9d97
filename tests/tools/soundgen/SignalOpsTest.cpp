#include "tools/soundgen/SignalOps.h"

#include <gtest/gtest.h>

namespace {

using soundgen::Fade;
using soundgen::Signal;

Signal Ramp(std::size_t n) {
    Signal ramp(n);
    for (std::size_t i = 0; i < n; ++i) ramp[i] = static_cast<double>(i) / static_cast<double>(n);
    return ramp;
}

TEST(SignalOpsTest, LoopsJoinTheirEndToTheirStart) {
    for (Fade fade : {Fade::Linear, Fade::EqualPower}) {
        // A rising ramp jumps all the way back at its wrap; looped, the seam is one ordinary step.
        Signal ramp = Ramp(1200);
        const double step = ramp[1] - ramp[0];
        EXPECT_NEAR(soundgen::WrapStep(Signal(ramp.begin(), ramp.begin() + 1000)), 999 * step, 1e-12);
        soundgen::MakeLoop(ramp, 1000, fade);
        ASSERT_EQ(ramp.size(), 1000u);
        EXPECT_NEAR(ramp.front(), 1000 * step, 1e-12); // the sample that followed the end
        EXPECT_NEAR(soundgen::WrapStep(ramp), step, 1e-12);
        EXPECT_NEAR(ramp.back(), 999 * step, 1e-12); // the tail is untouched
    }
    // A periodic signal is unchanged by a linear loop.
    Signal periodic(300);
    for (std::size_t i = 0; i < periodic.size(); ++i) periodic[i] = static_cast<double>(i % 100);
    Signal looped = periodic;
    soundgen::MakeLoop(looped, 200, Fade::Linear);
    ASSERT_EQ(looped.size(), 200u);
    for (std::size_t i = 0; i < looped.size(); ++i) EXPECT_NEAR(looped[i], periodic[i], 1e-12) << i;
}

TEST(SignalOpsTest, FadesLevelsAndSteps) {
    Signal ones(10, 1.0);
    soundgen::FadeEdges(ones, 4, 2);
    EXPECT_EQ(ones, (Signal{0, 0.25, 0.5, 0.75, 1, 1, 1, 1, 0.5, 0}));
    Signal wave = {0.1, -0.4, 0.2};
    soundgen::Normalize(wave, 0.8);
    EXPECT_NEAR(soundgen::Peak(wave), 0.8, 1e-12);
    EXPECT_NEAR(wave[0], 0.2, 1e-12);
    soundgen::ToUnitRms(wave);
    EXPECT_NEAR(soundgen::Rms(wave), 1.0, 1e-12);
    Signal silent(5, 0.0);
    soundgen::Normalize(silent, 0.8);
    EXPECT_EQ(silent, Signal(5, 0.0));
    const Signal steps = {0, 1, 3, 2};
    EXPECT_EQ(soundgen::LargestStep(steps), 2);
    EXPECT_NEAR(soundgen::MeanStep(steps), 4.0 / 3, 1e-12);
    EXPECT_EQ(soundgen::WrapStep(steps), 2);
}

} // namespace
