/*
 * Measures a filter's gain by running a sine through it and comparing the level going out with the
 * level going in, then holds low-pass, high-pass and band-pass designs to expected gains at chosen
 * frequencies.
 */
#include "tools/soundgen/Biquad.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

// Steady-state gain of the filter for a sine of `hz` at 48 kHz.
double Gain(soundgen::Biquad filter, double hz) {
    // The filter comes in by value, so each measurement works on its own copy and leaves no state
    // behind for the next.
    constexpr int rate = 48000;
    double in = 0, out = 0;
    for (int i = 0; i < rate; ++i) {
        const double x = std::sin(2 * std::numbers::pi * hz * i / rate);
        const double y = filter.Process(x);
        // The first half second is left out so that the filter's start-up transient has died away.
        if (i >= rate / 2) {
            in += x * x;
            out += y * y;
        }
    }
    return std::sqrt(out / in);
}

TEST(BiquadTest, ShapesPassAndStopWhereDesigned) {
    soundgen::Biquad low, high, band;
    low.SetLowPass(1000, 0.707, 48000);
    high.SetHighPass(1000, 0.707, 48000);
    band.SetBandPass(1000, 2, 48000);
    struct Case {
        const char* Name;
        soundgen::Biquad Filter;
        double Hz;
        double Gain;
        double Tolerance;
    };
    // Expected gains follow from the second-order designs. Ten times past a 1000 Hz cutoff leaves
    // about 1/100; the band-pass with Q 2 at 4000 Hz gives 1 / sqrt(1 + (2 * (4 - 0.25))^2), about
    // 0.13.
    const Case cases[] = {
        {"low-pass passes low", low, 100, 1.0, 0.01},
        {"low-pass at cutoff", low, 1000, std::sqrt(0.5), 0.01},
        {"low-pass stops high", low, 10000, 0.01, 0.01},
        {"high-pass stops low", high, 100, 0.01, 0.01},
        {"high-pass passes high", high, 10000, 1.0, 0.02},
        {"band-pass at centre", band, 1000, 1.0, 0.01},
        {"band-pass away from centre", band, 4000, 0.13, 0.03},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Name);
        EXPECT_NEAR(Gain(item.Filter, item.Hz), item.Gain, item.Tolerance);
    }
}

} // namespace
