/*
 * Builds all its noise from one integer hash of lattice coordinates, a salt and the seed, with no
 * stored tables. Value blends hashes at cell corners, Fractal sums Values, and Voronoi uses hashes
 * as point positions. Each wraps its cell indices before hashing, which is what makes the tile
 * repeat.
 */
#include "tools/texgen/TileNoise.h"

#include <cmath>

namespace texgen {
namespace {

// The second modulo lifts negative remainders: -1 with period 6 gives 5.
int Wrap(int i, int period) { return ((i % period) + period) % period; }
float Fade(float t) { return t * t * (3.f - 2.f * t); }

} // namespace

// Unsigned arithmetic lets the products overflow with a defined result, and negative coordinates
// convert cleanly.
std::uint32_t TileNoise::HashBits(int x, int y, int salt) const {
    std::uint32_t h = _Seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                      static_cast<std::uint32_t>(y) * 0xC2B2AE35u ^ static_cast<std::uint32_t>(salt) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
float TileNoise::Hash(int x, int y, int salt) const {
    return static_cast<float>(HashBits(x, y, salt) >> 8) / static_cast<float>(1u << 24);
}

float TileNoise::Value(float x, float y, int cells) const {
    const float fx = x * static_cast<float>(cells), fy = y * static_cast<float>(cells);
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = Fade(fx - static_cast<float>(ix)), ty = Fade(fy - static_cast<float>(iy));
    const int x0 = Wrap(ix, cells), x1 = Wrap(ix + 1, cells), y0 = Wrap(iy, cells), y1 = Wrap(iy + 1, cells);
    // The cell count doubles as the salt, so lattices of different fineness do not repeat each
    // other's corner values.
    const float a = Hash(x0, y0, cells), b = Hash(x1, y0, cells), c = Hash(x0, y1, cells), d = Hash(x1, y1, cells);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float TileNoise::Fractal(float x, float y, int cells, int octaves) const {
    float sum = 0, weight = 1, total = 0;
    for (int octave = 0; octave < octaves; ++octave) {
        // Doubling keeps the cell count whole, so each octave wraps too.
        sum += Value(x, y, cells << octave) * weight;
        total += weight;
        weight *= 0.5f;
    }
    // Dividing by the summed weights, 1.75 for three octaves, restores 0..1; octaves must be at
    // least 1.
    return sum / total;
}

TileNoise::Cells TileNoise::Voronoi(float x, float y, int cells) const {
    const float fx = x * static_cast<float>(cells), fy = y * static_cast<float>(cells);
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    Cells result{1e9f, 1e9f, 0};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = Wrap(ix + dx, cells), cy = Wrap(iy + dy, cells);
            // The hash takes the wrapped cell but the position keeps the unwrapped one. At ix = 0
            // and dx = -1 with 6 cells, cell 5's point lands between -1 and 0, just left of the
            // edge.
            const float px = static_cast<float>(ix + dx) + Hash(cx, cy, 101);
            const float py = static_cast<float>(iy + dy) + Hash(cx, cy, 202);
            const float distance = std::hypot(px - fx, py - fy);
            if (distance < result.Nearest) {
                // The old nearest must move down before it is overwritten.
                result.Second = result.Nearest;
                result.Nearest = distance;
                result.Id = HashBits(cx, cy, 303);
            } else if (distance < result.Second) {
                result.Second = distance;
            }
        }
    }
    return result;
}

} // namespace texgen
