/*
 * Edits and measures whole signals in place. The scaling steps measure the peak or RMS first and
 * leave the signal alone when that is zero, which also covers an empty one.
 */
#include "tools/soundgen/SignalOps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

void MakeLoop(Signal& signal, std::size_t loopFrames, Fade curve) {
    if (loopFrames == 0 || signal.size() <= loopFrames) return;
    // The fade takes the samples past the loop, but no more than the loop holds: 1200 samples with
    // a loop of 1000 fade over 200.
    const std::size_t fade = std::min(signal.size() - loopFrames, loopFrames);
    for (std::size_t i = 0; i < fade; ++i) {
        // At i = 0 the start is the sample after the loop's end; by i = fade it is the original.
        const double w = static_cast<double>(i) / static_cast<double>(fade);
        // Linear weights sum to 1; the squares of the sine and cosine ones do, so halfway both are
        // about 0.707 instead of 0.5.
        const double in = curve == Fade::Linear ? w : std::sin(w * std::numbers::pi / 2);
        const double out = curve == Fade::Linear ? 1.0 - w : std::cos(w * std::numbers::pi / 2);
        signal[i] = in * signal[i] + out * signal[loopFrames + i];
    }
    signal.resize(loopFrames);
}

void FadeEdges(Signal& signal, std::size_t inFrames, std::size_t outFrames) {
    const std::size_t n = signal.size();
    inFrames = std::min(inFrames, n);
    outFrames = std::min(outFrames, n);
    for (std::size_t i = 0; i < inFrames; ++i) signal[i] *= static_cast<double>(i) / static_cast<double>(inFrames);
    for (std::size_t i = 0; i < outFrames; ++i) {
        // Counts back from the end: with outFrames 4 the last four samples are scaled by 0.75,
        // 0.5, 0.25 and 0.
        signal[n - 1 - i] *= static_cast<double>(i) / static_cast<double>(outFrames);
    }
}

double Peak(const Signal& signal) {
    double peak = 0;
    for (double x : signal) peak = std::max(peak, std::abs(x));
    return peak;
}

double Rms(const Signal& signal) {
    if (signal.empty()) return 0;
    double sum = 0;
    for (double x : signal) sum += x * x;
    return std::sqrt(sum / static_cast<double>(signal.size()));
}

void Normalize(Signal& signal, double peak) {
    const double current = Peak(signal);
    if (current <= 0) return;
    for (double& x : signal) x *= peak / current;
}

void ToUnitRms(Signal& signal) {
    const double rms = Rms(signal);
    if (rms <= 0) return;
    for (double& x : signal) x /= rms;
}

double WrapStep(const Signal& signal) { return signal.size() < 2 ? 0 : std::abs(signal.front() - signal.back()); }

double LargestStep(const Signal& signal) {
    double largest = 0;
    for (std::size_t i = 1; i < signal.size(); ++i) largest = std::max(largest, std::abs(signal[i] - signal[i - 1]));
    return largest;
}

double MeanStep(const Signal& signal) {
    if (signal.size() < 2) return 0;
    double sum = 0;
    for (std::size_t i = 1; i < signal.size(); ++i) sum += std::abs(signal[i] - signal[i - 1]);
    // n samples have n - 1 steps between them; the wrap from last to first is not counted.
    return sum / static_cast<double>(signal.size() - 1);
}

} // namespace soundgen
