#include "engine/core/Random.h"

#include <algorithm>

namespace engine {
namespace {
uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint32_t RotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }
} // namespace

Random::Random(uint64_t seed) { Seed(seed); }

void Random::Seed(uint64_t seed) {
    // splitmix64 is a bijection of its counter, so two consecutive outputs are never both zero
    // and the xoshiro state can never be the all-zero state it cannot leave.
    uint64_t mixer = seed;
    const uint64_t first = SplitMix64(mixer);
    const uint64_t second = SplitMix64(mixer);
    _State[0] = static_cast<uint32_t>(first);
    _State[1] = static_cast<uint32_t>(first >> 32);
    _State[2] = static_cast<uint32_t>(second);
    _State[3] = static_cast<uint32_t>(second >> 32);
}

uint32_t Random::NextUInt32() {
    // xoshiro128**
    const uint32_t result = RotateLeft(_State[1] * 5u, 7) * 9u;
    const uint32_t shifted = _State[1] << 9;
    _State[2] ^= _State[0];
    _State[3] ^= _State[1];
    _State[1] ^= _State[2];
    _State[0] ^= _State[3];
    _State[2] ^= shifted;
    _State[3] = RotateLeft(_State[3], 11);
    return result;
}

uint32_t Random::Below(uint32_t bound) {
    // Multiply-and-shift with rejection of the few low products that would bias the result.
    uint64_t product = static_cast<uint64_t>(NextUInt32()) * bound;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < bound) {
        const uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = static_cast<uint64_t>(NextUInt32()) * bound;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint32_t>(product >> 32);
}

float Random::FromBits(uint32_t k) {
    // Every k up to 2^24 is exact in a float, so both 0 and 1 come out exactly.
    return static_cast<float>(std::min(k, ValueSteps)) / static_cast<float>(ValueSteps);
}

float Random::Value() { return FromBits(Below(ValueSteps + 1u)); }

float Random::Range(float min, float max) {
    const float t = Value();
    // Weighted sum rather than min + (max - min) * t: exact at both ends and cannot overflow.
    const float value = min * (1.0f - t) + max * t;
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

int Random::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    return static_cast<int>(static_cast<int64_t>(min) + Below(span));
}

bool Random::Coin() { return (NextUInt32() >> 31) != 0; }

float Random::Symmetric(float amplitude) { return Range(-amplitude, amplitude); }

Random& Random::Global() {
    static Random global(DefaultSeed);
    return global;
}

} // namespace engine
