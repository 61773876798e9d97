// The AI configuration assets load by content path in their own forms, and values a driver
// cannot work with are named on loading with a safe value in their place.
#include <gtest/gtest.h>

#include "engine/data/Resources.h"
#include "game/ai/BaseAIConfigAsset.h"
#include "game/ai/DriftAIConfigAsset.h"
#include "game/ai/PursuitAIConfigAsset.h"
#include "game/ai/RaceAIConfigAsset.h"
#include "game/game/GameTypes.h"
#include "tests/fixtures/RuntimeFixture.h"
#include "tests/game/core/TempContent.h"

namespace {

class AIConfigAssetTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // The JSON below names its classes in "type", so the game types are registered before any
        // test loads an asset.
        game::RegisterGameTypes();
    }
};

// Each file names a single value per block it contains. The values that are checked but not
// written, such as MinSpeed 6 in ai/Base, must therefore come from the defaults in the classes,
// and changing such a default means changing it here too.
TEST_F(AIConfigAssetTest, EachFormLoadsByPathAndKeepsTheDefaultsItDoesNotName) {
    gametest::TempContent content;
    content.Write("ai/Base", R"({"type": "BaseAIConfigAsset", "AIConfig": {"MaxSpeed": 40}})");
    content.Write("ai/Race", R"({"type": "RaceAIConfigAsset", "AIConfig": {"MinSpeed": 9}, "RaceAIConfig": {"Aggressiveness": 0.8}})");
    content.Write("ai/Drift", R"({"type": "DriftAIConfigAsset", "DriftAIConfig": {"HitDellayTime": 0.25}})");
    content.Write("ai/Pursuit", R"({"type": "PursuitAIConfigAsset", "PursuitAIConfig": {"VisibilityArea": 90}})");
    auto* base = engine::Resources::Load<game::BaseAIConfigAsset>("ai/Base");
    ASSERT_NE(base, nullptr);
    EXPECT_FLOAT_EQ(base->AIConfig.MaxSpeed, 40.f);
    EXPECT_FLOAT_EQ(base->AIConfig.MinSpeed, 6.f);
    // Asked for as the base type and then cast: the "type" key in the file decides which class is
    // built, not the type given to Load.
    auto* race = dynamic_cast<game::RaceAIConfigAsset*>(engine::Resources::Load<game::BaseAIConfigAsset>("ai/Race"));
    ASSERT_NE(race, nullptr);
    EXPECT_FLOAT_EQ(race->AIConfig.MinSpeed, 9.f);
    EXPECT_FLOAT_EQ(race->RaceAIConfig.Aggressiveness, 0.8f);
    EXPECT_FLOAT_EQ(race->RaceAIConfig.ObstacleHitDistance, 15.f);
    auto* drift = engine::Resources::Load<game::DriftAIConfigAsset>("ai/Drift");
    ASSERT_NE(drift, nullptr);
    EXPECT_FLOAT_EQ(drift->DriftAIConfig.HitDellayTime, 0.25f);
    auto* pursuit = engine::Resources::Load<game::PursuitAIConfigAsset>("ai/Pursuit");
    ASSERT_NE(pursuit, nullptr);
    EXPECT_FLOAT_EQ(pursuit->PursuitAIConfig.VisibilityArea, 90.f);
    // The file leaves this mask out, so the number pins the default bit for bit.
    EXPECT_EQ(pursuit->PursuitAIConfig.ObstacleHitMask.Bits, 179457u);
    EXPECT_EQ(Logged.Errors(), 0);
}

// Loading logs an error for a value it has to replace, as the next test shows, so an error count
// of zero also means that the shipped files needed no replacement of that kind.
TEST_F(AIConfigAssetTest, TheShippedConfigurationsLoadCleanly) {
    engine::Resources::SetContentFolders({std::string(WHEELHOUSE_SOURCE_DIR) + "/content"});
    for (const char* path : {"ai/RaceAI", "ai/DriftAI", "ai/PursuitAI"}) {
        EXPECT_NE(engine::Resources::Load<game::BaseAIConfigAsset>(path), nullptr) << path;
    }
    EXPECT_NE(dynamic_cast<game::RaceAIConfigAsset*>(engine::Resources::Load<game::BaseAIConfigAsset>("ai/RaceAI")), nullptr);
    EXPECT_EQ(Logged.Errors(), 0);
    // Drops the shipped assets so that they do not stay loaded after this test.
    engine::Resources::UnloadAll();
}

// A bad value does not make the load fail: the asset still comes back, and exactly one error line
// gives the content path, the JSON path of the key, the value found and what is used instead.
TEST_F(AIConfigAssetTest, ValuesThatCannotDriveGiveOneLineEachAndASafeValue) {
    gametest::TempContent content;
    struct Case {
        const char* Json;
        const char* Line;
    };
    // The limits in the lines rest on defaults where the file is silent. MaxSpeed 4, for example,
    // is refused only because MinSpeed is not named and stays at 6, so the smallest MaxSpeed
    // accepted there is 6.
    const Case cases[] = {
        {R"({"type": "RaceAIConfigAsset", "AIConfig": {"LookAngleSppedFactor": 0}})",
         "ai/Bad: /AIConfig/LookAngleSppedFactor: 0 must be above 0; using 30"},
        {R"({"type": "RaceAIConfigAsset", "AIConfig": {"MinSpeed": -2}})", "ai/Bad: /AIConfig/MinSpeed: -2 must be 0 or more; using 6"},
        {R"({"type": "RaceAIConfigAsset", "AIConfig": {"MaxSpeed": 4}})",
         "ai/Bad: /AIConfig/MaxSpeed: 4 must not be below MinSpeed 6; using MinSpeed"},
        {R"({"type": "RaceAIConfigAsset", "RaceAIConfig": {"ObstacleHitDistance": 0}})",
         "ai/Bad: /RaceAIConfig/ObstacleHitDistance: 0 must be above 0; using 15"},
        {R"({"type": "DriftAIConfigAsset", "DriftAIConfig": {"ObstacleHitDistance": -1}})",
         "ai/Bad: /DriftAIConfig/ObstacleHitDistance: -1 must be above 0; using 15"},
        {R"({"type": "BaseAIConfigAsset", "AIConfig": {"ReverseTime": -1}})",
         "ai/Bad: /AIConfig/ReverseTime: -1 must be 0 or more; using 2"},
    };
    for (const Case& c : cases) {
        // All cases are written to the same path, so the previous asset is unloaded and the log
        // emptied first; otherwise a case could be judged by the asset or the error line of the
        // one before.
        engine::Resources::UnloadAll();
        Logged.Clear();
        content.Write("ai/Bad", c.Json);
        ASSERT_NE(engine::Resources::Load<game::BaseAIConfigAsset>("ai/Bad"), nullptr) << c.Line;
        // Must stop the test on failure, because the message below reads the last logged line and
        // needs at least one to exist.
        ASSERT_EQ(Logged.Errors(), 1) << c.Line;
        EXPECT_EQ(Logged.Count(engine::LogLevel::Error, c.Line), 1) << c.Line << "\n  got: " << Logged.Lines().back().Message;
    }
}

} // namespace
