#include "tools/soundgen/SoundRecipes.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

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

TEST(SoundRecipesTest, EngineLayersAreHarmonicSeriesOfTheFiringFrequency) {
    // 50.3 Hz has no whole number of cycles in 2 s; the layer uses the nearest that has (50.5).
    const Signal layer = Render(Spec("layer", "engine", {{"seconds", {2}}, {"firing", {50.3}}, {"noise", {0.1}}}));
    ExpectSeamless(layer);
    for (int harmonic = 1; harmonic <= 3; ++harmonic) {
        SCOPED_TRACE(harmonic);
        const double on = PowerAt(layer, 50.5 * harmonic);
        const double between = PowerAt(layer, 50.5 * (harmonic + 0.5));
        EXPECT_GT(on, 50 * between);
    }
    EXPECT_GT(PowerAt(layer, 50.5), PowerAt(layer, 101)); // the fundamental leads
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
        {Spec("a", "organ"), "unknown kind 'organ' (known: engine, start, stop, texture, impact, glass, sweep)"},
        {Spec("a", "engine", {{"seconds", {0}}}), "'seconds' must be within 0.01..30"},
        {Spec("a", "engine", {{"firing", {1}}}), "'firing' must be within 5..2000"},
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
