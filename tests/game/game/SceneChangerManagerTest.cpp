#include "game/game/SceneChangerManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "tests/game/game/LevelFixture.h"

namespace {

class SceneChangerManagerTest : public leveltest::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        // Four entries cover the indices 0 to 3 that the tests ask for.
        StandInBuildList(4);
    }
    // `fields` is pasted after a comma in the component's JSON, so it must hold at least one
    // field.
    game::SceneChangerManager& Load(const std::string& fields) {
        LoadObjects(R"({"name": "Flow", "components": [{"type": "SceneChangerManager", )" + fields + "}]}");
        EXPECT_EQ(Logged.Errors(), 0);
        return Part<game::SceneChangerManager>("Flow");
    }
};

TEST_F(SceneChangerManagerTest, ButtonsLoadTheSceneByBuildIndexAtTheEndOfTheFrame) {
    struct Case {
        const char* Calls; // the button's designer-bound calls
        const char* Expected;
    };
    // The first call carries no argument and uses sceneNumber, 2. The last passes 0, which must
    // count as a real index and not fall back to 2.
    const Case cases[] = {
        {R"([{"Target": "#Flow:SceneChangerManager", "Method": "SceneChanger"}])", "scenes/Scene2"},
        {R"([{"Target": "#Flow:SceneChangerManager", "Method": "SceneChangerWithValue", "Argument": 3, "HasArgument": true}])",
         "scenes/Scene3"},
        {R"([{"Target": "#Flow:SceneChangerManager", "Method": "SceneChangerWithValue", "Argument": 0, "HasArgument": true}])",
         "scenes/Scene0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Calls);
        engine::Runtime::Get().Reset();
        Loaded.clear();
        LoadObjects(std::string(R"({"name": "Flow", "components": [{"type": "SceneChangerManager", "sceneNumber": 2}]},
                                  {"name": "Button", "components": [{"type": "Button", "Calls": )") + c.Calls + "}]}");
        ASSERT_EQ(Logged.Errors(), 0);
        Frames(1, Step);
        Part<engine::Button>("Button").Click();
        // The click only requests the load; the name appears once the next frame has run.
        EXPECT_TRUE(Loaded.empty());
        Frames(1, Step);
        EXPECT_EQ(Loaded, std::vector<std::string>{c.Expected});
    }
}

TEST_F(SceneChangerManagerTest, AutoNextLoadsByItselfAfterItsDelay) {
    Load(R"("sceneNumber": 1, "isAutoNext": true, "autoNextTime": 1.5)");
    // 74 frames of 0.02 s make 1.48 s, just short of the delay; three more reach 1.54 s.
    Frames(74, Step);
    EXPECT_TRUE(Loaded.empty());
    Frames(3, Step);
    EXPECT_EQ(Loaded, std::vector<std::string>{"scenes/Scene1"});
}

TEST_F(SceneChangerManagerTest, WithoutAutoNextNothingLoads) {
    Load(R"("sceneNumber": 1, "isAutoNext": false, "autoNextTime": 0.1)");
    Frames(100, Step);
    EXPECT_TRUE(Loaded.empty());
}

} // namespace
