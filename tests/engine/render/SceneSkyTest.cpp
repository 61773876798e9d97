/*
 * Checks that a sky component loaded from scene data replaces the sky settings in the scene's
 * render system while it is enabled, and that the defaults return when it is disabled or
 * destroyed.
 */
#include "engine/render/SceneSky.h"

#include <gtest/gtest.h>

#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

class SceneSkyTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::RegisterRenderTypes();
    }
    // Looks the settings up afresh on each call, so every check sees the current sky.
    engine::SkyConfig& Sky() { return CurrentScene().Service<engine::RenderSystem>().Sky; }
};

// A scene's sky from its file while the component lives; the default sky after it.
TEST_F(SceneSkyTest, ASceneSetsItsSkyWhileItsComponentIsOn) {
    LoadObjects(R"({"name": "Night", "components": [{"type": "SceneSky", "Sky": {
        "ZenithColor": [0.01, 0.02, 0.05], "HorizonColor": [0.05, 0.06, 0.1], "AmbientIntensity": 0.12}}]})");
    // The data gives three numbers; the missing alpha becomes 1.
    EXPECT_EQ(Sky().ZenithColor, (engine::Color{0.01f, 0.02f, 0.05f, 1}));
    EXPECT_EQ(Sky().HorizonColor, (engine::Color{0.05f, 0.06f, 0.1f, 1}));
    EXPECT_FLOAT_EQ(Sky().AmbientIntensity, 0.12f);
    EXPECT_FLOAT_EQ(Sky().SunSize, engine::SkyConfig{}.SunSize) << "unset fields keep their defaults";

    engine::SceneObject* night = CurrentScene().Find("Night");
    night->GetComponent<engine::SceneSky>()->SetEnabled(false);
    EXPECT_EQ(Sky().ZenithColor, engine::SkyConfig{}.ZenithColor);
    night->GetComponent<engine::SceneSky>()->SetEnabled(true);
    // Enabling again must bring back the loaded values, so disabling may not discard them.
    EXPECT_FLOAT_EQ(Sky().AmbientIntensity, 0.12f);
    CurrentScene().Destroy(*night);
    // Destruction is checked after a frame has run, unlike the enable switch, which acts at once.
    Frames(1);
    EXPECT_FLOAT_EQ(Sky().AmbientIntensity, engine::SkyConfig{}.AmbientIntensity);
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
