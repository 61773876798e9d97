// Every scene of the build list drawn through OpenGL at every quality level of the content's
// settings: the device reports no fault after any pass of any frame, and the shaders compiled
// and linked without an error in their logs. Skipped without a GL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "engine/data/BuildList.h"
#include "engine/data/SceneSerializer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "tests/fixtures/OffscreenGlFixture.h"
#include "tests/game/player/PlayerFixture.h"

namespace {

class ShippedScenesRenderTest : public testing_support::OffscreenGlFixture<playertest::PlayerFixture, 320, 180> {
protected:
    void SetUp() override {
        OffscreenGlFixture::SetUp();
        if (!TheWindow) return;
        engine::QualitySettings::Reset();
        TheWindow->BackEnd().SetPassChecks(true);
    }
    void TearDown() override {
        if (TheWindow) TheWindow->BackEnd().SetPassChecks(false);
        engine::QualitySettings::Reset();
        PlayerFixture::TearDown();
    }
};

TEST_F(ShippedScenesRenderTest, EveryShippedSceneRendersAtEveryQualityLevelWithoutDeviceErrors) {
    std::string log = TheWindow->BackEnd().ShaderLog();
    std::transform(log.begin(), log.end(), log.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(log.find("error"), std::string::npos) << TheWindow->BackEnd().ShaderLog();

    const auto scenes = engine::BuildList::Load();
    ASSERT_GE(scenes.size(), 5u);
    const int levels = engine::QualitySettings::LevelCount();
    ASSERT_GE(levels, 3) << "the content's levels, not the one default";
    for (const engine::SceneEntry& scene : scenes) {
        CurrentScene().UnloadContent();
        ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), scene.Path)) << scene.Path;
        CurrentScene().Service<engine::RenderSystem>().SetBackEnd(&TheWindow->BackEnd());
        for (int level = 0; level < levels; ++level) {
            SCOPED_TRACE(scene.Name + " at " + engine::QualitySettings::LevelName(level));
            engine::QualitySettings::SetLevel(level);
            // The first frame at a level makes its targets; the second draws with them.
            Frames(2, Step);
            EXPECT_GT(CurrentScene().Service<engine::RenderSystem>().Stats().Cameras, 0);
            EXPECT_EQ(Logged.Errors(), 0);
        }
    }
}

} // namespace
