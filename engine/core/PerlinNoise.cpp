#include "engine/core/PerlinNoise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {
// A fixed shuffle of 0..255, built at compile time from a constant seed so the noise field is
// the same in every build; duplicated to 512 entries to skip wrapping the second lookup.
constexpr std::array<uint8_t, 512> MakePermutation() {
    std::array<uint8_t, 256> shuffled{};
    for (int i = 0; i < 256; ++i) {
        shuffled[i] = static_cast<uint8_t>(i);
    }
    uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int i = 255; i > 0; --i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const int j = static_cast<int>((state >> 33) % static_cast<uint64_t>(i + 1));
        const uint8_t swap = shuffled[i];
        shuffled[i] = shuffled[j];
        shuffled[j] = swap;
    }
    std::array<uint8_t, 512> table{};
    for (int i = 0; i < 512; ++i) {
        table[i] = shuffled[i & 255];
    }
    return table;
}

constexpr std::array<uint8_t, 512> Permutation = MakePermutation();

// Lattice coordinate modulo 256. Within int range the cast is exact (lattice is a whole
// number) and & 255 wraps negatives too; beyond it fmod stays exact where a cast would overflow.
int WrapCell(float lattice) {
    if (std::abs(lattice) < 1.0e9f) return static_cast<int>(lattice) & 255;
    float wrapped = std::fmod(lattice, 256.0f);
    if (wrapped < 0.0f) {
        wrapped += 256.0f;
    }
    return static_cast<int>(wrapped) & 255;
}

// Quintic fade: zero first and second derivatives at the lattice, so the field is C2.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Dot product of the offset with one of eight unit gradients (axes and diagonals); a table
// instead of a switch, because damage evaluates the noise per dented vertex.
float Gradient(uint8_t hash, float x, float y) {
    constexpr float Diagonal = 0.70710678118654752f;
    struct Direction {
        float X, Y;
    };
    static constexpr Direction Gradients[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                               {Diagonal, Diagonal}, {-Diagonal, Diagonal},
                                               {Diagonal, -Diagonal}, {-Diagonal, -Diagonal}};
    const Direction& g = Gradients[hash & 7];
    return g.X * x + g.Y * y;
}
} // namespace

float PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return 0.5f;
    }
    const float floorX = std::floor(x);
    const float floorY = std::floor(y);
    const int cellX = WrapCell(floorX);
    const int cellY = WrapCell(floorY);
    const float fx = x - floorX;
    const float fy = y - floorY;

    const int a = Permutation[cellX] + cellY;
    const int b = Permutation[cellX + 1] + cellY;
    const float u = Fade(fx);
    const float v = Fade(fy);

    const float bottom = LerpUnclamped(Gradient(Permutation[a], fx, fy), Gradient(Permutation[b], fx - 1.0f, fy), u);
    const float top = LerpUnclamped(Gradient(Permutation[a + 1], fx, fy - 1.0f),
                                    Gradient(Permutation[b + 1], fx - 1.0f, fy - 1.0f), u);
    const float noise = LerpUnclamped(bottom, top, v);

    // With unit gradients the raw value lies within +-sqrt(2)/2, reached only at cell centres.
    constexpr float Scale = 0.70710678118654752f;
    return std::clamp(0.5f + noise * Scale, 0.0f, 1.0f);
}

} // namespace engine
