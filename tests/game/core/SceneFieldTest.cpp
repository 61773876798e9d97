/*
 * Checks that a scene reference passes for its plain scene name, both when converted to a string
 * and when filled from a JSON record.
 */
#include "game/core/SceneField.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/LoadContext.h"

namespace game {
namespace {

TEST(SceneFieldTest, ReadsAsItsSceneName) {
    const SceneField field{"SnowLevel"};
    const std::string name = field;
    EXPECT_EQ(name, "SnowLevel");
}

TEST(SceneFieldTest, LoadsTheSceneNameFromARecord) {
    // Stands ahead of the load so that errors logged during it are counted.
    engine::LogCapture logged;
    engine::LoadContext context("scenes/Menu");
    SceneField field;
    engine::FieldCodec<SceneField>::Load(engine::Json::parse(R"({"SceneName": "Track"})"), field, context);
    EXPECT_EQ(field.SceneName, "Track");
    EXPECT_EQ(logged.Errors(), 0);
}

} // namespace
} // namespace game
