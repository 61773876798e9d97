#pragma once
// Noise that wraps around a square tile: every lattice is a whole number of
// cells across the tile and indexes its corners modulo that number, so the left
// edge continues the right one and the bottom edge the top one. Coordinates run
// 0..1 over the tile.
#include <cstdint>

namespace texgen {

class TileNoise {
public:
    explicit TileNoise(std::uint32_t seed) : _Seed(seed) {}

    // Smooth value noise in 0..1 with `cells` lattice cells across the tile.
    float Value(float x, float y, int cells) const;
    // Sum of `octaves` value noises, each twice as fine and half as strong; 0..1.
    float Fractal(float x, float y, int cells, int octaves) const;
    // Distance (in cells) to the nearest of one jittered point per cell, and to
    // the second nearest; their difference is small along the borders between
    // cells (cracks, stones).
    struct Cells {
        float Nearest, Second;
        std::uint32_t Id; // which point is nearest, stable across the wrap
    };
    Cells Voronoi(float x, float y, int cells) const;
    // A hash of integer lattice coordinates in 0..1.
    float Hash(int x, int y, int salt) const;

private:
    std::uint32_t HashBits(int x, int y, int salt) const;
    std::uint32_t _Seed;
};

} // namespace texgen
