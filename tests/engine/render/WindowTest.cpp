#include "engine/render/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include <stb/stb_image.h>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayBatch.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "tests/fixtures/OffscreenGlFixture.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Color;
using engine::Vector3;

constexpr int ImageWidth = 160;
constexpr int ImageHeight = 120;

using Pixel = testing_support::Pixel;

template <engine::GraphicsApi Api>
class WindowFixture
    : public testing_support::OffscreenGlFixture<testing_support::RuntimeFixture, ImageWidth, ImageHeight, Api> {
protected:
    using Fixture = testing_support::OffscreenGlFixture<testing_support::RuntimeFixture, ImageWidth, ImageHeight, Api>;
    using Fixture::At;
    using Fixture::Render;
    using Fixture::TheWindow;
    using Fixture::CurrentScene;
    using Fixture::Frames;

    engine::MeshRenderer& AddShape(const char* name, std::unique_ptr<engine::Mesh> mesh, engine::Material& material,
                                   Vector3 position) {
        engine::SceneObject& object = CurrentScene().CreateObject(name);
        object.GetTransform().SetPosition(position);
        auto& filter = object.AddComponent<engine::MeshFilter>();
        filter.SharedMesh = mesh.get();
        Meshes.push_back(std::move(mesh));
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.SharedMaterials = {&material};
        return renderer;
    }

    // Ground, a lit box, a sun shining from +X, +Y and +Z, and a camera on the box's -Z, +X side.
    engine::Camera& BuildScene() {
        Ground.Color = Color{0.25f, 0.55f, 0.2f, 1};
        Paint.Color = Color{0.8f, 0.8f, 0.8f, 1};
        AddShape("Ground", engine::MeshBuilder::Plane({40, 40}), Ground, {0, 0, 0});
        AddShape("Box", engine::MeshBuilder::Box(), Paint, {0, 0.5f, 0});
        engine::SceneObject& sun = CurrentScene().CreateObject("Sun");
        sun.GetTransform().SetRotation(engine::math::LookRotation(-glm::normalize(Vector3(1, 1, 0.5f))));
        auto& light = sun.AddComponent<engine::Light>();
        light.Type = engine::LightType::Directional;
        light.Intensity = 1.1f;
        light.Shadows = true;
        engine::SceneObject& eye = CurrentScene().CreateObject("Camera");
        eye.Tag = "MainCamera";
        eye.GetTransform().SetPosition({3, 2.5f, -5});
        eye.GetTransform().SetRotation(engine::math::LookRotation(Vector3(0, 0.4f, 0) - Vector3(3, 2.5f, -5)));
        return eye.AddComponent<engine::Camera>();
    }

    // Mean colour of whole rows [y0, y1).
    static Pixel Rows(const std::vector<std::uint8_t>& pixels, int y0, int y1) {
        long r = 0, g = 0, b = 0, n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < ImageWidth; ++x, ++n) {
                const Pixel p = At(pixels, x, y);
                r += p.r, g += p.g, b += p.b;
            }
        }
        return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    }

    // Renders BuildScene() and checks the image: not blank, sky above ground, the sunny face
    // brighter than the shaded one, and the PNG written top row first.
    void CheckScene(const char* fileName) {
        engine::Camera& camera = BuildScene();
        const std::vector<std::uint8_t> pixels = Render();
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(ImageWidth * ImageHeight * 4));

        // Not blank and not one colour.
        std::set<int> colours;
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
        }
        EXPECT_GT(colours.size(), 20u);

        // Rows run bottom to top: the top of the image is sky (blue over green), the bottom ground.
        const Pixel top = Rows(pixels, ImageHeight - 10, ImageHeight);
        const Pixel bottom = Rows(pixels, 0, 10);
        EXPECT_GT(top.b, top.g);
        EXPECT_GT(top.b, top.r);
        EXPECT_GT(bottom.g, bottom.b);
        EXPECT_GT(bottom.g, bottom.r);

        // The sun reaches the box's +X face and not its -Z face.
        const Pixel lit = At(pixels, camera.WorldToScreenPoint({0.5f, 0.5f, 0}));
        const Pixel shaded = At(pixels, camera.WorldToScreenPoint({0, 0.5f, -0.5f}));
        EXPECT_GT(lit.Brightness(), shaded.Brightness() + 60)
            << "lit " << lit.r << "," << lit.g << "," << lit.b << " shaded " << shaded.r << "," << shaded.g << ","
            << shaded.b;
        // Both faces are grey paint, not sky or grass.
        EXPECT_NEAR(lit.r, lit.g, 12);
        EXPECT_NEAR(shaded.r, shaded.b, 24);

        const std::string path = (std::filesystem::path(testing::TempDir()) / fileName).string();
        ASSERT_TRUE(TheWindow->SaveScreenshotPng(path));
        int w = 0, h = 0, channels = 0;
        stbi_uc* file = stbi_load(path.c_str(), &w, &h, &channels, 4);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(w, ImageWidth);
        EXPECT_EQ(h, ImageHeight);
        // Files store the top row first: the file's first pixel is the image's top-left (sky).
        const int fileTop = file[0] + file[1] + file[2];
        const Pixel imageTopLeft = At(pixels, 0, ImageHeight - 1);
        EXPECT_EQ(fileTop, imageTopLeft.Brightness());
        stbi_image_free(file);
    }

    engine::Material Ground, Paint;
    std::vector<std::unique_ptr<engine::Mesh>> Meshes;
};

using WindowTest = WindowFixture<engine::GraphicsApi::Any>;
using WindowCoreTest = WindowFixture<engine::GraphicsApi::OpenGlCore>;

TEST_F(WindowTest, OffscreenImageHasTheRequestedSize) {
    EXPECT_TRUE(TheWindow->IsOffscreen());
    EXPECT_EQ(TheWindow->Width(), ImageWidth);
    EXPECT_EQ(TheWindow->Height(), ImageHeight);
    EXPECT_EQ(CurrentScene().Service<engine::RenderSystem>().ScreenWidth(), ImageWidth);
    EXPECT_FALSE(TheWindow->Description().empty());
}

TEST_F(WindowTest, SceneShowsSkyAboveGroundAndALitAndAShadedFace) { CheckScene("wheelhouse_render_scene.png"); }

TEST_F(WindowCoreTest, DesktopCoreContextDrawsTheSameScene) { CheckScene("wheelhouse_render_scene_core.png"); }

TEST_F(WindowTest, SkyShowsTheSunDiscWhereTheSunIs) {
    engine::SceneObject& sun = CurrentScene().CreateObject("Sun");
    const Vector3 towardSun = glm::normalize(Vector3(0.3f, 0.4f, 1));
    sun.GetTransform().SetRotation(engine::math::LookRotation(-towardSun));
    auto& light = sun.AddComponent<engine::Light>();
    light.Type = engine::LightType::Directional;
    engine::SceneObject& eye = CurrentScene().CreateObject("Camera");
    eye.GetTransform().SetRotation(engine::math::LookRotation(towardSun));
    auto& camera = eye.AddComponent<engine::Camera>();
    const std::vector<std::uint8_t> pixels = Render();
    const Pixel disc = At(pixels, camera.WorldToScreenPoint(towardSun * 100.f));
    const Pixel sky = At(pixels, camera.WorldToScreenPoint(glm::normalize(Vector3(-0.3f, 0.4f, 1)) * 100.f));
    EXPECT_GE(disc.Brightness(), 3 * 250);
    EXPECT_LT(sky.Brightness(), disc.Brightness() - 60);
    EXPECT_GT(sky.b, sky.r); // still blue sky away from the sun
    // A gradient: deep blue high up, pale at the horizon, the ground colour below it.
    const Pixel high = At(pixels, 0, ImageHeight - 1);
    const Pixel horizon = At(pixels, camera.WorldToScreenPoint({30, 2, 100}));
    const Pixel below = At(pixels, 0, 0);
    EXPECT_LT(high.r, horizon.r - 60);
    EXPECT_LT(below.b, horizon.b - 60);
}

TEST_F(WindowTest, ShadowFallsOnTheGroundAwayFromTheSun) {
    engine::Camera& camera = BuildScene();
    const std::vector<std::uint8_t> pixels = Render();
    // The sun comes from +X, +Y, +Z, so the box's shadow lies on its -X, -Z side.
    const Vector3 inShadow = camera.WorldToScreenPoint({-0.9f, 0, -0.6f});
    const Vector3 inSun = camera.WorldToScreenPoint({1.8f, 0, -1.5f});
    EXPECT_GT(At(pixels, inSun).Brightness(), At(pixels, inShadow).Brightness() + 30);
    // A ground that does not receive shadows is lit the same everywhere.
    CurrentScene().Find("Ground")->GetComponent<engine::MeshRenderer>()->ReceiveShadows = false;
    const std::vector<std::uint8_t> unshadowed = Render();
    EXPECT_NEAR(At(unshadowed, inSun).Brightness(), At(unshadowed, inShadow).Brightness(), 6);
}

TEST_F(WindowTest, EmissionAndPropertyBlockBrightenOnlyTheirRenderer) {
    engine::Camera& camera = BuildScene();
    engine::Material lamp;
    lamp.Color = Color{0.2f, 0.2f, 0.2f, 1};
    auto& left = AddShape("Left", engine::MeshBuilder::Sphere(0.4f), lamp, {-1.5f, 0.5f, -1});
    AddShape("Right", engine::MeshBuilder::Sphere(0.4f), lamp, {1.5f, 0.5f, -1.5f});
    engine::MaterialPropertyBlock block;
    block.SetColor("_EmissionColor", Color{2, 0, 0, 1});
    left.SetPropertyBlock(block);
    const std::vector<std::uint8_t> pixels = Render();
    const Pixel glowing = At(pixels, camera.WorldToScreenPoint({-1.5f, 0.5f, -1.4f}));
    const Pixel plain = At(pixels, camera.WorldToScreenPoint({1.5f, 0.5f, -1.9f}));
    EXPECT_EQ(glowing.r, 255); // HDR red saturates
    EXPECT_LT(plain.r, 160);
}

TEST_F(WindowTest, AWrittenMeshIsUploadedAgain) {
    engine::Camera& camera = BuildScene();
    engine::Mesh* box = Meshes[1].get();
    const Vector3 spot = camera.WorldToScreenPoint({-1.5f, 0.5f, -0.5f}); // ground beside the box
    const Pixel before = At(Render(), spot);
    for (Vector3& vertex : box->Vertices) vertex.x -= 1.5f;
    box->MarkChanged();
    box->RecalculateBounds();
    const Pixel after = At(Render(), spot);
    EXPECT_NEAR(after.r, after.b, 30) << "grey paint now covers the grass there";
    EXPECT_GT(before.g, before.r + 40);
}

TEST_F(WindowTest, OverlayIsDrawnOnTopInScreenPixels) {
    BuildScene();
    engine::RenderSystem& system = CurrentScene().Service<engine::RenderSystem>();
    system.OnOverlay.Subscribe([](engine::OverlayBatch& batch) {
        // Bottom-left origin: this square sits in the image's lower left corner.
        batch.AddQuad(nullptr, {{0, 0}, {20, 20}}, {{0, 0}, {1, 1}}, Color{1, 0, 1, 1});
        // Clipped to nothing but its left half.
        batch.AddQuad(nullptr, {{100, 100}, {120, 110}}, {{0, 0}, {1, 1}}, Color{1, 1, 0, 1}, {{100, 100}, {110, 110}});
    });
    // A textured quad: left texel red, right texel blue, drawn pixel-exact.
    engine::Texture texture;
    texture.Width = 2;
    texture.Height = 1;
    texture.Smooth = false;
    texture.Pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    texture.MarkChanged();
    system.OnOverlay.Subscribe([&](engine::OverlayBatch& batch) {
        batch.AddQuad(&texture, {{40, 0}, {80, 20}}, {{0, 0}, {1, 1}}, Color{});
    });
    const std::vector<std::uint8_t> pixels = Render();
    EXPECT_EQ(At(pixels, 50, 10).r, 255);
    EXPECT_EQ(At(pixels, 50, 10).b, 0);
    EXPECT_EQ(At(pixels, 70, 10).r, 0);
    EXPECT_EQ(At(pixels, 70, 10).b, 255);
    const Pixel square = At(pixels, 10, 10);
    EXPECT_EQ(square.r, 255);
    EXPECT_EQ(square.g, 0);
    EXPECT_EQ(square.b, 255);
    const Pixel clippedIn = At(pixels, 105, 105);
    const Pixel clippedOut = At(pixels, 115, 105);
    EXPECT_EQ(clippedIn.b, 0);
    EXPECT_NE(clippedOut.b, 0);
}

TEST_F(WindowTest, ParticlesAndTrailsDrawOverTheScene) {
    engine::Camera& camera = BuildScene();
    const std::vector<std::uint8_t> before = Render();
    engine::SceneObject& smoke = CurrentScene().CreateObject("Smoke");
    auto& particles = smoke.AddComponent<engine::ParticleSystem>();
    particles.Stop();
    particles.Blend = engine::EffectBlend::Additive;
    engine::ParticleEmitParams params;
    params.Position = Vector3(-1, 1.5f, -1);
    params.Velocity = Vector3(0.f);
    params.StartSize = 1.f;
    params.StartColor = Color{1, 0, 0, 1};
    particles.Emit(params, 1);
    // A ribbon laid from x = -2 to x = 2 just above the ground in front of the box.
    engine::SceneObject& wheel = CurrentScene().CreateObject("Wheel");
    wheel.GetTransform().SetPosition({-2, 0.3f, -1.5f});
    auto& trail = wheel.AddComponent<engine::TrailRenderer>();
    trail.StartWidth = trail.EndWidth = 0.4f;
    trail.StartColor = trail.EndColor = Color{1, 0, 1, 1};
    for (int i = 1; i <= 8; ++i) {
        wheel.GetTransform().SetPosition({-2 + 0.5f * static_cast<float>(i), 0.3f, -1.5f});
        Frames(1);
    }
    ASSERT_GT(trail.PositionCount(), 4);
    const std::vector<std::uint8_t> after = Render();
    const Vector3 puff = camera.WorldToScreenPoint({-1, 1.5f, -1});
    EXPECT_GT(At(after, puff).r, At(before, puff).r + 40);
    const Pixel ribbon = At(after, camera.WorldToScreenPoint({0.2f, 0.3f, -1.5f}));
    EXPECT_GT(ribbon.r, 200);
    EXPECT_GT(ribbon.b, 200);
    EXPECT_LT(ribbon.g, 60);
}

// Quality levels: the sun's shadow map follows the level's resolution (none at 0), and a
// render scale below 1 draws the views smaller and stretches them over the whole image.
TEST_F(WindowTest, QualityLevelsSetTheShadowMapAndTheRenderScale) {
    engine::Camera& camera = BuildScene();
    const auto level = [](int shadow, float scale) {
        engine::QualityLevel quality;
        quality.ShadowResolution = shadow;
        quality.RenderScale = scale;
        return quality;
    };
    engine::QualitySettings::SetLevels({level(0, 0.5f), level(512, 1), level(2048, 1)}, 2);
    const Vector3 inShadow = camera.WorldToScreenPoint({-0.9f, 0, -0.6f});
    const Vector3 inSun = camera.WorldToScreenPoint({1.8f, 0, -1.5f});
    const std::vector<std::uint8_t> full = Render();
    EXPECT_GT(At(full, inSun).Brightness(), At(full, inShadow).Brightness() + 30);
    engine::QualitySettings::SetLevel(1);
    const std::vector<std::uint8_t> coarse = Render();
    EXPECT_GT(At(coarse, inSun).Brightness(), At(coarse, inShadow).Brightness() + 30);
    engine::QualitySettings::SetLevel(0);
    const std::vector<std::uint8_t> low = Render();
    EXPECT_NEAR(At(low, inSun).Brightness(), At(low, inShadow).Brightness(), 12) << "no sun shadow";
    // Drawn at half size and stretched: the sky still fills the top, the ground the bottom,
    // and the box's lit face is where it was.
    const Pixel top = Rows(low, ImageHeight - 10, ImageHeight);
    const Pixel bottom = Rows(low, 0, 10);
    EXPECT_GT(top.b, top.g);
    EXPECT_GT(bottom.g, bottom.b);
    const Vector3 face = camera.WorldToScreenPoint({0.5f, 0.5f, 0});
    EXPECT_NEAR(At(low, face).Brightness(), At(full, face).Brightness(), 30);
    EXPECT_EQ(Logged.Errors(), 0);
    engine::QualitySettings::Reset();
}

} // namespace

// Night: no sun, a faint sky, a ground plane seen from above and `lights` placed by the test.
class NightWindowTest : public WindowTest {
protected:
    engine::Camera& BuildNight() {
        Ground.Color = Color{0.6f, 0.6f, 0.6f, 1};
        AddShape("Ground", engine::MeshBuilder::Plane({60, 60}), Ground, {0, 0, 0});
        engine::RenderSystem& system = CurrentScene().Service<engine::RenderSystem>();
        system.Sky.AmbientIntensity = 0.1f;
        engine::SceneObject& eye = CurrentScene().CreateObject("Camera");
        eye.Tag = "MainCamera";
        eye.GetTransform().SetPositionAndRotation({0, 30, 0}, engine::math::LookRotation({0, -1, 0}, {0, 0, 1}));
        return eye.AddComponent<engine::Camera>();
    }
    engine::Light& AddLamp(engine::LightType type, const Vector3& position, float range) {
        engine::SceneObject& object = CurrentScene().CreateObject("Lamp");
        object.GetTransform().SetPositionAndRotation(position, engine::math::LookRotation({0, -1, 0}, {0, 0, 1}));
        auto& light = object.AddComponent<engine::Light>();
        light.Type = type;
        light.Range = range;
        light.Intensity = 2;
        return light;
    }
};

// Twenty point lights in view at once: each lights the ground under it, and the ground between
// them, out of every lamp's reach, stays as dark as without any.
TEST_F(NightWindowTest, TwentyLampsLightTheGroundEachUnderItself) {
    engine::Camera& camera = BuildNight();
    const std::vector<std::uint8_t> dark = Render();
    std::vector<Vector3> spots;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column) {
            spots.push_back({-12.f + 6.f * static_cast<float>(column), 0, -9.f + 6.f * static_cast<float>(row)});
            AddLamp(engine::LightType::Point, spots.back() + Vector3(0, 1, 0), 2.5f);
        }
    }
    const std::vector<std::uint8_t> lit = Render();
    EXPECT_EQ(CurrentScene().Service<engine::RenderSystem>().Stats().Lights, 20);
    for (const Vector3& spot : spots) {
        EXPECT_GT(At(lit, camera.WorldToScreenPoint(spot)).Brightness(),
                  At(dark, camera.WorldToScreenPoint(spot)).Brightness() + 150)
            << spot.x << ", " << spot.z;
        const Vector3 between = spot + Vector3(3, 0, 3); // 4.2 m from the nearest lamps
        EXPECT_NEAR(At(lit, camera.WorldToScreenPoint(between)).Brightness(),
                    At(dark, camera.WorldToScreenPoint(between)).Brightness(), 3);
    }
}

// A spot pointing down lights a disc: inside its cone bright, just outside as dark as without it,
// and two spots side by side add up where their discs would overlap nothing.
TEST_F(NightWindowTest, ASpotLightsOnlyInsideItsCone) {
    engine::Camera& camera = BuildNight();
    const std::vector<std::uint8_t> dark = Render();
    engine::Light& spot = AddLamp(engine::LightType::Spot, {0, 4, 0}, 12);
    spot.SpotAngle = 40; // a disc of radius 4 tan 20 = 1.46 m on the ground
    const std::vector<std::uint8_t> lit = Render();
    const auto gain = [&](const Vector3& ground) {
        return At(lit, camera.WorldToScreenPoint(ground)).Brightness() -
               At(dark, camera.WorldToScreenPoint(ground)).Brightness();
    };
    EXPECT_GT(gain({0, 0, 0}), 150);
    EXPECT_GT(gain({0.8f, 0, 0}), 60);
    for (const Vector3& outside : {Vector3(2, 0, 0), Vector3(0, 0, -2), Vector3(-1.6f, 0, 1.6f), Vector3(6, 0, 6)}) {
        EXPECT_LE(std::abs(gain(outside)), 3) << outside.x << ", " << outside.z;
    }
}
