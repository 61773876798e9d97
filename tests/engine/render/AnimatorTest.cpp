/*
 * Checks that setting a bool parameter runs the reactions listed for that value, and only when the
 * value really changes. The fixture builds a lamp with an inactive glow child and a renderer, then
 * gives the animator reactions that switch the glow and swap materials. The lamp is activated
 * last, so the animator starts with its lists filled. Tests drive it through SetBool and read the
 * outcome from the glow's active flag, the renderer's material slots and the log.
 */
#include "engine/render/Animator.h"

#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

class AnimatorTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        Lamp = &CurrentScene().CreateObject("Lamp");
        Glow = &CurrentScene().CreateObject("Glow", &Lamp->GetTransform());
        Glow->SetActive(false);
        Renderer = &Lamp->AddComponent<engine::MeshRenderer>();
        // One slot only, so the reaction that writes slot 2 has to extend the list.
        Renderer->SharedMaterials = {&Off};
        // Configured before it is created, as a loaded one would be.
        Lamp->SetActive(false);
        Animator = &Lamp->AddComponent<engine::Animator>();
        // Both start false, which agrees with the inactive glow and the Off material set above.
        Animator->Parameters = {{"LightIsOn", false}, {"IsBroken", false}};
        // An entry gives the parameter, the value that triggers it, the action, the object or
        // renderer it acts on, the slot and the material. Targets an action does not use stay
        // null.
        Animator->Reactions = {
            {"LightIsOn", true, engine::AnimatorAction::Activate, Glow, nullptr, 0, nullptr},
            {"LightIsOn", false, engine::AnimatorAction::Deactivate, Glow, nullptr, 0, nullptr},
            {"LightIsOn", true, engine::AnimatorAction::SetMaterial, nullptr, Renderer, 0, &On},
            {"LightIsOn", false, engine::AnimatorAction::SetMaterial, nullptr, Renderer, 0, &Off},
            {"IsBroken", true, engine::AnimatorAction::SetMaterial, nullptr, Renderer, 2, &Broken},
        };
        Lamp->SetActive(true);
    }
    engine::SceneObject* Lamp = nullptr;
    engine::SceneObject* Glow = nullptr;
    engine::MeshRenderer* Renderer = nullptr;
    engine::Animator* Animator = nullptr;
    // The renderer and the reactions refer to these by address, so they live in the fixture and
    // outlast the test body.
    engine::Material On, Off, Broken;
};

TEST_F(AnimatorTest, IdsAreStableHashesOfTheNames) {
    EXPECT_EQ(engine::Animator::StringToHash("LightIsOn"), engine::Animator::StringToHash("LightIsOn"));
    EXPECT_NE(engine::Animator::StringToHash("LightIsOn"), engine::Animator::StringToHash("IsBroken"));
    // The id is a signed int, so this unsigned value wraps: 2166136261 - 4294967296 = -2128831035.
    EXPECT_EQ(engine::Animator::StringToHash(""), static_cast<int>(2166136261u));
    EXPECT_TRUE(Animator->HasParameter(engine::Animator::StringToHash("IsBroken")));
    EXPECT_FALSE(Animator->HasParameter(engine::Animator::StringToHash("Speed")));
}

TEST_F(AnimatorTest, ReactionsRunWhenAParameterChangesToTheirValue) {
    struct Step {
        const char* Parameter;
        bool Value;
        bool GlowActive;
        const engine::Material* Slot0;
    };
    // The steps share one animator, so their order matters. When IsBroken turns true the light is
    // still off: the glow stays inactive and slot 0 keeps Off, because that reaction writes slot
    // 2.
    const Step steps[] = {
        {"LightIsOn", true, true, &On},    {"LightIsOn", true, true, &On}, // no change, nothing runs
        {"LightIsOn", false, false, &Off}, {"IsBroken", true, false, &Off}, {"LightIsOn", true, true, &On},
    };
    for (const Step& step : steps) {
        Animator->SetBool(step.Parameter, step.Value);
        EXPECT_EQ(Animator->GetBool(step.Parameter), step.Value);
        EXPECT_EQ(Glow->ActiveSelf(), step.GlowActive) << step.Parameter << " " << step.Value;
        EXPECT_EQ(Renderer->SharedMaterials[0].Get(), step.Slot0);
    }
    // The broken slot lies beyond the list: it grew to hold it.
    ASSERT_EQ(Renderer->SharedMaterials.size(), 3u);
    // The light was switched on once more after the break, and that wrote slot 0 without
    // disturbing this one.
    EXPECT_EQ(Renderer->SharedMaterials[2].Get(), &Broken);
}

TEST_F(AnimatorTest, RepeatingTheValueRunsNothing) {
    Animator->SetBool("LightIsOn", false); // already false: the deactivate reaction must not run
    // Switched on behind the animator's back as a marker: if the repeated false ran the deactivate
    // reaction, the glow would go off again.
    Glow->SetActive(true);
    Animator->SetBool("LightIsOn", false);
    EXPECT_TRUE(Glow->ActiveSelf());
}

TEST_F(AnimatorTest, UnknownParametersWarnAndChangeNothing) {
    Animator->SetBool("Speed", true);
    EXPECT_FALSE(Animator->GetBool("Speed"));
    // Exactly one warning, although the unknown name was used twice, by SetBool and by GetBool.
    EXPECT_EQ(Logged.Count(engine::LogLevel::Warning, "Animator on 'Lamp': parameter 'Speed' does not exist"), 1);
}

TEST_F(AnimatorTest, DefaultsApplyWithoutRunningReactions) {
    engine::SceneObject& other = CurrentScene().CreateObject("Other");
    other.SetActive(false);
    auto& animator = other.AddComponent<engine::Animator>();
    animator.Parameters = {{"LightIsOn", true}};
    animator.Reactions = {{"LightIsOn", false, engine::AnimatorAction::Deactivate, Glow, nullptr, 0, nullptr}};
    other.SetActive(true);
    // Switched on by hand so that the change from the default true to false has something to turn
    // off.
    Glow->SetActive(true);
    EXPECT_TRUE(animator.GetBool("LightIsOn"));
    animator.SetBool("LightIsOn", false);
    EXPECT_FALSE(Glow->ActiveSelf());
}

} // namespace
