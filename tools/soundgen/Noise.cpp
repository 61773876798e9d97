/*
 * Steps a 64-bit linear congruential state and scrambles the old state into each 32-bit output.
 */
#include "tools/soundgen/Noise.h"

namespace soundgen {

// The low bit is forced on, because the full 2^64 period needs an odd increment.
Noise::Noise(std::uint64_t seed) : _Increment((seed << 1u) | 1u) {
    NextBits();
    _State += 0x853c49e6748fea9bULL ^ seed;
    NextBits();
}

std::uint32_t Noise::NextBits() {
    const std::uint64_t old = _State;
    _State = old * 6364136223846793005ULL + _Increment;
    const auto shifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
}

double Noise::Uniform() { return NextBits() * (1.0 / 4294967296.0); }

} // namespace soundgen
