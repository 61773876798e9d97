/*
 * Loads materials, textures and a scene from the test content folder and checks that the values in
 * those files reach the fields of the loaded objects. The fixture registers the render types and
 * points the resource system at that folder before a test loads anything. One group of tests loads
 * single assets, with good and bad values, and counts the error lines in the log capture. The
 * other loads the Lamp scene and works its components: particles, animator reactions and clones.
 * Expected numbers mirror the content files, so a change there has to be matched here.
 */
#include "engine/render/RenderTypes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneSerializer.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Color;

class RenderTypesTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::RegisterRenderTypes();
        engine::RegisterRenderTypes(); // twice is harmless
        // Unload before switching folders, so that no asset from an earlier test is handed out
        // again and each test sees the error lines of its own loads.
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders(
            {std::filesystem::path(WHEELHOUSE_SOURCE_DIR) / "tests/engine/render/content"});
    }
    // The base tears down while the assets are still loaded; they go only afterwards.
    void TearDown() override {
        RuntimeFixture::TearDown();
        engine::Resources::UnloadAll();
    }
    // Gives false when the scene does not load. Callers wrap it in ASSERT_TRUE, because they
    // dereference the results of Find without a check.
    bool LoadLamp() { return engine::SceneSerializer::LoadScene(CurrentScene(), "scenes/Lamp"); }
};

TEST_F(RenderTypesTest, MaterialsAndTexturesLoadWithEveryField) {
    auto* glass = engine::Resources::Load<engine::Material>("materials/Glass");
    ASSERT_NE(glass, nullptr);
    // The inner parentheses are needed: the preprocessor would otherwise split the braced colour
    // at its commas into several macro arguments.
    EXPECT_EQ(glass->Color, (Color{0.6f, 0.7f, 0.8f, 0.4f}));
    EXPECT_TRUE(glass->Transparent);
    EXPECT_TRUE(glass->DoubleSided);
    EXPECT_FALSE(glass->Unlit);
    EXPECT_EQ(glass->Shininess, 96);
    // These two values are read by property name, not through a member of the material.
    EXPECT_EQ(glass->GetColor("_RimColor"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(glass->GetFloat("_Wear"), 0.25f);
    auto* lamp = engine::Resources::Load<engine::Material>("materials/LitLamp");
    ASSERT_NE(lamp, nullptr);
    // Emission may go above 1, so loading must not clamp it the way it clamps Reflectivity.
    EXPECT_EQ(lamp->GetColor("_EmissionColor"), (Color{2, 1.8f, 1.2f, 1}));
    ASSERT_NE(lamp->MainTexture, nullptr);
    EXPECT_EQ(lamp->MainTexture->Width, 2);
    EXPECT_FALSE(lamp->MainTexture->Smooth);
    EXPECT_TRUE(lamp->MainTexture->Repeat);
    // With four bytes per RGBA pixel, index 4 is the red byte of the second pixel.
    EXPECT_EQ(lamp->MainTexture->Pixels[4], 0);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(RenderTypesTest, AReflectivityOutsideZeroToOneIsClampedWithOneErrorLine) {
    struct Case {
        const char* Path;
        // The value left in the material after clamping to the nearer bound: 1.5 becomes 1 and
        // -0.2 becomes 0.
        float Kept;
        const char* Line;
    };
    const Case cases[] = {
        {"materials/BadReflectHigh", 1.f, "materials/BadReflectHigh: Reflectivity: 1.5 is outside 0..1; 1 is used"},
        {"materials/BadReflectLow", 0.f, "materials/BadReflectLow: Reflectivity: -0.2 is outside 0..1; 0 is used"}};
    for (const Case& c : cases) {
        auto* material = engine::Resources::Load<engine::Material>(c.Path);
        ASSERT_NE(material, nullptr) << c.Path;
        EXPECT_EQ(material->Reflectivity, c.Kept) << c.Path;
        // The whole line is matched, so rewording the message in the loader breaks this test.
        EXPECT_EQ(Logged.Count(engine::LogLevel::Error, c.Line), 1) << c.Path;
    }
    // The bad field does not stop the others from loading. Loading the same path a second time
    // must add no error line either, so the total below stays at 2, one for each file.
    EXPECT_EQ(engine::Resources::Load<engine::Material>("materials/BadReflectLow")->Shininess, 64);
    EXPECT_EQ(Logged.Errors(), 2);
}

TEST_F(RenderTypesTest, BadValuesGetOneErrorLineAndASafeValue) {
    auto* shine = engine::Resources::Load<engine::Material>("materials/BadShine");
    ASSERT_NE(shine, nullptr);
    // 0 lies below the range 1..1024, so the lower bound is kept.
    EXPECT_EQ(shine->Shininess, 1);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "materials/BadShine: Shininess: 0 is outside 1..1024; 1 is used"),
              1);
    auto* scale = engine::Resources::Load<engine::Material>("materials/BadScale");
    ASSERT_NE(scale, nullptr);
    // A negative scale has no nearest valid size to move to; it falls back to 0, which means the
    // mesh's own UVs.
    EXPECT_EQ(scale->TextureScale, 0);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "materials/BadScale: TextureScale: -2 must be 0 (mesh UVs) or a "
                                                    "positive size in metres; 0 is used"),
              1);
    ASSERT_NE(scale->NormalMap, nullptr); // the rest loads
    auto* texture = engine::Resources::Load<engine::Texture>("textures/Short");
    ASSERT_NE(texture, nullptr);
    // A 2 x 2 RGBA image needs 2 * 2 * 4 = 16 bytes and the file gives 4. The texture shrinks to
    // one pixel, so its width and its 4 bytes agree again.
    EXPECT_EQ(texture->Width, 1);
    EXPECT_EQ(texture->Pixels.size(), 4u);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error,
                           "textures/Short: Pixels: 4 bytes do not make a 2 x 2 RGBA image; a white pixel is used"),
              1);
}

TEST_F(RenderTypesTest, SceneComponentsLoadTheirDesignerFields) {
    ASSERT_TRUE(LoadLamp());
    // Checked before the components, so that a field rejected on loading shows up here first.
    EXPECT_EQ(Logged.Errors(), 0);
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->FieldOfView, 50);
    EXPECT_EQ(camera->Clear, engine::CameraClear::SolidColor);
    EXPECT_EQ(camera->Depth, 2);
    EXPECT_TRUE(camera->CullingMask.Contains(8));
    // One layer inside the mask and one outside it, so neither a full nor an empty mask would
    // pass.
    EXPECT_FALSE(camera->CullingMask.Contains(1));
    EXPECT_EQ(camera->Viewport, glm::vec4(0, 0, 0.5f, 1));

    auto* sun = CurrentScene().Find("Sun")->GetComponent<engine::Light>();
    EXPECT_EQ(sun->Type, engine::LightType::Directional);
    EXPECT_TRUE(sun->Shadows);

    auto* exhaust = CurrentScene().Find("Exhaust")->GetComponent<engine::ParticleSystem>();
    EXPECT_FALSE(exhaust->Looping);
    EXPECT_EQ(exhaust->StartLifetime, engine::MinMaxFloat(0.5f, 1.5f));
    EXPECT_TRUE(exhaust->StartSize.IsConstant());
    EXPECT_EQ(exhaust->StartSize.Constant(), 0.3f);
    EXPECT_EQ(exhaust->StartColor.Max, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(exhaust->Blend, engine::EffectBlend::Additive);
    EXPECT_EQ(exhaust->Shape.Type, engine::ParticleShape::Sphere);
    ASSERT_EQ(exhaust->Bursts.size(), 1u);
    // Loading alone starts nothing here. The test calls Play itself and lets one frame run before
    // it counts the particles.
    EXPECT_FALSE(exhaust->IsPlaying());
    exhaust->Play();
    Frames(1);
    EXPECT_EQ(exhaust->ParticleCount(), 12);

    auto* trail = CurrentScene().Find("Exhaust")->GetComponent<engine::TrailRenderer>();
    EXPECT_EQ(trail->Time, 0.5f);
    EXPECT_EQ(trail->EndColor, (Color{0, 0, 0, 0}));
}

TEST_F(RenderTypesTest, AnimatorReactionsToggleTheGlowAndSwapTheSlot) {
    ASSERT_TRUE(LoadLamp());
    engine::SceneObject* lamp = CurrentScene().Find("Lamp");
    auto* animator = lamp->GetComponent<engine::Animator>();
    auto* renderer = lamp->GetComponent<engine::MeshRenderer>();
    engine::Transform* glowTransform = lamp->GetTransform().Find("Glow");
    ASSERT_NE(glowTransform, nullptr);
    engine::SceneObject* glow = &glowTransform->GetObject();
    // Same path as the material in slot 0, so the pointer comparison below also shows that both
    // loads give one shared object.
    auto* glass = engine::Resources::Load<engine::Material>("materials/Glass");
    EXPECT_FALSE(renderer->CastShadows);
    ASSERT_EQ(renderer->SharedMaterials.size(), 2u);
    // The starting state matters: the glow has to be off here for the change below to prove
    // anything.
    EXPECT_FALSE(glow->ActiveSelf());

    // Set through the hash and read back by name, so both forms must reach the same parameter.
    animator->SetBool(engine::Animator::StringToHash("LightIsOn"), true);
    EXPECT_TRUE(animator->GetBool("LightIsOn"));
    // No frame runs between SetBool and this check, so the reaction has to take effect within the
    // call.
    EXPECT_TRUE(glow->ActiveSelf());
    // The emission colour identifies the lit material in slot 1, while slot 0 must keep its glass.
    EXPECT_EQ(renderer->SharedMaterials[1]->GetColor("_EmissionColor"), (Color{2, 1.8f, 1.2f, 1}));
    EXPECT_EQ(renderer->SharedMaterials[0].Get(), glass);
    animator->SetBool("LightIsOn", false);
    EXPECT_FALSE(glow->ActiveSelf());
}

TEST_F(RenderTypesTest, ClonesCarryEveryRenderField) {
    ASSERT_TRUE(LoadLamp());
    engine::SceneObject* exhaust = CurrentScene().Find("Exhaust");
    engine::SceneObject* copy = engine::Instantiate(exhaust);
    ASSERT_NE(copy, nullptr);
    auto* original = exhaust->GetComponent<engine::ParticleSystem>();
    auto* clone = copy->GetComponent<engine::ParticleSystem>();
    // Compared with the original rather than with literals, so these hold whatever the scene file
    // says.
    EXPECT_EQ(clone->StartLifetime, original->StartLifetime);
    EXPECT_EQ(clone->StartColor, original->StartColor);
    EXPECT_EQ(clone->Bursts.size(), 1u);
    EXPECT_EQ(clone->SizeOverLifetime.Keys.size(), 2u);
    EXPECT_EQ(copy->GetComponent<engine::TrailRenderer>()->MinVertexDistance, 0.2f);
    engine::SceneObject* lamp = engine::Instantiate(CurrentScene().Find("Lamp"));
    auto* animator = lamp->GetComponent<engine::Animator>();
    // The clone's reactions point into the clone.
    animator->SetBool("LightIsOn", true);
    EXPECT_TRUE(lamp->GetTransform().Find("Glow")->GetObject().ActiveSelf());
    // If the clone still pointed at the source's child, its SetBool would have switched on this
    // glow instead.
    EXPECT_FALSE(CurrentScene().Find("Lamp")->GetTransform().Find("Glow")->GetObject().ActiveSelf());
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
