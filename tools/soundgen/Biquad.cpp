/*
 * Turns a cutoff or centre and a q into five normalised coefficients, then runs samples through
 * them one at a time. The setters change only the coefficients, so the stored last two inputs and
 * outputs carry over into the new design.
 */
#include "tools/soundgen/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {
namespace {
struct Angles {
    double Cos, Alpha;
};
Angles Prepare(double frequency, double q, int sampleRate) {
    // At 48000 Hz the frequency is held within 1..21600 Hz, so w stays between 0 and pi and Alpha
    // stays positive.
    const double limited = std::clamp(frequency, 1.0, 0.45 * sampleRate);
    const double w = 2.0 * std::numbers::pi * limited / sampleRate;
    return {std::cos(w), std::sin(w) / (2.0 * std::max(q, 1e-3))};
}
} // namespace

void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
    _B0 = b0 / a0;
    _B1 = b1 / a0;
    _B2 = b2 / a0;
    _A1 = a1 / a0;
    _A2 = a2 / a0;
}

void Biquad::SetLowPass(double cutoff, double q, int sampleRate) {
    const Angles a = Prepare(cutoff, q, sampleRate);
    Set((1 - a.Cos) / 2, 1 - a.Cos, (1 - a.Cos) / 2, 1 + a.Alpha, -2 * a.Cos, 1 - a.Alpha);
}

void Biquad::SetHighPass(double cutoff, double q, int sampleRate) {
    const Angles a = Prepare(cutoff, q, sampleRate);
    Set((1 + a.Cos) / 2, -(1 + a.Cos), (1 + a.Cos) / 2, 1 + a.Alpha, -2 * a.Cos, 1 - a.Alpha);
}

void Biquad::SetBandPass(double centre, double q, int sampleRate) {
    const Angles a = Prepare(centre, q, sampleRate);
    Set(a.Alpha, 0, -a.Alpha, 1 + a.Alpha, -2 * a.Cos, 1 - a.Alpha);
}

double Biquad::Process(double x) {
    const double y = _B0 * x + _B1 * _X1 + _B2 * _X2 - _A1 * _Y1 - _A2 * _Y2;
    // The older value moves first; the other order would overwrite it with the newest.
    _X2 = _X1;
    _X1 = x;
    _Y2 = _Y1;
    _Y1 = y;
    return y;
}

} // namespace soundgen
