/*
 * Drives lamps through switching, fading, breaking and repair, and checks that the switch state,
 * glass slot, emission, light source and animator agree. MakeLamp builds a lamp from a LampSetup,
 * prepares its fade and runs one frame, so tests begin with a started lamp. A swapped lamp shows
 * its state by changing the material in the glass slot, while a fading one keeps the lit material
 * there and changes the emission in a property block. Fades advance with frames, so the tests step
 * time by hand. The last test loads a lamp and a window from prefab data instead.
 */
#include "game/damage/LightObject.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data/Instantiate.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "engine/render/Animator.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "game/damage/DamageTypes.h"
#include "tests/fixtures/RuntimeFixture.h"
#include "tests/game/core/TempContent.h"

namespace game {
namespace {

using engine::Color;
using engine::Material;
using engine::SceneObject;

// Fade checks count in these steps: 7 frames make 0.14 s and 28 make 0.56 s.
constexpr float Frame = 0.02f; // s

// Emissions come from float arithmetic on fade steps and tints, so channels are compared with a
// small absolute tolerance instead of exactly.
void ExpectColor(const Color& actual, const Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

// The defaults describe a complete lamp that swaps materials and starts off. A test names just the
// fields it changes, as in {.Soft = true}.
struct LampSetup {
    bool Soft = false;
    bool EnableOnStart = false;
    bool WithRenderer = true;
    bool WithLight = true;
    bool WithAnimator = true;
    bool AnimatorKnowsLightIsOn = true;
    bool WithLitMaterial = true;
};

class LightObjectTest : public testing_support::RuntimeFixture {
protected:
    Material Glass, Lit, Broken;
    // The intensity fills the alpha as well as the colour, so a fade in keeps alpha 2 from its
    // first step. The off colour has alpha 1, which is also the alpha a fade out starts with.
    const Color LitEmission{2, 2, 2, 2}; // the default Intensity
    const Color OffEmission{0, 0, 0, 1};

    // A started lamp: glass in slot 0, a light source on the child "Beam", an animator with
    // "LightIsOn" and "IsBroken", and a broken-glass material. A fading lamp is prepared the
    // way the car's lighting does at its start, before the lamp's own start.
    LightObject& MakeLamp(const LampSetup& setup = {}) {
        SceneObject& object = CurrentScene().CreateObject("Lamp");
        // Activation waits until the fields below are filled in, since initialisation reads them.
        object.SetActive(false);
        if (setup.WithRenderer) object.AddComponent<engine::MeshRenderer>().SharedMaterials = {&Glass};
        if (setup.WithAnimator) {
            auto& animator = object.AddComponent<engine::Animator>();
            animator.Parameters = {{"IsBroken", false}};
            if (setup.AnimatorKnowsLightIsOn) animator.Parameters.push_back({"LightIsOn", false});
        }
        // The beam is created active, so seeing it off after the start means that the lamp turned
        // it off. When WithLight is false the lamp has no link to it and it stays on.
        SceneObject& beam = CurrentScene().CreateObject("Beam", &object.GetTransform());
        auto& light = beam.AddComponent<engine::Light>();
        auto& lamp = object.AddComponent<LightObject>();
        lamp.GlassMaterialIndex = 0;
        lamp.BrokenGlassMaterial = &Broken;
        lamp.IsSoftSwitch = setup.Soft;
        lamp.EnableOnStart = setup.EnableOnStart;
        if (setup.WithLight) lamp.LightGO = &light;
        if (setup.WithLitMaterial) lamp.OnLightMaterial = &Lit;
        object.SetActive(true);
        _Beam = &beam;
        // Swapped lamps get this call too, and it must leave them without a property block, as the
        // start-state test checks.
        lamp.TryInitSoftSwitch();
        // This frame runs the lamp's start, which applies EnableOnStart. Checks made before it
        // would see a lamp that has not taken its start state yet.
        Frames(1, Frame);
        return lamp;
    }

    bool BeamOn() const { return _Beam->ActiveSelf(); }
    // Needs a lamp with a renderer. Slot 0 matches the GlassMaterialIndex that MakeLamp sets.
    static Material* GlassSlot(const LightObject& lamp) { return lamp.Renderer->SharedMaterials[0].Get(); }
    // Reads the block the lamp keeps for itself, which holds a value even while the renderer draws
    // without a block, as it does with broken glass. Compare with DrawnBlock to learn what is
    // visible.
    static Color Emission(const LightObject& lamp) { return lamp.MaterialBlock.GetColor(lamp.EmissionColorPropertyID); }
    // The block the renderer draws with, or null without one.
    static const engine::MaterialPropertyBlock* DrawnBlock(const LightObject& lamp) {
        return lamp.Renderer->PropertyBlock();
    }
    static bool AnimatorSays(const LightObject& lamp, const char* parameter) {
        return lamp.LightsAnimator->GetBool(parameter);
    }

private:
    // Set anew by each MakeLamp call, so BeamOn answers for the lamp made last. A test that holds
    // two lamps at once cannot ask about the first one's beam.
    SceneObject* _Beam = nullptr;
};

TEST_F(LightObjectTest, TheStartStateIsAppliedWithoutAFade) {
    struct Case {
        const char* Name;
        bool Soft;
        bool On;
    };
    const Case cases[] = {
        {"swapped, off", false, false},
        {"swapped, on", false, true},
        {"fading, off", true, false},
        {"fading, on", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LightObject& lamp = MakeLamp({.Soft = c.Soft, .EnableOnStart = c.On});
        EXPECT_EQ(lamp.LightIsOn(), c.On);
        EXPECT_EQ(BeamOn(), c.On);
        EXPECT_EQ(AnimatorSays(lamp, "LightIsOn"), c.On);
        EXPECT_FALSE(lamp.SoftSwitchCoroutine.IsRunning());
        if (c.Soft) {
            // A fading lamp holds the lit material in its slot whether on or off, and the emission
            // alone makes the difference. That is why the slot check here does not depend on the
            // row.
            EXPECT_EQ(lamp.MaterialForSoftSwitch.Get(), &Lit);
            EXPECT_EQ(GlassSlot(lamp), &Lit);
            ExpectColor(Emission(lamp), c.On ? LitEmission : OffEmission);
            ASSERT_NE(DrawnBlock(lamp), nullptr);
            // The lamp's own block and the one drawn are checked separately, because a value that
            // was computed but not handed to the renderer would not be seen.
            ExpectColor(DrawnBlock(lamp)->GetColor(lamp.EmissionColorPropertyID), Emission(lamp));
            // A later initialisation (the lighting may ask again) keeps the emission.
            lamp.InitDamageObject();
            ExpectColor(Emission(lamp), c.On ? LitEmission : OffEmission);
        } else {
            EXPECT_TRUE(lamp.Renderer->OwnsMaterial(lamp.DefaultGlassMaterial.Get()));
            EXPECT_EQ(GlassSlot(lamp), c.On ? &Lit : lamp.DefaultGlassMaterial.Get());
            EXPECT_EQ(DrawnBlock(lamp), nullptr);
        }
    }
}

TEST_F(LightObjectTest, MaterialSwapShowsTheLitGlassAndTheLightOnlyWhileOn) {
    LightObject& lamp = MakeLamp();
    Material* glass = lamp.DefaultGlassMaterial.Get();
    // The steps run in order on one lamp, and each toggle depends on the state left by the step
    // before. Repeating "on" shows that Switch(true, false) sets a state, while the call without
    // arguments flips it.
    struct Step {
        const char* Name;
        void (*Act)(LightObject&);
        bool On;
    };
    const Step steps[] = {
        {"on", [](LightObject& l) { l.Switch(true, false); }, true},
        {"on again", [](LightObject& l) { l.Switch(true, false); }, true},
        {"toggled off", [](LightObject& l) { l.Switch(); }, false},
        {"toggled on", [](LightObject& l) { l.Switch(); }, true},
        {"off", [](LightObject& l) { l.Switch(false, false); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Act(lamp);
        EXPECT_EQ(lamp.LightIsOn(), step.On);
        EXPECT_EQ(GlassSlot(lamp), step.On ? &Lit : glass);
        EXPECT_EQ(BeamOn(), step.On);
        EXPECT_EQ(AnimatorSays(lamp, "LightIsOn"), step.On);
    }
}

TEST_F(LightObjectTest, FadesTakeAboutATenthOfASecondInAndHalfASecondOutFromWhite) {
    LightObject& lamp = MakeLamp({.Soft = true});

    lamp.Switch(true, false);
    // No frame has passed yet, so Switch itself must write the first emission of the fade: black,
    // with the alpha of the lit colour.
    ExpectColor(Emission(lamp), Color{0, 0, 0, 2});
    EXPECT_TRUE(lamp.SoftSwitchCoroutine.IsRunning());
    Frames(3, Frame);
    EXPECT_TRUE(lamp.SoftSwitchCoroutine.IsRunning());
    // After 3 frames, 0.06 s, the fade has to be visibly under way but short of 2. The loose
    // bounds avoid tying the test to one exact curve.
    EXPECT_GT(Emission(lamp).r, 0.5f);
    EXPECT_LT(Emission(lamp).r, 2.f);
    EXPECT_FALSE(BeamOn()); // the light comes on when the fade in ends
    Frames(4, Frame);       // 0.14 s in all
    EXPECT_FALSE(lamp.SoftSwitchCoroutine.IsRunning());
    ExpectColor(Emission(lamp), LitEmission);
    ExpectColor(DrawnBlock(lamp)->GetColor(lamp.EmissionColorPropertyID), LitEmission);
    EXPECT_TRUE(BeamOn());

    lamp.Switch(false, false);
    ExpectColor(Emission(lamp), Color{1, 1, 1, 1}); // not from the lit brightness
    EXPECT_FALSE(BeamOn());                         // the light goes at once
    // The two checkpoints bracket the half second: the fade must still run at 0.4 s and be over at
    // 0.56 s.
    Frames(20, Frame);                               // 0.4 s
    EXPECT_TRUE(lamp.SoftSwitchCoroutine.IsRunning());
    EXPECT_GT(Emission(lamp).r, 0.f);
    Frames(8, Frame); // 0.56 s in all
    EXPECT_FALSE(lamp.SoftSwitchCoroutine.IsRunning());
    ExpectColor(Emission(lamp), OffEmission);
    EXPECT_EQ(GlassSlot(lamp), &Lit); // fading never swaps the glass
}

// The tint colours a fade (an amber indicator glows amber); the alpha keeps the fade's.
TEST_F(LightObjectTest, TheEmissionTintColoursEveryStepOfAFade) {
    LightObject& lamp = MakeLamp({.Soft = true});
    lamp.EmissionTint = Color{1, 0.5f, 0.25f, 0.1f};
    lamp.Switch(true, false);
    Frames(7, Frame);
    // Tint times intensity gives 2 * 1, 2 * 0.5 and 2 * 0.25, so the colour is 2, 1, 0.5. The
    // tint's alpha of 0.1 is left out, otherwise the alpha here would be 0.2 instead of 2.
    ExpectColor(Emission(lamp), Color{2, 1, 0.5f, 2});
    lamp.Switch(false, false);
    // A fade out starts from white, so its first step is the tint's own colour with alpha 1.
    ExpectColor(Emission(lamp), Color{1, 0.5f, 0.25f, 1});
    Frames(10, Frame);
    const Color half = Emission(lamp);
    // Partway through, at 0.2 s, the ratios between channels are checked rather than their values.
    // They hold at whatever brightness the fade has reached.
    EXPECT_NEAR(half.g, half.r * 0.5f, 1e-5f);
    EXPECT_NEAR(half.b, half.r * 0.25f, 1e-5f);
}

TEST_F(LightObjectTest, SwitchingOnDuringAFadeOutFadesInFromTheStart) {
    LightObject& lamp = MakeLamp({.Soft = true, .EnableOnStart = true});
    lamp.Switch(false, false);
    // Five frames are 0.1 s, well inside the half-second fade out, so it is interrupted while
    // still running.
    Frames(5, Frame);
    // The handle is copied because the next Switch puts a new fade into SoftSwitchCoroutine.
    // Through the copy the test can still ask about the old one.
    const engine::RoutineHandle fadeOut = lamp.SoftSwitchCoroutine;
    ASSERT_TRUE(fadeOut.IsRunning());

    lamp.Switch(true, false);
    // The old fade has to end when the new one begins, or both would write the same emission in
    // turn.
    EXPECT_FALSE(fadeOut.IsRunning());
    EXPECT_TRUE(lamp.SoftSwitchCoroutine.IsRunning());
    // The fade in starts from black, not from the brightness the fade out had reached.
    ExpectColor(Emission(lamp), Color{0, 0, 0, 2});
    Frames(7, Frame);
    ExpectColor(Emission(lamp), LitEmission);
    EXPECT_TRUE(BeamOn());
}

TEST_F(LightObjectTest, ABrokenLampRefusesToSwitchOnButStillSwitchesOff) {
    for (const bool soft : {false, true}) {
        SCOPED_TRACE(soft ? "fading" : "swapped");
        {
            SCOPED_TRACE("unlit");
            LightObject& lamp = MakeLamp({.Soft = soft});
            // Taken before the break, so the check at the end shows that neither Kill nor the
            // refused switch touched the lamp's own emission.
            const Color emission = Emission(lamp);
            lamp.Kill();
            EXPECT_TRUE(AnimatorSays(lamp, "IsBroken"));
            lamp.Switch(true, false);
            // The refusal covers the state itself, not just the looks: LightIsOn stays false, so a
            // repair would not light the lamp afterwards.
            EXPECT_FALSE(lamp.LightIsOn());
            EXPECT_FALSE(lamp.SoftSwitchCoroutine.IsRunning());
            EXPECT_FALSE(BeamOn());
            EXPECT_FALSE(AnimatorSays(lamp, "LightIsOn"));
            EXPECT_EQ(GlassSlot(lamp), &Broken);
            ExpectColor(Emission(lamp), emission);
        }
        {
            SCOPED_TRACE("lit");
            LightObject& lamp = MakeLamp({.Soft = soft, .EnableOnStart = true});
            lamp.Kill();
            // Breaking takes the light, not the switch.
            EXPECT_TRUE(lamp.LightIsOn());
            EXPECT_FALSE(BeamOn());
            EXPECT_EQ(GlassSlot(lamp), &Broken);
            if (soft) {
                EXPECT_EQ(DrawnBlock(lamp), nullptr); // broken glass does not glow
            }

            lamp.Switch(false, false);
            EXPECT_FALSE(lamp.LightIsOn());
            if (soft) {
                // The fade out still runs on the lamp's own block although nothing of it is drawn.
                // After 28 frames, 0.56 s, that block holds the off colour, ready for the repair.
                ExpectColor(Emission(lamp), Color{1, 1, 1, 1});
                EXPECT_TRUE(lamp.SoftSwitchCoroutine.IsRunning());
                Frames(28, Frame);
                ExpectColor(Emission(lamp), OffEmission);
                EXPECT_EQ(DrawnBlock(lamp), nullptr);
            }

            // The switch made while broken reaches the animator with the repair.
            lamp.RestoreObject();
            EXPECT_FALSE(AnimatorSays(lamp, "IsBroken"));
            EXPECT_FALSE(AnimatorSays(lamp, "LightIsOn"));
            EXPECT_FALSE(BeamOn());
            EXPECT_EQ(GlassSlot(lamp), soft ? &Lit : lamp.DefaultGlassMaterial.Get());
            // The repair hands the block back to the renderer, now with the emission that was
            // reached while the lamp was broken.
            if (soft) ExpectColor(DrawnBlock(lamp)->GetColor(lamp.EmissionColorPropertyID), OffEmission);
        }
    }
}

TEST_F(LightObjectTest, RestoreBringsTheLampBackInLineWithItsSwitch) {
    struct Case {
        const char* Name;
        bool Soft;
        bool On;
        bool BrokenFirst; // else a whole-car repair restores an intact lamp
    };
    const Case cases[] = {
        {"swapped, lit, broken", false, true, true},   {"swapped, unlit, broken", false, false, true},
        {"swapped, lit, intact", false, true, false},  {"fading, lit, broken", true, true, true},
        {"fading, unlit, broken", true, false, true},  {"fading, lit, intact", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LightObject& lamp = MakeLamp({.Soft = c.Soft, .EnableOnStart = c.On});
        if (c.BrokenFirst) lamp.Kill();
        // Restoring has to follow the switch rather than reset it. A lit swapped lamp therefore
        // ends with the lit material in its slot, where a plain window would get its default glass
        // back.
        lamp.RestoreObject();
        EXPECT_EQ(lamp.Health, 100);
        EXPECT_EQ(lamp.LightIsOn(), c.On);
        EXPECT_EQ(BeamOn(), c.On);
        EXPECT_FALSE(AnimatorSays(lamp, "IsBroken"));
        EXPECT_EQ(AnimatorSays(lamp, "LightIsOn"), c.On);
        EXPECT_TRUE(lamp.Renderer->Enabled());
        if (c.Soft) {
            EXPECT_EQ(GlassSlot(lamp), &Lit);
            // Breaking a fading lamp takes the block away from the renderer, so its presence here
            // shows that the repair put it back. The intact row shows that restoring does not drop
            // it.
            ASSERT_NE(DrawnBlock(lamp), nullptr);
            ExpectColor(DrawnBlock(lamp)->GetColor(lamp.EmissionColorPropertyID), c.On ? LitEmission : OffEmission);
        } else {
            EXPECT_EQ(GlassSlot(lamp), c.On ? &Lit : lamp.DefaultGlassMaterial.Get());
        }
    }
}

TEST_F(LightObjectTest, MissingPiecesAreSkippedSilentlyAndTheLightStillFollows) {
    struct Case {
        std::string Name;
        LampSetup Setup;
        bool Inactive = false;
    };
    // Six gaps in two modes give twelve rows. The mode matters because fading and swapping use the
    // missing pieces in different ways.
    std::vector<Case> cases;
    for (const bool soft : {false, true}) {
        const std::string mode = soft ? "fading, " : "swapped, ";
        cases.push_back({mode + "no renderer", {.Soft = soft, .WithRenderer = false}});
        cases.push_back({mode + "no light source", {.Soft = soft, .WithLight = false}});
        cases.push_back({mode + "no animator", {.Soft = soft, .WithAnimator = false}});
        cases.push_back({mode + "an animator without LightIsOn", {.Soft = soft, .AnimatorKnowsLightIsOn = false}});
        cases.push_back({mode + "no lit material", {.Soft = soft, .WithLitMaterial = false}});
        cases.push_back({mode + "an inactive lamp", {.Soft = soft}, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LightObject& lamp = MakeLamp(c.Setup);
        // The lamp is deactivated after its start, so the row covers switching an object that was
        // set up normally. BeamOn reads the beam's own active flag, which an inactive parent does
        // not change.
        if (c.Inactive) lamp.GetObject().SetActive(false);
        // A child that is not the lamp's light source is left alone.
        const auto expectLight = [&](bool on) { EXPECT_EQ(BeamOn(), c.Setup.WithLight ? on : true); };

        lamp.Switch(true, false);
        // Ten frames, 0.2 s, outlast the fade in, so the light of a fading lamp is due by the next
        // check. The 30 frames further down, 0.6 s, do the same for the fade out.
        Frames(10, Frame);
        EXPECT_TRUE(lamp.LightIsOn());
        expectLight(true);
        if (c.Inactive && c.Setup.Soft) ExpectColor(Emission(lamp), LitEmission); // at once: nothing runs there
        lamp.Kill();
        expectLight(false);
        lamp.Switch(false, false);
        Frames(30, Frame);
        lamp.RestoreObject();
        expectLight(false);
        // No frame runs between this toggle and the check, so the call without arguments is
        // expected to bring the light at once even on a fading lamp. Switch(true, false) would
        // leave it off until the fade in ends.
        lamp.Switch();
        EXPECT_TRUE(lamp.LightIsOn());
        expectLight(true);
        // The message is streamed just when the check fails, and then the log has at least one
        // line, so front() is not called on an empty list.
        EXPECT_TRUE(Logged.Lines().empty()) << Logged.Lines().front().Message;
        CurrentScene().Destroy(lamp.GetObject());
        Frames(1, Frame);
    }
}

TEST_F(LightObjectTest, LampsAndWindowsLoadFromAPrefabByName) {
    // The prefab names its components by type, so both sets of types are registered before
    // anything is loaded.
    engine::RegisterRenderTypes();
    RegisterDamageTypes();
    gametest::TempContent content;
    content.Write("materials/Glass", R"({"type": "Material"})");
    content.Write("materials/GlassBroken", R"({"type": "Material"})");
    content.Write("materials/TailLightOn", R"({"type": "Material", "EmissionColor": [1, 0, 0]})");
    // Paths that begin with # point at objects inside the prefab, starting below its root. LightGO
    // and ShardsParticles name an object this way and end up holding its Light and its
    // ParticleSystem. Glow and Cracks start inactive, so finding them active later proves that the
    // lamp or its animator turned them on.
    content.Write("prefabs/Glazing", R"({"type": "Prefab", "root": {"name": "Glazing", "children": [
        {"name": "Tail Light", "components": [
            {"type": "MeshRenderer", "Materials": ["materials/Glass"]},
            {"type": "Animator", "Parameters": [{"Name": "LightIsOn"}, {"Name": "IsBroken"}],
             "Reactions": [{"Parameter": "IsBroken", "Value": true, "Action": "Activate", "Target": "#Tail Light/Cracks"},
                           {"Parameter": "IsBroken", "Value": false, "Action": "Deactivate", "Target": "#Tail Light/Cracks"}]},
            {"type": "LightObject", "Health": 20, "BrokenGlassMaterial": "materials/GlassBroken",
             "ShardsParticles": "#Tail Light/Shards", "GlassMaterialIndex": 0, "SoundShardsType": "Easy",
             "CarLightType": "Brake", "LightGO": "#Tail Light/Glow", "OnLightMaterial": "materials/TailLightOn",
             "IsSoftSwitch": true, "OnSwitchSpeed": 20, "OffSwitchSpeed": 4, "Intensity": 3, "EnableOnStart": true}],
         "children": [
            {"name": "Glow", "active": false, "components": [{"type": "Light", "Type": "Point", "Color": [1, 0, 0], "Range": 3}]},
            {"name": "Cracks", "active": false},
            {"name": "Shards", "components": [{"type": "ParticleSystem", "Looping": false, "PlayOnAwake": false,
                "Duration": 0.5, "StartLifetime": [0.6, 1.2], "StartSpeed": [1, 3], "StartSize": [0.02, 0.05],
                "GravityModifier": 1, "EmissionRateOverTime": 0, "Bursts": [{"Time": 0, "Count": 30}],
                "Shape": {"Type": "Box", "BoxSize": [1, 1, 1]}}]}]},
        {"name": "Windshield", "components": [
            {"type": "MeshRenderer", "Materials": ["materials/Glass"]},
            {"type": "GlassDO", "Health": 40, "BrokenGlassMaterial": "materials/GlassBroken", "SoundShardsType": "Hard"}]}]}})");
    SceneObject* root = engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/Glazing"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Logged.Errors(), 0);

    auto* lamp = root->GetTransform().Find("Tail Light")->GetObject().GetComponent<LightObject>();
    ASSERT_NE(lamp, nullptr);
    // InitHealth must take the loaded 20 and not the default of 100, because the data sets Health
    // before initialisation stores it.
    EXPECT_EQ(lamp->InitHealth, 20);
    EXPECT_EQ(lamp->CarLightType, CarLightType::Brake);
    EXPECT_EQ(lamp->SoundShardsType, GlassShardsType::Easy);
    EXPECT_NE(lamp->BrokenGlassMaterial.Get(), nullptr);
    ASSERT_NE(lamp->LightGO.Get(), nullptr);
    EXPECT_EQ(lamp->LightGO->GetObject().Name, "Glow");
    ASSERT_NE(lamp->ShardsParticles.Get(), nullptr);
    // The data does not mark Shards as inactive, so it is the lamp's initialisation that hides it.
    EXPECT_FALSE(lamp->ShardsParticles->GetObject().ActiveSelf());
    EXPECT_TRUE(lamp->IsSoftSwitch);
    EXPECT_EQ(lamp->OnSwitchSpeed, 20);
    EXPECT_EQ(lamp->OffSwitchSpeed, 4);
    EXPECT_EQ(lamp->Intensity, 3);
    EXPECT_TRUE(lamp->EnableOnStart);
    EXPECT_NE(lamp->LightsAnimator.Get(), nullptr);

    auto* window = root->GetTransform().Find("Windshield")->GetObject().GetComponent<GlassDO>();
    ASSERT_NE(window, nullptr);
    // Asking for a GlassDO must yield a plain window here, not a lamp.
    EXPECT_EQ(dynamic_cast<LightObject*>(window), nullptr);
    EXPECT_EQ(window->SoundShardsType, GlassShardsType::Hard);
    EXPECT_EQ(window->InitHealth, 40);

    // What the car's lighting will do at its start, then the lamp's own start and a break.
    lamp->TryInitSoftSwitch();
    Frames(1, Frame);
    EXPECT_TRUE(lamp->LightGO->GetObject().ActiveSelf());
    // Intensity 3 fills all four channels. The red EmissionColor of the lit material does not tint
    // the fade, since EmissionTint is not set in the data.
    ExpectColor(Emission(*lamp), Color{3, 3, 3, 3});
    lamp->Kill();
    // Cracks is switched on by the animator's reaction to IsBroken turning true, so this covers
    // the path from Kill through the animator to another object.
    EXPECT_TRUE(root->GetTransform().Find("Tail Light/Cracks")->GetObject().ActiveSelf());
    EXPECT_TRUE(lamp->ShardsParticles->IsPlaying());
    EXPECT_FALSE(lamp->LightGO->GetObject().ActiveSelf());
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
} // namespace game
