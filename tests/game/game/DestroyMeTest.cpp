/*
 * Checks two components that remove their own object after a set time. One test loads the same
 * banner with either component in turn, looks at its hint child, then runs frames to just before
 * and just past the lifetime.
 */
#include "game/game/DestroyMe.h"
#include "game/game/DeleteMe.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/game/game/LevelFixture.h"

namespace {

class DestroyMeTest : public leveltest::LevelFixture {};

// DestroyMe goes 4 s after its object is created (showing its hint meanwhile), DeleteMe 3 s
// after it starts; both take their whole object with them.
TEST_F(DestroyMeTest, TimedRemovalTakesTheWholeObject) {
    struct Case {
        const char* Component;
        float Lifetime;     // s
        bool ShowsTheHint;
    };
    for (const Case& c : {Case{R"({"type": "DestroyMe", "delayCanvas": "#Banner/Hint"})", 4.f, true},
                          Case{R"({"type": "DeleteMe"})", 3.f, false}}) {
        SCOPED_TRACE(c.Component);
        engine::Runtime::Get().Reset();
        LoadObjects(std::string(R"({"name": "Banner", "components": [)") + c.Component +
                    R"(], "children": [{"name": "Hint", "active": false}]})");
        EXPECT_EQ(Logged.Errors(), 0);
        engine::SceneObject& banner = Object("Banner");
        engine::Transform* hint = banner.GetTransform().Children().front();
        EXPECT_EQ(hint->GetObject().ActiveSelf(), c.ShowsTheHint);
        // Adding 0.5 rounds to the nearest whole step: 4 / 0.02 gives 200 frames. The banner must
        // still be there after 198 and be gone by 202, which leaves two frames of slack either
        // way.
        const int frames = static_cast<int>(c.Lifetime / Step + 0.5f);
        Frames(frames - 2, Step);
        EXPECT_NE(CurrentScene().Find("Banner"), nullptr);
        Frames(4, Step);
        EXPECT_EQ(CurrentScene().Find("Banner"), nullptr);
        EXPECT_EQ(CurrentScene().Find("Banner/Hint"), nullptr);
    }
}

} // namespace
