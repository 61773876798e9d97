/*
 * Turns points on a tile into a colour and a height through one small function per ground
 * material, and a table pairs each function with a name, size, bumpiness and seed. MakeSurface
 * finds the table row, fills the colour image in a first pass while keeping the heights as floats,
 * then derives the normal map from them in a second. The functions keep no state and draw only on
 * the noise handed to them, so a name gives the same images on each call. Any term added to them
 * must match at 0 and 1, or the tile shows a seam.
 */
#include "tools/texgen/SurfaceTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/texgen/TileNoise.h"

namespace texgen {
namespace {

constexpr float Tau = 6.2831853f;

// Colours may run past 1 here, since Byte clamps them when they are stored.
struct Texel {
    float R, G, B;
    float Height; // 0..1, drives the normal map
};

using Recipe = std::function<Texel(const TileNoise& noise, float x, float y)>;

float Mix(float a, float b, float t) { return a + (b - a) * t; }
// Eases from 0 at edge0 to 1 at edge1, which must differ or the division fails; Smooth(0.18, 0.42,
// 0.30) has t = 0.5 and gives 0.5. Callers wanting a falling edge take 1 minus the result.
float Smooth(float edge0, float edge1, float v) {
    const float t = std::clamp((v - edge0) / (edge1 - edge0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}
Texel Shade(float r, float g, float b, float shade, float height) { return {r * shade, g * shade, b * shade, height}; }

// Dark binder with light and dark stones of aggregate, lighter worn patches.
Texel Asphalt(const TileNoise& n, float x, float y) {
    const float fine = n.Value(x, y, 96);
    const TileNoise::Cells stones = n.Voronoi(x, y, 48);
    // Full stone within 0.18 cells of the point, fading to bare binder at 0.42.
    const float stone = 1.f - Smooth(0.18f, 0.42f, stones.Nearest);
    // The 32-bit Id is split into two 16-bit halves, which both fit an int. Hashing them gives one
    // value for the whole stone, so its tone is even across its area.
    const float tone = n.Hash(static_cast<int>(stones.Id & 0xffff), static_cast<int>(stones.Id >> 16), 7);
    const float wear = Smooth(0.45f, 0.75f, n.Fractal(x, y, 4, 3));
    // A stone's tone above 0.45 lightens it and one below darkens it, by -0.315 to +0.385.
    float shade = 0.78f + 0.35f * (fine - 0.5f) + stone * (tone - 0.45f) * 0.7f;
    shade += wear * 0.22f;
    // Wear takes away up to half of the fine grain's height, so worn patches are smoother as well
    // as lighter.
    return Shade(0.24f, 0.24f, 0.25f, shade, 0.45f * stone + 0.3f * fine * (1.f - wear * 0.5f));
}

// Clumps of blades: streaks of fine noise over patches of lighter and darker
// green.
Texel Grass(const TileNoise& n, float x, float y) {
    const float patch = n.Fractal(x, y, 4, 3);
    const float blades = n.Fractal(x, y, 64, 2);
    // The shift of 0.3 can push x past 1, which is harmless because the noise wraps its lattice.
    const float dry = Smooth(0.6f, 0.8f, n.Fractal(x + 0.3f, y, 3, 2));
    const float shade = 0.7f + 0.5f * (blades - 0.5f) + 0.3f * (patch - 0.5f);
    const float r = Mix(0.30f, 0.52f, dry), g = Mix(0.56f, 0.52f, dry), b = Mix(0.22f, 0.26f, dry);
    return Shade(r, g, b, shade * 1.1f, blades);
}

// Wind ripples: a whole number of waves across the tile, bent by slow noise.
Texel Sand(const TileNoise& n, float x, float y) {
    const float bend = n.Fractal(x, y, 3, 3);
    // The factors 12 and 2 must stay whole: crossing the tile then adds 12 or 2 full turns to the
    // phase, and the sine meets itself at the edge. The bend shifts the phase by up to 5 radians
    // and wraps by itself.
    const float ripple = 0.5f + 0.5f * std::sin(Tau * (12.f * y + 2.f * x) + 5.f * bend);
    const float grain = n.Value(x, y, 128);
    const float shade = 0.9f + 0.12f * (ripple - 0.5f) + 0.12f * (grain - 0.5f) + 0.1f * (bend - 0.5f);
    return Shade(0.80f, 0.69f, 0.48f, shade, 0.75f * ripple + 0.25f * grain);
}

// Packed earth with pebbles and damp patches.
Texel Dirt(const TileNoise& n, float x, float y) {
    const float clods = n.Fractal(x, y, 8, 4);
    const TileNoise::Cells pebbles = n.Voronoi(x, y, 24);
    const float pebble = 1.f - Smooth(0.12f, 0.3f, pebbles.Nearest);
    // Damp only darkens the earth; it leaves the height alone.
    const float damp = Smooth(0.5f, 0.7f, n.Fractal(x, y, 3, 2));
    const float shade = 0.8f + 0.4f * (clods - 0.5f) - 0.18f * damp + 0.25f * pebble;
    return Shade(0.50f, 0.38f, 0.26f, shade, 0.6f * clods + 0.4f * pebble);
}

// Rounded stones of many greys touching each other.
Texel Gravel(const TileNoise& n, float x, float y) {
    const TileNoise::Cells stones = n.Voronoi(x, y, 28);
    // The two distances are equal on the border between stones, so edge is 0 there and reaches 1
    // where they differ by a quarter cell.
    const float edge = Smooth(0.0f, 0.25f, stones.Second - stones.Nearest);
    const float tone = n.Hash(static_cast<int>(stones.Id & 0xffff), static_cast<int>(stones.Id >> 16), 9);
    const float fine = n.Value(x, y, 128);
    const float shade = (0.55f + 0.5f * tone) * (0.45f + 0.55f * edge) + 0.1f * (fine - 0.5f);
    // Height falls with distance from the stone's point as well as towards its border, which makes
    // a dome rather than a flat top.
    return Shade(0.56f, 0.53f, 0.49f, shade, edge * (0.8f - 0.6f * stones.Nearest));
}

// Cast slabs: fine speckle, stains, and joints across the middle of the tile
// (at its edges a joint's sharp groove would sit on the wrap).
Texel Concrete(const TileNoise& n, float x, float y) {
    const float speckle = n.Value(x, y, 128);
    const float stain = n.Fractal(x, y, 4, 4);
    const float joint = std::min(std::abs(x - 0.5f), std::abs(y - 0.5f));
    // At 256 pixels the two middle columns lie 0.002 from the centre line, inside 0.004, so groove
    // is 0 and the shade drops to 0.55 of its value.
    const float groove = Smooth(0.004f, 0.012f, joint);
    const float shade = (0.88f + 0.12f * (speckle - 0.5f) - 0.16f * (stain - 0.5f)) * Mix(0.55f, 1.f, groove);
    return Shade(0.66f, 0.65f, 0.62f, shade, 0.2f * speckle + 0.8f * groove);
}

// Soft drifts with sparkle.
Texel Snow(const TileNoise& n, float x, float y) {
    const float drift = n.Fractal(x, y, 4, 4);
    const float crust = n.Fractal(x, y, 32, 2);
    // Only the top few percent of the noise range passes, leaving scattered bright dots.
    const float sparkle = Smooth(0.93f, 0.99f, n.Value(x, y, 128));
    const float shade = 0.9f + 0.1f * (drift - 0.5f) + 0.05f * (crust - 0.5f) + 0.1f * sparkle;
    return {0.90f * shade, 0.93f * shade, 0.98f * shade, 0.6f * drift + 0.4f * crust};
}

// Clear blue ice with white cracks.
Texel Ice(const TileNoise& n, float x, float y) {
    const TileNoise::Cells plates = n.Voronoi(x, y, 6);
    const float crack = 1.f - Smooth(0.0f, 0.04f, plates.Second - plates.Nearest);
    const float cloud = n.Fractal(x, y, 6, 4);
    const float shade = 0.85f + 0.2f * (cloud - 0.5f);
    // Cracks blend towards a fixed near-white that shade does not touch, so clouding leaves them
    // equally bright. They also sink the height by 0.5.
    return {Mix(0.62f * shade, 0.95f, crack), Mix(0.78f * shade, 0.97f, crack), Mix(0.90f * shade, 1.f, crack),
            0.6f - 0.5f * crack + 0.1f * cloud};
}

// Road paint: white, worn through in spots, with the asphalt's grain showing.
Texel Paint(const TileNoise& n, float x, float y) {
    const float grain = n.Value(x, y, 96);
    const float worn = Smooth(0.62f, 0.78f, n.Fractal(x, y, 8, 3));
    // Worn spots settle at 0.45 whatever the grain, a mid grey under the white.
    const float shade = Mix(0.92f + 0.08f * (grain - 0.5f), 0.45f, worn);
    return Shade(1.f, 1.f, 1.f, shade, 0.6f + 0.3f * grain - 0.4f * worn);
}

// Ties a public recipe to its noise seed and function. Seeds differ from row to row, so surfaces
// using the same cell counts do not share a pattern.
struct Entry {
    SurfaceRecipe Recipe;
    std::uint32_t Seed;
    Texel (*Make)(const TileNoise&, float, float);
};

// Built once on first use and returned by reference, so iterators taken from separate calls belong
// to the same vector.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {{"Asphalt", 256, 3.f}, 11, Asphalt}, {{"Grass", 256, 2.f}, 12, Grass},
        {{"Sand", 256, 2.f}, 13, Sand},       {{"Dirt", 256, 3.f}, 14, Dirt},
        {{"Gravel", 256, 4.f}, 15, Gravel},   {{"Concrete", 256, 2.f}, 16, Concrete},
        {{"Snow", 256, 2.5f}, 17, Snow},      {{"Ice", 256, 1.f}, 18, Ice},
        {{"Paint", 128, 1.f}, 19, Paint},
    };
    return entries;
}

// Rounds to nearest with halves going up, so 0.5 becomes 127.5 and is stored as 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

} // namespace

// Copies the public part of each table row once, in table order; the reference stays valid until
// the program ends.
const std::vector<SurfaceRecipe>& SurfaceRecipes() {
    static const std::vector<SurfaceRecipe> recipes = [] {
        std::vector<SurfaceRecipe> list;
        for (const Entry& entry : Entries()) list.push_back(entry.Recipe);
        return list;
    }();
    return recipes;
}

// The name must match exactly, including case. The normals need a second pass because each one
// reads neighbours on all four sides, some not yet computed during the first.
SurfaceImage MakeSurface(const std::string& name) {
    const auto entry =
        std::find_if(Entries().begin(), Entries().end(), [&](const Entry& e) { return name == e.Recipe.Name; });
    SurfaceImage image;
    if (entry == Entries().end()) return image;
    const int size = entry->Recipe.Size;
    const TileNoise noise(entry->Seed);
    std::vector<float> heights(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    image.Size = size;
    image.Color.resize(heights.size() * 4);
    image.Normal.resize(heights.size() * 4);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // Samples at pixel centres: with 256 pixels x runs from 0.5/256 to 255.5/256, so the
            // step across the wrap is 1/256 like the others.
            const float x = (static_cast<float>(column) + 0.5f) / static_cast<float>(size);
            const float y = (static_cast<float>(row) + 0.5f) / static_cast<float>(size);
            const Texel texel = entry->Make(noise, x, y);
            const std::size_t i =
                static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(column);
            heights[i] = texel.Height;
            image.Color[i * 4 + 0] = Byte(texel.R);
            image.Color[i * 4 + 1] = Byte(texel.G);
            image.Color[i * 4 + 2] = Byte(texel.B);
            image.Color[i * 4 + 3] = 255;
        }
    }
    // Slopes by central differences that wrap, so the normal map tiles like the
    // heights.
    const auto height = [&](int column, int row) {
        // Adding size first keeps the remainder from going negative: with size 256, column -1
        // becomes 255 and 256 becomes 0.
        column = (column + size) % size;
        row = (row + size) % size;
        return heights[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) +
                       static_cast<std::size_t>(column)];
    };
    // Neighbouring pixels lie further apart on the tile in a smaller image, so their heights
    // differ more. Scaling by size cancels that: Paint, at 128, gets 1 * 128 / 256 = 0.5.
    const float strength = entry->Recipe.Bumpiness * static_cast<float>(size) / 256.f;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const float dx = (height(column + 1, row) - height(column - 1, row)) * 0.5f * strength;
            const float dy = (height(column, row + 1) - height(column, row - 1)) * 0.5f * strength;
            // Length of the vector (-dx, -dy, 1), at least 1, so the divisions below cannot hit
            // zero.
            const float length = std::sqrt(dx * dx + dy * dy + 1.f);
            const std::size_t i =
                (static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(column)) * 4;
            // Flat ground stores 128, 128, 255. A slope of dx = 1 has length 1.414, so red becomes
            // 0.146 * 255 = 37 and blue 218.
            image.Normal[i + 0] = Byte(-dx / length * 0.5f + 0.5f);
            image.Normal[i + 1] = Byte(-dy / length * 0.5f + 0.5f);
            image.Normal[i + 2] = Byte(1.f / length * 0.5f + 0.5f);
            image.Normal[i + 3] = 255;
        }
    }
    return image;
}

} // namespace texgen
