// The lit shader's textures, detail normals and distance fog, and the
// procedural sky's clouds, drawn by the GL back end into an offscreen image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "tests/fixtures/OffscreenGlFixture.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Color;
using engine::Vector3;

using Pixel = testing_support::Pixel;

// The tests build a small scene from these helpers, render it and compare pixels. The ground
// checks find their pixels by projecting world points through the camera.
class SurfaceLookTest : public testing_support::OffscreenGlFixture<testing_support::RuntimeFixture, 160, 120> {
protected:
    engine::RenderSystem& System() { return CurrentScene().Service<engine::RenderSystem>(); }

    // The filter holds only a raw pointer to the plane, which the fixture's Mesh member owns. A
    // second call in one test would free the first plane while its filter still points to it, so a
    // test gets one ground.
    void AddGround(engine::Material& material, float size) {
        engine::SceneObject& object = CurrentScene().CreateObject("Ground");
        auto& filter = object.AddComponent<engine::MeshFilter>();
        Mesh = engine::MeshBuilder::Plane({size, size});
        filter.SharedMesh = Mesh.get();
        object.AddComponent<engine::MeshRenderer>().SharedMaterials = {&material};
    }
    void AddSun(const Vector3& towardSun) {
        engine::SceneObject& sun = CurrentScene().CreateObject("Sun");
        // A light shines along its object's forward direction, so the vector towards the sun is
        // negated. Its length does not matter, but it must not be zero, as normalizing that
        // divides by zero.
        sun.GetTransform().SetRotation(engine::math::LookRotation(-glm::normalize(towardSun)));
        auto& light = sun.AddComponent<engine::Light>();
        light.Type = engine::LightType::Directional;
        light.Intensity = 1;
    }
    engine::Camera& AddCamera(const Vector3& position, const Vector3& target) {
        engine::SceneObject& eye = CurrentScene().CreateObject("Camera");
        eye.Tag = "MainCamera";
        eye.GetTransform().SetPosition(position);
        eye.GetTransform().SetRotation(engine::math::LookRotation(target - position));
        return eye.AddComponent<engine::Camera>();
    }

    // Sum of the channel differences: 0 for equal pixels, 765 between black and white.
    static int Distance(const Pixel& a, const Pixel& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }

    // A black and white checkerboard of single texels.
    static std::unique_ptr<engine::Texture> Checker(int size) {
        auto texture = std::make_unique<engine::Texture>();
        texture->Width = texture->Height = size;
        texture->Repeat = true;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Odd sums are white: (0, 0) is black, (1, 0) white. An even size keeps the
                // pattern unbroken where the texture repeats, since with 64 the last texel of row
                // 0 is white and the next tile starts black.
                const std::uint8_t v = ((x + y) & 1) != 0 ? 255 : 0;
                texture->Pixels.insert(texture->Pixels.end(), {v, v, v, 255});
            }
        }
        texture->MarkChanged();
        return texture;
    }
    // A normal map whose every texel leans the surface by `degrees` towards +u.
    static std::unique_ptr<engine::Texture> Leaning(float degrees) {
        auto texture = std::make_unique<engine::Texture>();
        texture->Width = texture->Height = 4;
        texture->Repeat = true;
        const float a = degrees * engine::math::Deg2Rad;
        // Packs a component from -1..1 into a byte, 0 becoming 128. A lean of 35 degrees gives sin
        // 0.574 and cos 0.819, stored as (201, 128, 232); -35 changes only the first byte, to 54.
        const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround((v * 0.5f + 0.5f) * 255.f)); };
        for (int i = 0; i < 16; ++i)
            texture->Pixels.insert(texture->Pixels.end(), {byte(std::sin(a)), byte(0), byte(std::cos(a)), 255});
        texture->MarkChanged();
        return texture;
    }

    std::unique_ptr<engine::Mesh> Mesh;
};

TEST_F(SurfaceLookTest, WorldScaledTextureIsSharpNearAndMipmappedGreyFar) {
    System().Sky.FogDistance = 0;
    const auto checker = Checker(64);
    engine::Material ground;
    ground.Unlit = true;
    ground.MainTexture = checker.get();
    ground.TextureScale = 64; // one texel a metre
    AddGround(ground, 4000);
    engine::Camera& camera = AddCamera({0.5f, 2, 0.5f}, {0.5f, 0, 60.5f});
    const std::vector<std::uint8_t> pixels = Render();
    // Near: texels a metre wide cover many pixels, so going along the ground
    // crosses black and white.
    int darkest = 255, brightest = 0;
    // Eight samples a metre over four metres, so with one-metre texels both colours are hit well
    // inside a texel, not just at their blurred edges.
    for (float z = 4; z < 8; z += 0.125f) {
        const Pixel near = At(pixels, camera.WorldToScreenPoint({0.5f, 0, z}));
        darkest = std::min(darkest, near.r);
        brightest = std::max(brightest, near.r);
    }
    EXPECT_GT(brightest - darkest, 120);
    // Far: hundreds of texels in a pixel; the mip chain averages them to an even
    // grey, where a single level would alias to black or white.
    for (float z : {250.f, 300.f, 350.f}) {
        const int row = static_cast<int>(camera.WorldToScreenPoint({0, 0, z}).y);
        for (int x = 0; x < Width; ++x) {
            const Pixel far = At(pixels, x, row);
            // The middle grey comes from the brightest near pixel, not from a fixed 127: with 255
            // the allowed values are 78 to 176.
            EXPECT_GT(far.r, brightest / 2 - 50) << "far pixel " << x << ", " << row;
            EXPECT_LT(far.r, brightest / 2 + 50) << "far pixel " << x << ", " << row;
        }
    }
}

TEST_F(SurfaceLookTest, FogBlendsDistantGroundIntoTheHorizonColour) {
    System().Sky.HorizonColor = Color{0.9f, 0.55f, 0.25f, 1};
    System().Sky.CloudCover = 0;
    engine::Material ground;
    ground.Color = Color{0.1f, 0.3f, 0.1f, 1};
    AddGround(ground, 4000);
    AddSun({0.2f, 1, 0.3f});
    engine::Camera& camera = AddCamera({0, 2, 0}, {0, 0, 40});
    const Vector3 nearPoint = camera.WorldToScreenPoint({0, 0, 8});
    const Vector3 farPoint = camera.WorldToScreenPoint({0, 0, 700});
    // HorizonColor in bytes: 0.9 * 255 = 229.5 gives 230, 0.55 gives 140 and 0.25 gives 64. Change
    // both together.
    const Pixel horizonColour{230, 140, 64};

    struct Case {
        float FogDistance;
        int NearMin, FarMax; // distances from the horizon colour
    };
    // Fog distance 0 turns fog off. Its FarMax of 100000 lies above the largest possible distance,
    // 765, so that check passes whatever the pixel; the separate check below takes its place.
    for (const Case& c : {Case{150, 150, 40}, Case{0, 150, 100000}}) {
        System().Sky.FogDistance = c.FogDistance;
        const std::vector<std::uint8_t> pixels = Render();
        const Pixel near = At(pixels, nearPoint);
        const Pixel far = At(pixels, farPoint);
        EXPECT_GT(Distance(near, horizonColour), c.NearMin) << "fog " << c.FogDistance;
        EXPECT_LT(Distance(far, horizonColour), c.FarMax) << "fog " << c.FogDistance;
        if (c.FogDistance == 0) {
            EXPECT_GT(Distance(far, horizonColour), 150) << "without fog the far ground keeps its colour";
        }
    }
}

TEST_F(SurfaceLookTest, DetailNormalsLeanTheLightingTheWayTheyPoint) {
    System().Sky.FogDistance = 0;
    AddSun({1, 0.6f, 0}); // low, from +x
    engine::Material ground;
    ground.Color = Color{0.6f, 0.6f, 0.6f, 1};
    // A black specular colour removes the highlight, leaving the diffuse light that depends on the
    // normal's angle to the sun.
    ground.SpecularColor = Color{0, 0, 0, 1};
    ground.TextureScale = 4;
    AddGround(ground, 200);
    engine::Camera& camera = AddCamera({0, 3, -4}, {0, 0, 4});
    const Vector3 spot = camera.WorldToScreenPoint({0, 0, 4});
    const int flat = At(Render(), spot).Brightness();
    // u runs along +x on the ground, so leaning towards +u faces the sun.
    const auto towardSun = Leaning(35);
    ground.NormalMap = towardSun.get();
    const int lit = At(Render(), spot).Brightness();
    const auto awayFromSun = Leaning(-35);
    ground.NormalMap = awayFromSun.get();
    const int shaded = At(Render(), spot).Brightness();
    // The sun stands 31 degrees high, 59 from the flat normal, with a cosine of 0.51. Leaning 35
    // degrees towards it leaves 24 degrees and 0.91; leaning away makes 94, beyond a right angle,
    // so no direct sunlight is left. A map read with its u axis flipped would swap the two
    // results.
    EXPECT_GT(lit, flat + 20);
    EXPECT_LT(shaded, flat - 20);
}

TEST_F(SurfaceLookTest, CloudsCoverTheSkyAsTheirCoverSays) {
    AddSun({0.3f, 0.5f, -1});
    engine::Camera& camera = AddCamera({0, 1, 0}, {0, 100, 30});
    (void)camera;
    struct Case {
        float Cover;
        bool Blue; // blue clearly above red over the whole upper image
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        System().Sky.CloudCover = c.Cover;
        const std::vector<std::uint8_t> pixels = Render();
        int blue = 0;
        for (int y = Height / 2; y < Height; y += 8) {
            for (int x = 0; x < Width; x += 8) {
                const Pixel p = At(pixels, x, y);
                // Cloud grey has nearly equal red and blue, so the margin of 40 counts clear sky
                // only.
                blue += p.b > p.r + 40 ? 1 : 0;
            }
        }
        const int samples = (Height / 2 / 8) * (Width / 8);
        if (c.Blue)
            EXPECT_GT(blue, samples * 9 / 10) << "clear sky";
        else
            EXPECT_LT(blue, samples / 10) << "overcast sky";
    }
}

} // namespace
