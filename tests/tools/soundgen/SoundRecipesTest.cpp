#include "tools/soundgen/SoundRecipes.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/fixtures/Spectrum.h"
#include "tools/soundgen/SoundSheet.h"

namespace {

using soundgen::Signal;
using soundgen::SoundRecipes;
using soundgen::SoundSpec;

constexpr int Rate = 22050;

SoundSpec Spec(const char* name, const char* kind, std::map<std::string, std::vector<double>, std::less<>> values = {}) {
    SoundSpec spec;
    spec.Name = name;
    spec.Kind = kind;
    spec.Values = std::move(values);
    return spec;
}

Signal Render(const SoundSpec& spec) {
    std::string error;
    Signal samples = SoundRecipes::Render(spec, Rate, error);
    EXPECT_EQ(error, "") << spec.Name;
    return samples;
}

// Power of one frequency in the signal (Goertzel), relative to the signal's length.
double PowerAt(const Signal& signal, double hz) {
    const double w = 2 * std::numbers::pi * hz / Rate;
    double s1 = 0, s2 = 0;
    for (double x : signal) {
        const double s = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return (s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / static_cast<double>(signal.size() * signal.size());
}

// RMS of `width` samples centred on the seam of the loop played twice.
double SeamRms(const Signal& loop, std::size_t width) {
    double sum = 0;
    for (std::size_t k = 0; k < width; ++k) {
        const double x = loop[(loop.size() - width / 2 + k) % loop.size()];
        sum += x * x;
    }
    return std::sqrt(sum / static_cast<double>(width));
}

void ExpectSeamless(const Signal& loop) {
    EXPECT_LE(soundgen::WrapStep(loop), soundgen::LargestStep(loop));
    EXPECT_LE(soundgen::WrapStep(loop), 6 * soundgen::MeanStep(loop));
    // Neither a gap nor a bump in level around the seam.
    const double seam = SeamRms(loop, Rate / 20);
    EXPECT_GT(seam, 0.6 * soundgen::Rms(loop));
    EXPECT_LT(seam, 1.6 * soundgen::Rms(loop));
}

TEST(SoundRecipesTest, EveryKindRendersRepeatablyAtItsLengthAndPeak) {
    for (const std::string& kind : SoundRecipes::Kinds()) {
        SCOPED_TRACE(kind);
        std::map<std::string, std::vector<double>, std::less<>> values = {{"seconds", {1.5}}, {"peak", {0.7}}, {"seed", {3}}};
        if (kind == "texture") values["band"] = {1}; // a texture names its parts
        const SoundSpec spec = Spec("probe", kind.c_str(), values);
        const Signal first = Render(spec);
        ASSERT_EQ(first.size(), static_cast<std::size_t>(1.5 * Rate));
        EXPECT_EQ(Render(spec), first);
        EXPECT_NEAR(soundgen::Peak(first), 0.7, 1e-12);
        EXPECT_TRUE(spec.UnreadKeys().empty());
        values["seed"] = {4};
        const Signal reseeded = Render(Spec("probe", kind.c_str(), values));
        EXPECT_NE(reseeded, first);
        if (SoundRecipes::Loops(kind)) {
            ExpectSeamless(first);
        } else {
            EXPECT_EQ(first.front(), 0.0);
            EXPECT_NEAR(first.back(), 0.0, 1e-3);
        }
    }
}

// A layer like the game's idle one, with `changes` on top.
SoundSpec IdleLayer(std::map<std::string, std::vector<double>, std::less<>> changes = {}) {
    std::map<std::string, std::vector<double>, std::less<>> values = {
        {"seconds", {2}}, {"firing", {34}}, {"pulse", {0.0005}}, {"exhaust", {520}}, {"exhaustq", {3}},
        {"intake", {1100}}, {"highpass", {180}}};
    for (auto& [key, value] : changes) values[key] = value;
    return Spec("idle", "engine", values);
}

// A sum of equal-level sines on the multiples of `fundamental` up to 5 kHz: what an engine
// layer must not sound like.
Signal HarmonicSeries(double fundamental, double seconds) {
    Signal out(static_cast<std::size_t>(seconds * Rate), 0.0);
    for (int k = 1; k * fundamental < 5000; ++k) {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] += std::sin(2 * std::numbers::pi * k * fundamental * i / Rate);
    }
    return out;
}

TEST(SoundRecipesTest, EngineLayersKeepTheirEnergyAboveTwoHundredHertzEvenAtIdle) {
    const Signal idle = Render(IdleLayer());
    ExpectSeamless(idle);
    const testing_support::Spectrum spectrum(idle, Rate);
    // The game plays the idle layer as slow as 0.7 of its speed: 200 Hz heard is 286 Hz here.
    std::printf("[ figure ] idle layer: %.1f %% of its energy above 200 Hz, %.1f %% above 286 Hz\n",
                100 * spectrum.ShareAbove(200), 100 * spectrum.ShareAbove(286));
    EXPECT_GT(spectrum.ShareAbove(286), 0.6);
    // The firing frequency (34 Hz: 1000 rpm) is still what the ear follows: its multiples
    // stand out in the band a small speaker plays.
    double on = 0, off = 0;
    for (int k = 8; k <= 30; ++k) {
        on += PowerAt(idle, 34.0 * k);
        off += PowerAt(idle, 34.0 * (k + 0.125));
    }
    EXPECT_GT(on, 4 * off);
}

TEST(SoundRecipesTest, EngineStartAndStopFireLikeTheLayersAboveTwoHundredHertz) {
    for (const char* kind : {"start", "stop"}) {
        SCOPED_TRACE(kind);
        const testing_support::Spectrum spectrum(Render(Spec(kind, kind, {{"idle", {34}}})), Rate);
        std::printf("[ figure ] engine %s: %.1f %% of its energy above 200 Hz\n", kind, 100 * spectrum.ShareAbove(200));
        EXPECT_GT(spectrum.ShareAbove(200), 0.5);
    }
}

TEST(SoundRecipesTest, EngineLayersAreRoughNotAPureHarmonicSeries) {
    const Signal layer = Render(IdleLayer({{"firing", {110}}}));
    const testing_support::Spectrum engine(layer, Rate);
    const testing_support::Spectrum organ(HarmonicSeries(110, 2), Rate);
    const double engineFlatness = engine.Flatness(200, 5000), organFlatness = organ.Flatness(200, 5000);
    const double engineHarmonic = engine.HarmonicShare(110, 200, 5000, 8), organHarmonic = organ.HarmonicShare(110, 200, 5000, 8);
    std::printf("[ figure ] 110 Hz layer: flatness %.4f (harmonic series %.4f), share on the firing harmonics %.2f (%.2f)\n",
                engineFlatness, organFlatness, engineHarmonic, organHarmonic);
    EXPECT_GT(engineFlatness, 20 * organFlatness);
    EXPECT_LT(engineHarmonic, 0.9);
    EXPECT_GT(organHarmonic, 0.99);
}

TEST(SoundRecipesTest, UnevenCylindersAndJitterAddTheEngineCycleOrdersBetweenTheFiringHarmonics) {
    // Four equal cylinders firing like clockwork: only the firing frequency's multiples.
    // Uneven ones (or jitter) add the engine cycle's orders, a quarter of it apart.
    const auto between = [](const Signal& s) {
        double on = 0, quarter = 0;
        for (int k = 4; k <= 20; ++k) {
            on += PowerAt(s, 34.0 * k);
            quarter += PowerAt(s, 34.0 * (k + 0.25)) + PowerAt(s, 34.0 * (k + 0.5));
        }
        return quarter / on;
    };
    const Signal even = Render(IdleLayer({{"cylinderlevels", {1, 1, 1, 1}}, {"jitter", {0}}, {"rough", {0}}}));
    const Signal uneven = Render(IdleLayer({{"jitter", {0}}, {"rough", {0}}}));
    const Signal jittered = Render(IdleLayer({{"cylinderlevels", {1, 1, 1, 1}}}));
    EXPECT_LT(between(even), 0.01);
    EXPECT_GT(between(uneven), 10 * between(even));
    EXPECT_GT(between(jittered), 10 * between(even));
}

TEST(SoundRecipesTest, OnLoadLayersAreBrighterAndRougherThanOffLoadOnes) {
    for (double firing : {34.0, 110.0, 210.0}) {
        SCOPED_TRACE(firing);
        const testing_support::Spectrum on(Render(IdleLayer({{"firing", {firing}}, {"load", {1}}})), Rate);
        const testing_support::Spectrum off(Render(IdleLayer({{"firing", {firing}}, {"load", {0}}})), Rate);
        EXPECT_GT(on.ShareAbove(1500), 1.2 * off.ShareAbove(1500));
        EXPECT_GT(on.Flatness(200, 5000), off.Flatness(200, 5000));
    }
}

TEST(SoundRecipesTest, ACrashThumpsCrunchesAndRattlesAway) {
    const Signal crash = Render(Spec("crash", "crash", {{"seconds", {1.2}}}));
    const auto part = [&](double from, double to) {
        return Signal(crash.begin() + static_cast<std::ptrdiff_t>(from * Rate), crash.begin() + static_cast<std::ptrdiff_t>(to * Rate));
    };
    const Signal hit = part(0, 0.2);
    // A thump below 150 Hz and a crunch well above it, together.
    const double thump = PowerAt(hit, 65) + PowerAt(hit, 80) + PowerAt(hit, 100);
    EXPECT_GT(thump, 0);
    const testing_support::Spectrum early(hit, Rate, 1024);
    EXPECT_GT(early.Energy(150, 6000), early.Energy(20, 150));
    EXPECT_GT(early.Energy(20, 150), 0.05 * early.Energy(150, 6000));
    // Buckling panels ring with bending modes, not with a harmonic series of any one pitch:
    // the spectrum is dense.
    EXPECT_GT(early.Flatness(200, 5000), 0.05);
    // It dies away: the last part is far quieter than the hit.
    EXPECT_LT(soundgen::Rms(part(0.9, 1.1)), 0.1 * soundgen::Rms(hit));
}

TEST(SoundRecipesTest, SquealsAndSweepsSitWhereTheyAreTold) {
    const Signal whine = Render(Spec("whine", "texture", {{"squeal", {1}}, {"tone", {3800}}, {"vibratodepth", {0}}}));
    EXPECT_GT(PowerAt(whine, 3800), 100 * PowerAt(whine, 3000));
    ExpectSeamless(whine);
    // A falling sweep holds more of its high frequency early and of its low one late.
    const Signal sweep = Render(Spec("drop", "sweep", {{"from", {3000}}, {"to", {600}}, {"decay", {2}}}));
    const Signal early(sweep.begin(), sweep.begin() + static_cast<std::ptrdiff_t>(sweep.size() / 3));
    const Signal late(sweep.end() - static_cast<std::ptrdiff_t>(sweep.size() / 3), sweep.end());
    EXPECT_GT(PowerAt(early, 2800) / PowerAt(early, 700), PowerAt(late, 2800) / PowerAt(late, 700));
}

TEST(SoundRecipesTest, UnknownKindsAndBadParametersAreRefused) {
    struct Case {
        SoundSpec Spec;
        const char* Error;
    };
    const Case cases[] = {
        {Spec("a", "organ"), "unknown kind 'organ' (known: engine, start, stop, texture, impact, glass, sweep, crash)"},
        {Spec("a", "engine", {{"seconds", {0}}}), "'seconds' must be within 0.01..30"},
        {Spec("a", "engine", {{"firing", {1}}}), "'firing' must be within 5..2000"},
        {Spec("a", "engine", {{"cylinderlevels", {1, -1}}}), "'cylinderlevels' must lie within 0..4"},
        {Spec("a", "crash", {{"events", {0}}}), "'events' must be within 1..200"},
        {Spec("a", "texture", {{"hiss", {1}}, {"peak", {1.5}}}), "'peak' must be within 0.01..0.99"},
        {Spec("a", "texture"), "a texture needs at least one part (rumble, band, hiss, grit or squeal)"},
        {Spec("a", "impact", {{"modes", {90, 20000}}}), "'modes' must lie between 0 Hz and 0.45 of the sample rate"},
        {Spec("a", "start", {{"seconds", {1}}, {"crank", {0.9}}}), "'crank' must be within 0.1..0.8"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Error);
        std::string error;
        EXPECT_TRUE(SoundRecipes::Render(item.Spec, Rate, error).empty());
        EXPECT_EQ(error, item.Error);
    }
}

TEST(SoundRecipesTest, TheGamesDescriptionsRenderCleanly) {
    std::ifstream file(std::string(WHEELHOUSE_SOURCE_DIR) + "/tools/soundgen/sounds.txt");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::string> errors;
    const soundgen::SoundSheet sheet = soundgen::SoundSheet::Parse(text.str(), "sounds.txt", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    double seconds = 0;
    for (const SoundSpec& spec : sheet.Sounds) {
        SCOPED_TRACE(spec.Name);
        std::string error;
        const Signal samples = SoundRecipes::Render(spec, sheet.SampleRate, error);
        EXPECT_EQ(error, "");
        EXPECT_TRUE(spec.UnreadKeys().empty()) << spec.UnreadKeys().front();
        seconds += static_cast<double>(samples.size()) / sheet.SampleRate;
        if (SoundRecipes::Loops(spec.Kind)) ExpectSeamless(samples);
    }
    // 16-bit mono at the sheet's rate stays within a few megabytes.
    EXPECT_LT(seconds * sheet.SampleRate * 2, 4e6);
}

} // namespace
