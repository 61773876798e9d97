#pragma once
// Seedable pseudo-random numbers that are identical on every run, compiler and platform:
// the generator (xoshiro128**, seeded through splitmix64) and every mapping to ranges are
// implemented here instead of relying on the standard library's distributions.
//
//   Random(seed) / Seed(seed)     start (or restart) the sequence for seed.
//   NextUInt32()                  next raw 32-bit output.
//   Value()                       uniform float in [0, 1]; both 0 and 1 can occur.
//   Range(float min, float max)   uniform float between min and max, both included.
//   Range(int min, int max)       uniform int in [min, max); min when max <= min.
//   Coin()                        true or false with equal odds.
//   Symmetric(a)                  uniform float in [-a, a].
//   FromBits(k)                   k / 2^24 for k in [0, 2^24]: the mapping behind Value().
//   Global()                      process-wide generator; fixed default seed until reseeded
//                                 (the executable's --seed). Main thread only.
#include <cstdint>

namespace engine {

class Random {
public:
    static constexpr uint64_t DefaultSeed = 0x5EED5EED5EEDull;
    // Value() draws an integer in [0, ValueSteps] inclusive, so both ends are reachable.
    static constexpr uint32_t ValueSteps = 1u << 24;

    explicit Random(uint64_t seed);

    void Seed(uint64_t seed);
    uint32_t NextUInt32();
    float Value();
    float Range(float min, float max);
    int Range(int min, int max);
    bool Coin();
    float Symmetric(float amplitude);

    static float FromBits(uint32_t k);
    static Random& Global();

private:
    // Unbiased integer in [0, bound) for bound >= 1.
    uint32_t Below(uint32_t bound);

    uint32_t _State[4];
};

} // namespace engine
