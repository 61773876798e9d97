/*
 * Builds small windows in a test scene, damages them and compares what the renderer shows with
 * what was set up. MakeWindow wires a GlassDO to a two-slot renderer and a shard particle system
 * and returns pointers to the three, which the break-and-restore test and the car test then
 * inspect. Materials are compared by address, which tells the renderer's own copies from the
 * fixture's shared ones. The car test needs a sound fixture because it counts voices before and
 * after a break.
 */
#include "game/damage/GlassDO.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/fx/VehicleSFX.h"
#include "tests/fixtures/RuntimeFixture.h"
#include "tests/game/fx/SoundsFixture.h"

namespace game {
namespace {

using engine::Material;
using engine::SceneObject;

// A window with a paint slot 0 and its glass in slot 1, and shard particles on a child.
struct Window {
    GlassDO* Glass = nullptr;
    engine::MeshRenderer* Renderer = nullptr;
    engine::ParticleSystem* Shards = nullptr;
};

// The object stays inactive while its components are added and their fields set, so the
// initialisation on activation finds the material slots, the index and the particles in place.
// Activating earlier would initialise a half-built window. A null broken material is a supported
// input.
Window MakeWindow(engine::Scene& scene, Material& paint, Material& glass, Material* broken,
                  engine::Transform* parent = nullptr) {
    SceneObject& object = scene.CreateObject("Window", parent);
    object.SetActive(false);
    Window window;
    window.Renderer = &object.AddComponent<engine::MeshRenderer>();
    window.Renderer->SharedMaterials = {&paint, &glass};
    SceneObject& shards = scene.CreateObject("Shards", &object.GetTransform());
    window.Shards = &shards.AddComponent<engine::ParticleSystem>();
    // With playing on awake switched off, a playing system after the break can be credited to the
    // break itself.
    window.Shards->PlayOnAwake = false;
    window.Shards->Looping = false;
    window.Glass = &object.AddComponent<GlassDO>();
    window.Glass->GlassMaterialIndex = 1;
    window.Glass->BrokenGlassMaterial = broken;
    window.Glass->ShardsParticles = window.Shards;
    window.Glass->SoundShardsType = GlassShardsType::Medium;
    object.SetActive(true);
    return window;
}

class GlassDOTest : public testing_support::RuntimeFixture {
protected:
    Material Paint, Glass, Broken;
};

TEST_F(GlassDOTest, BreakingShowsTheBrokenGlassOrHidesAndRestoreUndoesIt) {
    struct Case {
        const char* Name;
        bool WithBrokenMaterial;
    };
    for (const Case& c : {Case{"broken-glass material", true}, Case{"no broken-glass material", false}}) {
        SCOPED_TRACE(c.Name);
        Window window = MakeWindow(CurrentScene(), Paint, Glass, c.WithBrokenMaterial ? &Broken : nullptr);
        GlassDO& glass = *window.Glass;

        // Initialisation holds the renderer's own copies and keeps the particles away.
        ASSERT_EQ(glass.Renderer.Get(), window.Renderer);
        ASSERT_EQ(glass.Materials.size(), 2u);
        // These addresses are kept from before the damage, so the later checks show that the very
        // same copies come back, not fresh ones.
        const Material* paintCopy = glass.Materials[0].Get();
        const Material* glassCopy = glass.DefaultGlassMaterial.Get();
        EXPECT_TRUE(window.Renderer->OwnsMaterial(paintCopy));
        EXPECT_TRUE(window.Renderer->OwnsMaterial(glassCopy));
        EXPECT_EQ(glass.Materials[1].Get(), glassCopy);
        EXPECT_FALSE(window.Shards->GetObject().ActiveSelf());
        EXPECT_EQ(glass.VehicleSFX.Get(), nullptr);

        // The damage adds up: 40 leaves the window intact, and the 60 below brings the total to
        // 100, the full health that RestoreObject is expected to give back.
        glass.SetDamage(40);
        EXPECT_TRUE(window.Renderer->Enabled());
        EXPECT_EQ(window.Renderer->SharedMaterials[1].Get(), glassCopy);
        EXPECT_FALSE(window.Shards->GetObject().ActiveSelf());

        glass.SetDamage(60);
        ASSERT_TRUE(glass.IsDead());
        // Without a broken material the whole renderer is turned off, which hides the paint too,
        // while both slots keep their copies. With one, the renderer stays on and slot 1 alone
        // changes.
        EXPECT_EQ(window.Renderer->Enabled(), c.WithBrokenMaterial);
        EXPECT_EQ(window.Renderer->SharedMaterials[0].Get(), paintCopy);
        // The broken glass is expected to be the shared material itself, not a copy owned by the
        // renderer.
        EXPECT_EQ(window.Renderer->SharedMaterials[1].Get(), c.WithBrokenMaterial ? &Broken : glassCopy);
        EXPECT_TRUE(window.Shards->GetObject().ActiveInHierarchy());
        EXPECT_TRUE(window.Shards->IsPlaying());

        glass.RestoreObject();
        EXPECT_EQ(glass.Health, 100);
        EXPECT_TRUE(window.Renderer->Enabled());
        EXPECT_EQ(window.Renderer->SharedMaterials[0].Get(), paintCopy);
        EXPECT_EQ(window.Renderer->SharedMaterials[1].Get(), glassCopy);
        EXPECT_FALSE(window.Shards->GetObject().ActiveSelf());
        EXPECT_FALSE(window.Shards->IsPlaying());
    }
    // The count covers both rows, so a window without a broken material must not log an error
    // either.
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(GlassDOTest, AGlassSlotOutsideTheMaterialsIsReportedOnceAndLeftAlone) {
    SceneObject& object = CurrentScene().CreateObject("Bad Window");
    object.SetActive(false);
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    // One material means slot 0 is the sole valid index, so index 1 below is one past the end.
    renderer.SharedMaterials = {&Glass};
    auto& glass = object.AddComponent<GlassDO>();
    glass.GlassMaterialIndex = 1;
    glass.BrokenGlassMaterial = &Broken;
    object.SetActive(true);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error,
                           "[GlassDO] Bad Window: GlassMaterialIndex 1 is not a slot of its renderer (1 materials)"),
              1);

    // Breaking and restoring both concern the glass slot, so they could repeat the report or write
    // past the list. The checks below expect one slot, still holding its own copy, and a total of
    // one error.
    glass.Kill();
    glass.RestoreObject();
    EXPECT_EQ(renderer.SharedMaterials.size(), 1u);
    EXPECT_EQ(renderer.SharedMaterials[0].Get(), glass.Materials[0].Get());
    EXPECT_EQ(Logged.Errors(), 1);
}

class GlassDOOnCarTest : public fxtest::SoundsFixture {
protected:
    Material Paint, Glass, Broken;
};

TEST_F(GlassDOOnCarTest, OnlyAWindowUnderACarAsksForTheShardSound) {
    CarController& car = ParkedCar();
    VehicleSFX* sfx = car.GetVehicleSFX();
    ASSERT_NE(sfx, nullptr);
    Frames(1, Step);

    struct Case {
        const char* Name;
        engine::Transform* Parent;
        GlassShardsType Type; // a different type per row, so the sound's own rate limit stays out of it
        bool Heard;
    };
    engine::Transform* body = car.GetTransform().Find("Body");
    ASSERT_NE(body, nullptr);
    const Case cases[] = {
        {"a window on the car's body", body, GlassShardsType::Hard, true},
        {"a window beside the car", nullptr, GlassShardsType::Easy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Window window = MakeWindow(CurrentScene(), Paint, Glass, &Broken, c.Parent);
        // MakeWindow sets Medium on the window, so the row's type has to replace it before the
        // break.
        window.Glass->SoundShardsType = c.Type;
        // The link to the car's sounds is already there after activation. It is found for a window
        // placed under the car's body and stays null for one without a parent.
        EXPECT_EQ(window.Glass->VehicleSFX.Get(), c.Heard ? sfx : nullptr);

        // Voices that already sound are counted first, so the check measures what Kill adds: one
        // for the window on the car, none for the other.
        const std::size_t voices = Audio().VoiceCount();
        window.Glass->Kill();
        EXPECT_EQ(Audio().VoiceCount(), voices + (c.Heard ? 1u : 0u));
        // Heard or not, the glass breaks the same way.
        EXPECT_EQ(window.Renderer->SharedMaterials[1].Get(), &Broken);
        EXPECT_TRUE(window.Shards->IsPlaying());
    }
}

} // namespace
} // namespace game
