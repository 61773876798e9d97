#pragma once
// Second-order IIR filter with the usual low-pass, high-pass and band-pass designs (bilinear
// transform of the analogue prototypes). Coefficients may be changed between samples, so a
// sweep is a Set call per sample.
namespace soundgen {

class Biquad {
public:
    // `cutoff` in Hz (kept below Nyquist), `q` > 0 (0.707: no resonance).
    void SetLowPass(double cutoff, double q, int sampleRate);
    void SetHighPass(double cutoff, double q, int sampleRate);
    // Unity gain at `centre`; bandwidth centre / q.
    void SetBandPass(double centre, double q, int sampleRate);

    double Process(double x);
    void Reset() { _X1 = _X2 = _Y1 = _Y2 = 0; }

private:
    void Set(double b0, double b1, double b2, double a0, double a1, double a2);

    double _B0 = 1, _B1 = 0, _B2 = 0, _A1 = 0, _A2 = 0;
    double _X1 = 0, _X2 = 0, _Y1 = 0, _Y2 = 0;
};

} // namespace soundgen
