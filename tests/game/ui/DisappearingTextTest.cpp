/*
 * Checks that a label fades out and is removed once the trigger event named in its settings
 * arrives. The fixture builds a scene from JSON in which a ball falls through a trigger box. The
 * test steps frames until the fade's coroutine appears, then follows the label's alpha by counting
 * frames.
 */
#include "game/ui/DisappearingText.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/data/SceneSerializer.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/UiTypes.h"
#include "game/ui/HudTypes.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using Action = game::DisappearingText::DisappearAction;

class DisappearingTextTest : public testing_support::RuntimeFixture {
protected:
    static constexpr float Step = 0.02f;

    // The scene document names its components by string, so their types are registered before Load
    // runs.
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::RegisterPhysicsTypes();
        game::RegisterHudTypes();
    }
    // A 2 m trigger box at the origin with its fading label, and a ball dropped through it
    // from 3 m.
    game::DisappearingText& Load(const std::string& action) {
        // The action is spliced into the JSON unescaped, so it has to be a plain enum name.
        const engine::Json document = engine::Json::parse(R"({"type": "Scene", "objects": [
          {"name": "Sign", "components": [
             {"type": "BoxCollider", "IsTrigger": true, "Size": [2, 2, 2]},
             {"type": "DisappearingText", "Text": "#Sign/Label", "Action": ")" + action + R"("}],
           "children": [{"name": "Label", "components": [{"type": "Text", "Text": "Drive on"}]}]},
          {"name": "Ball", "position": [0, 3, 0], "components": [
             {"type": "SphereCollider", "Radius": 0.25}, {"type": "Rigidbody", "Mass": 1}]}
        ]})");
        engine::LoadContext context("tests/Sign");
        EXPECT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), document, context));
        EXPECT_EQ(Logged.Errors(), 0);
        return *CurrentScene().Find("Sign")->GetComponent<game::DisappearingText>();
    }
};

TEST_F(DisappearingTextTest, TheChosenTriggerEventFadesTheTextOnceAndRemovesIt) {
    struct Case {
        const char* Name;
        Action Expected;
        bool StartsInside; // the ball overlaps the box when the fade starts
    };
    for (const Case& c : {Case{"OnTriggerEnter", Action::OnTriggerEnter, true},
                          Case{"OnTriggerExit", Action::OnTriggerExit, false}}) {
        SCOPED_TRACE(c.Name);
        engine::Runtime::Get().Reset();
        game::DisappearingText& sign = Load(c.Name);
        EXPECT_EQ(sign.Action, c.Expected);
        EXPECT_EQ(sign.DisappearTime, 3.f);
        const engine::Transform& ball = CurrentScene().Find("Ball")->GetTransform();
        engine::Text* label = sign.Text.Get();
        ASSERT_NE(label, nullptr);

        int frames = 0;
        // At 9.81 m/s² the ball touches the box after falling 1.75 m, about 30 frames, and leaves
        // it after 4.25 m, about 47. The cap of 100 ends the loop if no fade starts.
        while (sign.DisappearCoroutine.State() == nullptr && frames < 100) {
            Frames(1, Step);
            ++frames;
        }
        ASSERT_TRUE(sign.DisappearCoroutine.IsRunning());
        const float y = ball.Position().y;
        // Half the box height, 1, plus the ball's radius, 0.25, gives the limit of 1.25.
        EXPECT_EQ(y > -1.25f && y < 1.25f, c.StartsInside) << "ball at " << y;
        const auto fade = sign.DisappearCoroutine.State();

        // Halfway through: about half transparent; a second touch changes nothing.
        Frames(74, Step);
        // 74 frames of 0.02 s are 1.48 s of 3 s, so alpha is near 0.51.
        EXPECT_NEAR(label->Color.a, 0.5f, 0.02f);
        sign.OnTriggerEnter(*CurrentScene().Find("Ball")->GetComponent<engine::SphereCollider>());
        sign.OnTriggerExit(*CurrentScene().Find("Ball")->GetComponent<engine::SphereCollider>());
        // An unchanged state object shows that the running fade was not restarted.
        EXPECT_EQ(sign.DisappearCoroutine.State(), fade);

        // Still there at 2.9 s, gone by 3.1 s.
        Frames(70, Step);
        ASSERT_NE(CurrentScene().Find("Sign/Label"), nullptr);
        EXPECT_GT(label->Color.a, 0.f);
        // 144 frames, 2.88 s, have passed; ten more make 3.08 s. After them the label is looked up
        // by path, because its pointer no longer leads to a live object.
        Frames(10, Step);
        EXPECT_EQ(CurrentScene().Find("Sign/Label"), nullptr);
        EXPECT_FALSE(sign.Text);
        EXPECT_FALSE(sign.DisappearCoroutine.IsRunning());
        EXPECT_NE(CurrentScene().Find("Sign"), nullptr) << "only the text's object goes";
    }
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
