#pragma once
// Whole-signal steps shared by the recipes. Signals are mono, in -1..1.
#include <cstddef>
#include <vector>

namespace soundgen {

using Signal = std::vector<double>;

// Makes the first `loopFrames` samples loop seamlessly: the samples past them (at least one)
// are cross-faded into the start, so the last kept sample leads into the first as it led
// into its successor in the original. The signal ends up `loopFrames` long. Equal-power
// fades keep the level of noise (uncorrelated ends); linear ones suit correlated ends.
enum class Fade { Linear, EqualPower };
void MakeLoop(Signal& signal, std::size_t loopFrames, Fade fade = Fade::EqualPower);
// Linear fade-in over the first `inFrames` and fade-out over the last `outFrames`, so
// one-shots start and end at silence.
void FadeEdges(Signal& signal, std::size_t inFrames, std::size_t outFrames);
double Peak(const Signal& signal);
double Rms(const Signal& signal);
// Scales so the largest magnitude is `peak` (a silent signal stays silent).
void Normalize(Signal& signal, double peak);
// Scales to unit RMS, so components are mixed by meaningful weights.
void ToUnitRms(Signal& signal);
// The step from the last sample back to the first, and the largest and mean step inside.
double WrapStep(const Signal& signal);
double LargestStep(const Signal& signal);
double MeanStep(const Signal& signal);

} // namespace soundgen
