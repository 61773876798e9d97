/*
 * Checks the generated surface textures and the noise function for properties that must hold
 * whatever the pictures look like: size, tiling, visible detail and well-formed normals. The
 * texture tests loop over the full recipe list, so a new recipe is covered without a change here.
 * Pixels are read as rows of four bytes through Channel, and MeanSteps builds on it to compare the
 * wrap-around edge with the interior.
 */
#include "tools/texgen/SurfaceTextures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "tools/texgen/TileNoise.h"

namespace {

using texgen::SurfaceImage;

// The index is computed in std::size_t so that large images do not overflow int. Example: size 4,
// column 1, row 2, channel 3 gives (2 * 4 + 1) * 4 + 3 = 39.
int Channel(const std::vector<std::uint8_t>& rgba, int size, int column, int row, int channel) {
    return rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(column)) *
                    4 +
                static_cast<std::size_t>(channel)];
}

// Mean colour step between horizontally (or vertically) neighbouring pixels:
// across the wrap (the last column to the first) and inside the image.
struct Steps {
    double Seam = 0, Inside = 0;
};
// Here a picks the line and b walks along it, so one loop serves both directions. The alpha
// channel is left out. The size must be at least 2, because a single pixel has no inside step to
// average.
Steps MeanSteps(const std::vector<std::uint8_t>& rgba, int size, bool acrossColumns) {
    Steps steps;
    long seam = 0, inside = 0, insideCount = 0;
    for (int a = 0; a < size; ++a) {
        for (int b = 0; b < size; ++b) {
            const int next = (b + 1) % size;
            long step = 0;
            for (int channel = 0; channel < 3; ++channel) {
                step += acrossColumns
                            ? std::abs(Channel(rgba, size, b, a, channel) - Channel(rgba, size, next, a, channel))
                            : std::abs(Channel(rgba, size, a, b, channel) - Channel(rgba, size, a, next, channel));
            }
            // next wraps to 0 only at the last pixel of a line, so each line adds one seam step
            // and size - 1 inside steps.
            if (next == 0) {
                seam += step;
            } else {
                inside += step;
                ++insideCount;
            }
        }
    }
    steps.Seam = static_cast<double>(seam) / size;
    steps.Inside = static_cast<double>(inside) / static_cast<double>(insideCount);
    return steps;
}

TEST(SurfaceTexturesTest, EveryRecipeMakesSquareImagesOfItsSize) {
    // Guards against an empty recipe list, with which the loops in these tests would pass without
    // checking anything.
    ASSERT_GE(texgen::SurfaceRecipes().size(), 8u);
    for (const texgen::SurfaceRecipe& recipe : texgen::SurfaceRecipes()) {
        const SurfaceImage image = texgen::MakeSurface(recipe.Name);
        EXPECT_EQ(image.Size, recipe.Size) << recipe.Name;
        EXPECT_EQ(image.Color.size(), static_cast<std::size_t>(recipe.Size * recipe.Size * 4)) << recipe.Name;
        EXPECT_EQ(image.Normal.size(), image.Color.size()) << recipe.Name;
        // Sizes are powers of two, so every mip level halves evenly down to one
        // texel.
        EXPECT_EQ(recipe.Size & (recipe.Size - 1), 0) << recipe.Name;
    }
    // An unknown name gives an image of size 0.
    EXPECT_EQ(texgen::MakeSurface("NoSuchSurface").Size, 0);
}

TEST(SurfaceTexturesTest, ImagesTileWithoutASeam) {
    for (const texgen::SurfaceRecipe& recipe : texgen::SurfaceRecipes()) {
        const SurfaceImage image = texgen::MakeSurface(recipe.Name);
        for (const auto* pixels : {&image.Color, &image.Normal}) {
            for (bool acrossColumns : {true, false}) {
                const Steps steps = MeanSteps(*pixels, image.Size, acrossColumns);
                // The step from the last column (row) to the first is like any other
                // step.
                EXPECT_LE(steps.Seam, steps.Inside * 2.0 + 2.0)
                    << recipe.Name << (pixels == &image.Normal ? " normals" : " colour")
                    << (acrossColumns ? " left-right" : " bottom-top");
            }
        }
    }
}

TEST(SurfaceTexturesTest, ImagesHaveDetailAndNormalMapsAreUnitAndFaceOut) {
    for (const texgen::SurfaceRecipe& recipe : texgen::SurfaceRecipes()) {
        const SurfaceImage image = texgen::MakeSurface(recipe.Name);
        const int size = image.Size;
        double sum = 0, sumSquares = 0, tilted = 0;
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column) {
                // A plain sum of the three channels, so it runs from 0 to 765.
                const double luma = Channel(image.Color, size, column, row, 0) +
                                    Channel(image.Color, size, column, row, 1) +
                                    Channel(image.Color, size, column, row, 2);
                sum += luma;
                sumSquares += luma * luma;
                double n[3];
                // Maps a byte from 0..255 to -1..1. Zero has no exact byte: 128 gives about 0.004,
                // which is one reason for the tolerance on the length below.
                for (int c = 0; c < 3; ++c) n[c] = Channel(image.Normal, size, column, row, c) / 255.0 * 2.0 - 1.0;
                const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                // ASSERT ends the test at the first bad pixel instead of printing a message for
                // thousands of them.
                ASSERT_NEAR(length, 1.0, 0.025) << recipe.Name << " at " << column << ", " << row;
                ASSERT_GT(n[2], 0.2) << recipe.Name << " at " << column << ", " << row;
                tilted += std::sqrt(n[0] * n[0] + n[1] * n[1]);
            }
        }
        const double count = static_cast<double>(size) * size;
        // Standard deviation as the root of the mean square minus the squared mean, which needs
        // just the two running sums and no second pass.
        const double deviation = std::sqrt(sumSquares / count - (sum / count) * (sum / count));
        EXPECT_GT(deviation, 6.0) << recipe.Name << ": a flat colour";
        // The mean sideways part of a unit normal is the sine of its tilt, so 0.02 is a little
        // over one degree.
        EXPECT_GT(tilted / count, 0.02) << recipe.Name << ": a flat normal map";
    }
}

TEST(TileNoiseTest, NoiseRepeatsAcrossTheTileAndVariesInside) {
    const texgen::TileNoise noise(7);
    for (int cells : {3, 8, 32}) {
        double spread = 0;
        // The step of 0.037 is no multiple of a cell's width for these counts, so the samples fall
        // at varied places within the cells.
        for (float t = 0; t < 1; t += 0.037f) {
            EXPECT_NEAR(noise.Value(t, 0.3f, cells), noise.Value(t + 1, 0.3f, cells), 1e-5f) << cells;
            // Subtracting 1 also covers negative coordinates, where a plain remainder would have
            // the wrong sign.
            EXPECT_NEAR(noise.Value(0.6f, t, cells), noise.Value(0.6f, t - 1, cells), 1e-5f) << cells;
            EXPECT_NEAR(noise.Voronoi(t, 0.2f, cells).Nearest, noise.Voronoi(t + 1, 0.2f, cells).Nearest, 1e-4f);
            // Noise that returned a constant would pass the repeat checks above, but its spread
            // would stay 0.
            spread += std::abs(noise.Value(t, 0.3f, cells) - noise.Value(0.5f, 0.5f, cells));
        }
        EXPECT_GT(spread, 0.5) << cells;
    }
}

} // namespace
