#pragma once
// Seeded noise (a PCG32 generator): the same seed gives the same numbers with every compiler
// and library, which std's distributions do not promise.
#include <cstdint>

namespace soundgen {

class Noise {
public:
    explicit Noise(std::uint64_t seed);

    std::uint32_t NextBits();
    // Uniform in [0, 1).
    double Uniform();
    // Uniform in [-1, 1): white noise.
    double Bipolar() { return 2.0 * Uniform() - 1.0; }
    // Uniform in [low, high).
    double Range(double low, double high) { return low + (high - low) * Uniform(); }

private:
    std::uint64_t _State = 0;
    std::uint64_t _Increment = 0;
};

} // namespace soundgen
