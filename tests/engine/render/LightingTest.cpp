// How the OpenGL back end lights and finishes an image: the paint's highlight, the sky's
// reflection, soft shadow edges, the tone curve, anti-aliased edges and particles that fade
// into the surface behind them. Each test builds a small scene in an offscreen context and
// reads the image back. Skipped without a GL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkyConfig.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Window.h"
#include "tests/fixtures/OffscreenGlFixture.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Color;
using engine::Vector3;

using Pixel = testing_support::Pixel;

engine::QualityLevel Level(const char* name, int shadowFilter, int samples, int reflectionSize) {
    engine::QualityLevel level;
    level.Name = name;
    level.ShadowResolution = 1024;
    level.ShadowDistance = 30;
    level.RenderScale = 1;
    level.ShadowFilter = shadowFilter;
    level.MsaaSamples = samples;
    level.ReflectionSize = reflectionSize;
    return level;
}

class LightingTest : public testing_support::OffscreenGlFixture<testing_support::RuntimeFixture, 200, 150> {
protected:
    void SetUp() override {
        OffscreenGlFixture::SetUp();
        if (!TheWindow) return;
        TheWindow->BackEnd().SetPassChecks(true);
        engine::QualitySettings::SetLevels({Level("High", 8, 4, 128)}, 0);
    }
    void TearDown() override {
        if (TheWindow) TheWindow->BackEnd().SetPassChecks(false);
        if (TheWindow) TheWindow->BackEnd().SetEightBitImage(false);
        engine::QualitySettings::Reset();
        RuntimeFixture::TearDown();
    }

    engine::MeshRenderer& Add(const char* name, std::unique_ptr<engine::Mesh> mesh, engine::Material& material,
                              Vector3 position) {
        engine::SceneObject& object = CurrentScene().CreateObject(name);
        object.GetTransform().SetPosition(position);
        object.AddComponent<engine::MeshFilter>().SharedMesh = mesh.get();
        Meshes.push_back(std::move(mesh));
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.SharedMaterials = {&material};
        return renderer;
    }
    engine::Light& Sun(Vector3 towardSun, float intensity = 1) {
        engine::SceneObject& sun = CurrentScene().CreateObject("Sun");
        sun.GetTransform().SetRotation(engine::math::LookRotation(-glm::normalize(towardSun)));
        auto& light = sun.AddComponent<engine::Light>();
        light.Type = engine::LightType::Directional;
        light.Intensity = intensity;
        light.Shadows = true;
        return light;
    }
    engine::Camera& Eye(Vector3 position, Vector3 target) {
        engine::SceneObject& eye = CurrentScene().CreateObject("Camera");
        eye.GetTransform().SetPosition(position);
        eye.GetTransform().SetRotation(engine::math::LookRotation(target - position));
        return eye.AddComponent<engine::Camera>();
    }
    std::vector<std::unique_ptr<engine::Mesh>> Meshes;
};

// The brightest spot on a glossy sphere is where its normal halves the angle between the
// sun and the eye; a quarter turn away the paint is plain.
TEST_F(LightingTest, TheHighlightOnAPaintedSphereSitsWhereTheHalfVectorPoints) {
    engine::Material paint;
    paint.Color = Color{0.3f, 0.05f, 0.05f, 1};
    paint.SpecularColor = Color{1, 1, 1, 1};
    paint.Shininess = 200;
    const Vector3 centre(0, 0, 0);
    Add("Ball", engine::MeshBuilder::Sphere(1.f, 48, 32), paint, centre);
    const Vector3 towardSun = glm::normalize(Vector3(1, 1.2f, -0.4f));
    Sun(towardSun, 1.2f);
    const Vector3 eyePosition(0, 0.5f, -4);
    engine::Camera& camera = Eye(eyePosition, centre);
    const std::vector<std::uint8_t> pixels = Render();

    const Vector3 half = glm::normalize(towardSun + glm::normalize(eyePosition - centre));
    const Vector3 expected = camera.WorldToScreenPoint(centre + half);
    // The brightest pixel over the sphere's disc on the image.
    const Vector3 middle = camera.WorldToScreenPoint(centre);
    const Vector3 rim = camera.WorldToScreenPoint(centre + Vector3(1, 0, 0));
    const float radius = glm::length(glm::vec2(rim - middle));
    int bestX = 0, bestY = 0, best = -1;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            if (glm::length(glm::vec2(x, y) - glm::vec2(middle)) > radius * 0.95f) continue;
            const int brightness = At(pixels, x, y).Brightness();
            if (brightness > best) best = brightness, bestX = x, bestY = y;
        }
    }
    EXPECT_NEAR(bestX, expected.x, 3) << "highlight at " << bestX << ", " << bestY;
    EXPECT_NEAR(bestY, expected.y, 3) << "highlight at " << bestX << ", " << bestY;
    EXPECT_GT(best, 3 * 230) << "a white highlight";
    // Turned away from the half vector, the same paint shows only its red.
    const Vector3 away = glm::normalize(Vector3(-0.6f, -0.3f, -1));
    ASSERT_LT(glm::dot(away, half), 0.5f);
    const Pixel plain = At(pixels, camera.WorldToScreenPoint(centre + away));
    EXPECT_LT(plain.Brightness(), best - 250);
    // Its hue, not a margin of levels: the shaded side is dark, and the fog's and sky's faint
    // blue move the blue channel by a level or two.
    EXPECT_GT(plain.r, 3 * plain.g);
    EXPECT_GT(plain.r, 3 * plain.b);
    EXPECT_EQ(Logged.Errors(), 0);
}

// A mirror sphere shows the sky's zenith above, its ground colour below and the sun's disc
// where the reflection meets the sun; without the sky's cube (size 0) there is no disc.
TEST_F(LightingTest, AMirrorSphereShowsTheSkysColoursAndItsSun) {
    // First under the default sky, so that the cube has to follow the change.
    engine::SkyConfig& sky = CurrentScene().Service<engine::RenderSystem>().Sky;
    Render();
    sky.ZenithColor = Color{0.05f, 0.15f, 0.9f, 1};
    sky.HorizonColor = Color{0.6f, 0.7f, 0.8f, 1};
    sky.GroundColor = Color{0.7f, 0.35f, 0.05f, 1};
    sky.SunSize = 12;
    engine::Material mirror;
    mirror.Color = Color{0, 0, 0, 1};
    mirror.SpecularColor = Color{0, 0, 0, 1};
    mirror.Shininess = 1024;
    mirror.Reflectivity = 1;
    const Vector3 centre(0, 0, 0);
    Add("Ball", engine::MeshBuilder::Sphere(1.f, 64, 48), mirror, centre);
    // The eye looks along +Z: the point whose normal is (0, -1, -1) / sqrt 2 mirrors the
    // ray straight down, the one with (0, 1, -1) / sqrt 2 straight up, and the one with the
    // normal halfway between the eye and the sun mirrors the sun.
    const Vector3 towardSun = glm::normalize(Vector3(0.5f, 0.6f, -0.4f));
    Sun(towardSun, 1.f);
    engine::Camera& camera = Eye({0, 0, -6}, centre);
    camera.FieldOfView = 30;
    const std::vector<std::uint8_t> pixels = Render();
    const float s = std::sqrt(0.5f);
    const Pixel up = At(pixels, camera.WorldToScreenPoint(centre + Vector3(0, s, -s)));
    const Pixel down = At(pixels, camera.WorldToScreenPoint(centre + Vector3(0, -s, -s)));
    EXPECT_GT(up.b, up.r + 60) << up.r << "," << up.g << "," << up.b;
    EXPECT_GT(down.r, down.b + 60) << down.r << "," << down.g << "," << down.b;
    const Vector3 half = glm::normalize(towardSun + Vector3(0, 0, -1));
    const Vector3 sunSpot = camera.WorldToScreenPoint(centre + half);
    EXPECT_GE(At(pixels, sunSpot).Brightness(), 3 * 245) << "the sun's disc in the mirror";

    engine::QualitySettings::SetLevels({Level("NoReflections", 8, 4, 0)}, 0);
    const std::vector<std::uint8_t> plain = Render();
    EXPECT_LT(At(plain, sunSpot).Brightness(), 3 * 200) << "only the sky's gradient without the cube";
    EXPECT_EQ(Logged.Errors(), 0);
}

// Along a row crossing a box's shadow on the ground, the filtered shadow steps through many
// shades between lit and shadowed; one comparison steps through few.
TEST_F(LightingTest, FilteredShadowsHaveSoftEdges) {
    engine::Material ground;
    ground.Color = Color{0.8f, 0.8f, 0.8f, 1};
    ground.SpecularColor = Color{0, 0, 0, 1};
    Add("Ground", engine::MeshBuilder::Plane({20, 20}), ground, {0, 0, 0});
    engine::Material box;
    box.Color = Color{0.5f, 0.5f, 0.5f, 1};
    Add("Box", engine::MeshBuilder::Box(), box, {0, 1.5f, 0});
    Sun({0.35f, 1, 0.1f}, 1.2f);
    engine::Camera& camera = Eye({0, 6, -0.01f}, {0, 0, 0});
    camera.FieldOfView = 40;
    const auto softRow = [&](const char* name, int filter) {
        engine::QualitySettings::SetLevels({Level(name, filter, 0, 0)}, 0);
        const std::vector<std::uint8_t> pixels = Render();
        // The row through the shadow's middle, from well inside it to well outside.
        const Vector3 from = camera.WorldToScreenPoint({-1.5f, 0, 0});
        const Vector3 to = camera.WorldToScreenPoint({2.5f, 0, 0});
        const int y = static_cast<int>(from.y);
        const int x0 = static_cast<int>(std::min(from.x, to.x)), x1 = static_cast<int>(std::max(from.x, to.x));
        int darkest = 1000, brightest = 0;
        for (int x = x0; x <= x1; ++x) {
            darkest = std::min(darkest, At(pixels, x, y).Brightness());
            brightest = std::max(brightest, At(pixels, x, y).Brightness());
        }
        EXPECT_GT(brightest, darkest + 60) << name << ": a shadow and light along the row";
        int between = 0;
        const int margin = (brightest - darkest) / 10;
        for (int x = x0; x <= x1; ++x) {
            const int b = At(pixels, x, y).Brightness();
            if (b > darkest + margin && b < brightest - margin) ++between;
        }
        return between;
    };
    const int single = softRow("One", 1);
    const int filtered = softRow("Filtered", 16);
    EXPECT_GE(filtered, 4) << "shades across the soft edges";
    EXPECT_GT(filtered, single + 1) << "one comparison gives " << single;
    EXPECT_EQ(Logged.Errors(), 0);
}

// Unlit patches of rising emission: the display value never falls as the light rises, black
// stays black, and light far brighter than white shows as white, not as garbage.
TEST_F(LightingTest, TheToneCurveIsMonotonicAndStaysInRange) {
    // The curve alone: even 10 m of the default haze lifts black by a few levels.
    CurrentScene().Service<engine::RenderSystem>().Sky.FogDistance = 0;
    const float levels[] = {0.f, 0.01f, 0.03f, 0.1f, 0.2f, 0.4f, 0.7f, 1.f, 1.5f, 2.5f, 5.f, 50.f, 1e6f};
    constexpr int count = sizeof(levels) / sizeof(levels[0]);
    std::vector<std::unique_ptr<engine::Material>> materials;
    engine::Camera& camera = Eye({0, 0, -10}, {0, 0, 0});
    camera.Clear = engine::CameraClear::SolidColor;
    camera.ClearColor = Color{0, 0, 0, 1};
    for (int i = 0; i < count; ++i) {
        auto material = std::make_unique<engine::Material>();
        material->Unlit = true;
        material->Color = Color{0, 0, 0, 1};
        material->EmissionColor = Color{levels[i], levels[i], levels[i], 1};
        Add("Patch", engine::MeshBuilder::Box(), *material, {-6 + static_cast<float>(i), 0, 0});
        materials.push_back(std::move(material));
    }
    const std::vector<std::uint8_t> pixels = Render();
    int previous = -1;
    for (int i = 0; i < count; ++i) {
        const Pixel p = At(pixels, camera.WorldToScreenPoint({-6 + static_cast<float>(i), 0, -0.5f}));
        EXPECT_EQ(p.r, p.g);
        EXPECT_EQ(p.g, p.b);
        if (i > 0 && levels[i] <= 1.f) {
            EXPECT_GT(p.r, previous) << levels[i] << " shows brighter than " << levels[i - 1];
        }
        EXPECT_GE(p.r, previous) << levels[i];
        previous = p.r;
    }
    EXPECT_EQ(At(pixels, camera.WorldToScreenPoint({-6, 0, -0.5f})).r, 0) << "black stays black";
    EXPECT_EQ(previous, 255) << "far beyond white shows as white";
    const Pixel white = At(pixels, camera.WorldToScreenPoint({-6 + 7.f, 0, -0.5f}));
    EXPECT_LT(white.r, 255) << "white paint keeps a shoulder below the brightest lights";
    EXPECT_GT(white.r, 220);
    EXPECT_EQ(Logged.Errors(), 0);
}

// A turned white card on black: with samples a pixel its edges are stepped through greys;
// without, every pixel is either the card or the background.
TEST_F(LightingTest, MultisamplingSmoothsEdgesAtHighAndNotAtLow) {
    engine::Camera& camera = Eye({0, 0, -5}, {0, 0, 0});
    camera.Clear = engine::CameraClear::SolidColor;
    camera.ClearColor = Color{0, 0, 0, 1};
    engine::Material white;
    white.Unlit = true;
    white.Color = Color{1, 1, 1, 1};
    engine::MeshRenderer& card = Add("Card", engine::MeshBuilder::Box(), white, {0, 0, 0});
    card.GetTransform().SetRotation(engine::math::Euler({0, 0, 27}));
    const auto greys = [&](const engine::QualityLevel& level) {
        engine::QualitySettings::SetLevels({level}, 0);
        const std::vector<std::uint8_t> pixels = Render();
        int inside = 0, between = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const int r = At(pixels, x, y).r;
                if (r > 200) ++inside;
                if (r > 20 && r < 200) ++between;
            }
        }
        EXPECT_GT(inside, 500) << level.Name << ": the card is on the image";
        return between;
    };
    engine::QualityLevel low = Level("Low", 1, 0, 0);
    engine::QualityLevel high = Level("High", 8, 4, 0);
    EXPECT_EQ(greys(low), 0);
    EXPECT_GT(greys(high), 40);
    EXPECT_EQ(Logged.Errors(), 0);
}

// A big puff drawn in front of a wall: at a few centimetres from it the puff all but fades
// where the two meet, two metres out it shows in full, and behind the wall not at all.
TEST_F(LightingTest, ParticlesFadeNearTheSurfaceBehindThem) {
    engine::Camera& camera = Eye({0, 1, -6}, {0, 1, 0});
    camera.Clear = engine::CameraClear::SolidColor;
    camera.ClearColor = Color{0, 0, 0, 1};
    engine::Material wall;
    wall.Unlit = true;
    wall.Color = Color{0.2f, 0.2f, 0.2f, 1};
    engine::MeshRenderer& slab = Add("Wall", engine::MeshBuilder::Box(), wall, {0, 1, 0.5f});
    slab.GetTransform().SetLocalScale({8, 6, 1});
    const std::vector<std::uint8_t> before = Render();
    const Vector3 middle = camera.WorldToScreenPoint({0, 1, 0});
    const int base = At(before, middle).r;
    engine::SceneObject& smoke = CurrentScene().CreateObject("Smoke");
    auto& particles = smoke.AddComponent<engine::ParticleSystem>();
    particles.Stop();
    particles.Blend = engine::EffectBlend::Additive;
    const auto gain = [&](float z) {
        particles.Clear();
        engine::ParticleEmitParams params;
        params.Position = Vector3(0, 1, z);
        params.Velocity = Vector3(0.f);
        params.StartSize = 2.f;
        params.StartColor = Color{1, 0, 0, 1};
        particles.Emit(params, 1);
        const std::vector<std::uint8_t> pixels = Render();
        return At(pixels, camera.WorldToScreenPoint({0, 1, z})).r - base;
    };
    const int far = gain(-2.f);
    const int near = gain(-0.05f);
    const int behind = gain(1.5f);
    EXPECT_GT(far, 60);
    EXPECT_LT(near, far / 4) << "far " << far;
    EXPECT_GT(near, -3);
    EXPECT_LE(std::abs(behind), 2);
    EXPECT_EQ(Logged.Errors(), 0);
}

// White things at the same distance through the haze: a lit (emissive) card, an unlit one,
// an alpha-blended puff and a ribbon each read the same mix of white and the horizon's colour,
// nearly white near by and nearly the horizon far off.
TEST_F(LightingTest, ParticlesTrailsAndUnlitSurfacesFadeIntoTheHazeLikeLitOnes) {
    engine::SkyConfig& sky = CurrentScene().Service<engine::RenderSystem>().Sky;
    sky.HorizonColor = Color{0.25f, 0.45f, 0.85f, 1};
    sky.FogDistance = 20;
    engine::Camera& camera = Eye({0, 0, 0}, {0, 0, 1});
    camera.Clear = engine::CameraClear::SolidColor;
    // The puff's soft rim blends with what is behind it: the haze's own colour changes nothing.
    camera.ClearColor = sky.HorizonColor;
    engine::Material emissive;
    emissive.Color = Color{0, 0, 0, 1};
    emissive.SpecularColor = Color{0, 0, 0, 1};
    emissive.EmissionColor = Color{1, 1, 1, 1};
    engine::Material unlit;
    unlit.Unlit = true;
    unlit.Color = Color{1, 1, 1, 1};
    engine::Material ribbon;
    ribbon.Color = Color{1, 1, 1, 1};

    // Four directions 14 degrees apart, each thing a tenth of its distance across.
    const float angles[] = {-21, -7, 7, 21};
    const auto along = [&](int i, float distance) {
        const float a = angles[i] * engine::math::Deg2Rad;
        return Vector3(std::sin(a), 0, std::cos(a)) * distance;
    };
    engine::MeshRenderer& lit = Add("Lit", engine::MeshBuilder::Box(), emissive, {0, 0, 0});
    engine::MeshRenderer& flat = Add("Unlit", engine::MeshBuilder::Box(), unlit, {0, 0, 0});
    engine::SceneObject& smoke = CurrentScene().CreateObject("Puff");
    auto& puff = smoke.AddComponent<engine::ParticleSystem>();
    puff.Stop();
    puff.Blend = engine::EffectBlend::Alpha;
    engine::SceneObject& marks = CurrentScene().CreateObject("Ribbon");
    auto& trail = marks.AddComponent<engine::TrailRenderer>();
    trail.SharedMaterials = {&ribbon};
    trail.StartColor = trail.EndColor = Color{1, 1, 1, 1};
    trail.Time = 1000;
    trail.MinVertexDistance = 0.01f;

    struct Case {
        float Distance;        // m, FogDistance 20
        int LitBrightestAbove; // the lit card's red: near, white; far, the horizon's
        int LitBrightestBelow;
    };
    const Case cases[] = {{4, 225, 256}, {20, 150, 225}, {45, 0, 100}};
    for (const Case& c : cases) {
        const float size = c.Distance * 0.1f;
        for (int i = 0; i < 2; ++i) {
            engine::Transform& card = (i == 0 ? lit : flat).GetTransform();
            card.SetPosition(along(i, c.Distance));
            card.SetRotation(engine::math::LookRotation(along(i, 1)));
            card.SetLocalScale({size, size, 0.01f});
        }
        puff.Clear();
        engine::ParticleEmitParams params;
        params.Position = along(2, c.Distance);
        params.Velocity = Vector3(0.f);
        params.StartSize = size * 1.5f;
        params.StartColor = Color{1, 1, 1, 1};
        puff.Emit(params, 1);
        // A vertical ribbon laid over two frames, from below the point to above it.
        trail.StartWidth = trail.EndWidth = size;
        marks.GetTransform().SetPosition(along(3, c.Distance) - Vector3(0, size * 0.5f, 0));
        trail.Clear();
        Render();
        marks.GetTransform().SetPosition(along(3, c.Distance) + Vector3(0, size * 0.5f, 0));
        const std::vector<std::uint8_t> pixels = Render();

        const Pixel reference = At(pixels, camera.WorldToScreenPoint(along(0, c.Distance)));
        EXPECT_GT(reference.r, c.LitBrightestAbove) << c.Distance << " m";
        EXPECT_LT(reference.r, c.LitBrightestBelow) << c.Distance << " m";
        const char* names[] = {"lit", "unlit", "particle", "trail"};
        for (int i = 1; i < 4; ++i) {
            const Pixel p = At(pixels, camera.WorldToScreenPoint(along(i, c.Distance)));
            EXPECT_NEAR(p.r, reference.r, 4) << names[i] << " at " << c.Distance << " m";
            EXPECT_NEAR(p.g, reference.g, 4) << names[i] << " at " << c.Distance << " m";
            EXPECT_NEAR(p.b, reference.b, 4) << names[i] << " at " << c.Distance << " m";
        }
    }
    EXPECT_EQ(Logged.Errors(), 0);
}

// Additive sparks only add light, which the haze in front of them swallows: near by a spark
// shows bright on a black background, far off it adds nothing.
TEST_F(LightingTest, AdditiveParticlesVanishInTheHaze) {
    engine::SkyConfig& sky = CurrentScene().Service<engine::RenderSystem>().Sky;
    sky.FogDistance = 20;
    engine::Camera& camera = Eye({0, 0, 0}, {0, 0, 1});
    camera.Clear = engine::CameraClear::SolidColor;
    camera.ClearColor = Color{0, 0, 0, 1};
    engine::SceneObject& sparks = CurrentScene().CreateObject("Sparks");
    auto& particles = sparks.AddComponent<engine::ParticleSystem>();
    particles.Stop();
    particles.Blend = engine::EffectBlend::Additive;
    const auto gain = [&](float distance) {
        particles.Clear();
        engine::ParticleEmitParams params;
        params.Position = Vector3(0, 0, distance);
        params.Velocity = Vector3(0.f);
        params.StartSize = distance * 0.15f;
        params.StartColor = Color{1, 0.6f, 0.2f, 1};
        particles.Emit(params, 1);
        return At(Render(), camera.WorldToScreenPoint({0, 0, distance})).r;
    };
    EXPECT_GT(gain(3), 200);
    const int middle = gain(20);
    EXPECT_GT(middle, 60) << "a third of the light left at the fog distance";
    EXPECT_LT(middle, 200);
    EXPECT_LE(gain(80), 2);
    EXPECT_EQ(Logged.Errors(), 0);
}

// A lamp over a floor seen at a grazing angle: a mirroring coat sends most of the lamp's light
// away from the eye there (Fresnel), so a glossy floor takes less of it than a matte one, the
// more the glossier; looked at along the lamp's mirror image, the glossy floor shows it.
TEST_F(LightingTest, LampLightOnAGlossyCoatFollowsTheFresnelBalance) {
    CurrentScene().Service<engine::RenderSystem>().Sky.FogDistance = 0;
    engine::Material floor;
    floor.Color = Color{0.6f, 0.6f, 0.6f, 1};
    floor.SpecularColor = Color{0.3f, 0.3f, 0.3f, 1};
    floor.Shininess = 200;
    Add("Floor", engine::MeshBuilder::Plane({40, 40}), floor, {0, 0, 0});
    engine::SceneObject& lamp = CurrentScene().CreateObject("Lamp");
    lamp.GetTransform().SetPosition({0, 2, 0});
    auto& light = lamp.AddComponent<engine::Light>();
    light.Type = engine::LightType::Point;
    light.Range = 10;
    light.Intensity = 2;
    engine::Camera& camera = Eye({0, 0.35f, -7}, {0, 0, 0});
    camera.FieldOfView = 45;
    camera.Clear = engine::CameraClear::SolidColor;
    camera.ClearColor = Color{0, 0, 0, 1};
    // The floor under the lamp, seen at about 3 degrees: the coat mirrors most of the light.
    const Vector3 grazing = camera.WorldToScreenPoint({0, 0, 0});
    // Where the lamp's image lies for this eye: the point of the floor on the line from the
    // eye to the lamp's mirror image below the floor.
    const Vector3 image(0, -2, 0), eye(0, 0.35f, -7);
    const Vector3 mirrorPoint = eye + (image - eye) * (eye.y / (eye.y - image.y));
    const Vector3 mirrorSpot = camera.WorldToScreenPoint(mirrorPoint);
    const auto gains = [&](float reflectivity) {
        floor.Reflectivity = reflectivity;
        light.SetEnabled(false);
        const std::vector<std::uint8_t> dark = Render();
        light.SetEnabled(true);
        const std::vector<std::uint8_t> lit = Render();
        return std::pair(At(lit, grazing).Brightness() - At(dark, grazing).Brightness(),
                         At(lit, mirrorSpot).Brightness() - At(dark, mirrorSpot).Brightness());
    };
    const auto [matte, matteImage] = gains(0);
    EXPECT_GT(matte, 60) << "the lamp lights a matte floor";
    int previous = matte;
    for (float reflectivity : {0.05f, 0.3f, 1.f}) {
        const auto [glossy, image] = gains(reflectivity);
        EXPECT_LT(glossy, matte * 6 / 10) << "reflectivity " << reflectivity << ": matte " << matte;
        EXPECT_LE(glossy, previous) << "reflectivity " << reflectivity;
        previous = glossy;
        if (reflectivity == 1.f) {
            EXPECT_GT(image, matteImage + 60) << "the mirror shows the lamp";
        }
    }
    EXPECT_EQ(Logged.Errors(), 0);
}

// A lamp's pool of light on a floor at night fades out through the darkest shades. Drawn into
// the 8-bit image a device without float colour buffers gets, the fade keeps about as many
// shades, and no larger steps, as through half floats; 8 bits of linear light would leave the
// dark a handful of levels, with steps of 5 to 8 display levels between them.
TEST_F(LightingTest, TheEightBitImageKeepsDarkGradientsSmooth) {
    engine::SkyConfig& sky = CurrentScene().Service<engine::RenderSystem>().Sky;
    sky.AmbientIntensity = 0;
    sky.FogDistance = 0;
    engine::Material floor;
    floor.Color = Color{0.5f, 0.5f, 0.5f, 1};
    floor.SpecularColor = Color{0, 0, 0, 1};
    Add("Floor", engine::MeshBuilder::Plane({40, 40}), floor, {0, 0, 0});
    engine::SceneObject& lamp = CurrentScene().CreateObject("Lamp");
    lamp.GetTransform().SetPosition({0, 1, 0});
    auto& light = lamp.AddComponent<engine::Light>();
    light.Type = engine::LightType::Point;
    light.Range = 10;
    light.Intensity = 1;
    engine::Camera& camera = Eye({0, 12, -0.01f}, {0, 0, 0});
    camera.Clear = engine::CameraClear::SolidColor;
    camera.ClearColor = Color{0, 0, 0, 1};
    struct Bands {
        int Levels = 0;      // distinct display levels from 1 to 60 along the row
        // Between neighbouring lit pixels there. The step from black to the first shade is
        // left out: the GL's sRGB encoding has a linear toe where the display curve (a power
        // of 1 / 2.2) has none, so the 8-bit image's first shade shows some 6 levels up.
        int LargestStep = 0;
    };
    const auto measure = [&](bool eightBit) {
        TheWindow->BackEnd().SetEightBitImage(eightBit);
        const std::vector<std::uint8_t> pixels = Render();
        const Vector3 from = camera.WorldToScreenPoint({0, 0, 0});
        const Vector3 to = camera.WorldToScreenPoint({10, 0, 0});
        const int y = static_cast<int>(from.y);
        const int step = to.x > from.x ? 1 : -1;
        bool seen[256] = {};
        Bands bands;
        int previous = At(pixels, static_cast<int>(from.x), y).r;
        for (int x = static_cast<int>(from.x) + step; x != static_cast<int>(to.x) && x >= 0 && x < Width; x += step) {
            const int r = At(pixels, x, y).r;
            if (r <= 60 && previous <= 60 && r > 0 && previous > 0) {
                bands.LargestStep = std::max(bands.LargestStep, std::abs(r - previous));
            }
            if (r >= 1 && r <= 60) seen[r] = true;
            previous = r;
        }
        bands.Levels = static_cast<int>(std::count(std::begin(seen), std::end(seen), true));
        return bands;
    };
    const Bands half = measure(false);
    const Bands eight = measure(true);
    std::printf("dark fade: half floats %d levels, largest step %d; 8 bits %d levels, largest step %d\n",
                half.Levels, half.LargestStep, eight.Levels, eight.LargestStep);
    EXPECT_GT(half.Levels, 30) << "the row crosses the fade";
    EXPECT_LE(eight.LargestStep, std::max(half.LargestStep + 1, 3));
    EXPECT_GE(eight.Levels, half.Levels * 8 / 10);
    EXPECT_EQ(Logged.Errors(), 0);
}

// The whole frame on the 8-bit path: the sky, its reflection cube (made again in the 8-bit
// format), a mirror, lit paint, samples resolved and particles, without a device error and
// looking as it does through half floats.
TEST_F(LightingTest, TheEightBitImageDrawsTheSameFrameAsHalfFloats) {
    engine::Material mirror;
    mirror.Color = Color{0, 0, 0, 1};
    mirror.Shininess = 1024;
    mirror.Reflectivity = 1;
    Add("Mirror", engine::MeshBuilder::Sphere(1.f, 48, 32), mirror, {-1.2f, 0, 0});
    engine::Material paint;
    paint.Color = Color{0.1f, 0.3f, 0.8f, 1};
    paint.Reflectivity = 0.1f;
    Add("Paint", engine::MeshBuilder::Sphere(1.f, 48, 32), paint, {1.2f, 0, 0});
    Sun({0.4f, 0.8f, -0.5f}, 1.f);
    engine::SceneObject& smoke = CurrentScene().CreateObject("Smoke");
    auto& particles = smoke.AddComponent<engine::ParticleSystem>();
    particles.Stop();
    engine::ParticleEmitParams params;
    params.Position = Vector3(0, -1, -1);
    params.Velocity = Vector3(0.f);
    params.StartSize = 1.5f;
    params.StartColor = Color{0.8f, 0.8f, 0.8f, 0.8f};
    particles.Emit(params, 1);
    engine::Camera& camera = Eye({0, 0.5f, -6}, {0, 0, 0});
    const std::vector<std::uint8_t> half = Render();
    TheWindow->BackEnd().SetEightBitImage(true);
    const std::vector<std::uint8_t> eight = Render();
    const Vector3 points[] = {{-1.2f, 0.7f, -0.7f}, {-1.2f, -0.7f, -0.7f}, {1.2f, 0, -1}, {0, -1, -1}, {0, 2.5f, 2}};
    for (const Vector3& point : points) {
        const Pixel a = At(half, camera.WorldToScreenPoint(point));
        const Pixel b = At(eight, camera.WorldToScreenPoint(point));
        EXPECT_NEAR(a.r, b.r, 6) << point.x << ", " << point.y << ", " << point.z;
        EXPECT_NEAR(a.g, b.g, 6) << point.x << ", " << point.y << ", " << point.z;
        EXPECT_NEAR(a.b, b.b, 6) << point.x << ", " << point.y << ", " << point.z;
    }
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
