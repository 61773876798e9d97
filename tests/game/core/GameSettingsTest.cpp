/*
 * Checks the game settings asset and the switch that makes a desktop build act as a mobile one.
 * The loading tests write JSON through the fixture's temporary content, load it by path, and
 * compare both the fields and the logged errors. A bad field costs one error line and keeps its
 * default, while the asset itself still loads. The mobile switch is static, so it outlives a test
 * unless it is turned off.
 */
#include "game/core/GameSettings.h"

#include <gtest/gtest.h>

#include "engine/data/Resources.h"
#include "game/core/CoreTypes.h"
#include "tests/fixtures/RuntimeFixture.h"
#include "tests/game/core/TempContent.h"

namespace game {
namespace {

using engine::LogLevel;

class GameSettingsTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        RegisterCoreTypes();
    }
    void TearDown() override {
        // Done here as well as in the test, so a test that stops early cannot leave later ones in
        // mobile mode.
        GameSettings::SetMobileOverride(false);
        RuntimeFixture::TearDown();
    }

    gametest::TempContent Content;
};

TEST_F(GameSettingsTest, DesktopIsMobileOnlyWhenStartedAsMobile) {
#if defined(__ANDROID__) || defined(WHEELHOUSE_PHONE)
    // The skip returns from the test body, so on a phone build the checks below are compiled but
    // not run.
    GTEST_SKIP() << "a phone build is always mobile";
#endif
    EXPECT_FALSE(GameSettings::IsMobilePlatform());
    GameSettings::SetMobileOverride(true);
    EXPECT_TRUE(GameSettings::IsMobilePlatform());
    GameSettings::SetMobileOverride(false);
    EXPECT_FALSE(GameSettings::IsMobilePlatform());
}

TEST_F(GameSettingsTest, FreshAssetHasTheDesignDefaults) {
    const GameSettings settings;
    EXPECT_EQ(settings.EnumMeasurementSystem, MeasurementSystem::KM);
    EXPECT_EQ(settings.LayerForAiDetection, 0);
    EXPECT_TRUE(settings.AvailableVehicles.empty());
}

TEST_F(GameSettingsTest, LoadsUnitsByNameAndVehiclesAsTemplateRoots) {
    // The vehicles are listed by prefab path, so these files have to exist before the settings are
    // loaded.
    Content.Write("prefabs/Car", R"({"type": "Prefab", "root": {"name": "Car"}})");
    Content.Write("prefabs/Truck", R"({"type": "Prefab", "root": {"name": "Truck"}})");
    Content.Write("settings/GameSettings", R"({
        "type": "GameSettings",
        "EnumMeasurementSystem": "Mile",
        "LayerForAiDetection": 12,
        "AvailableVehicles": ["prefabs/Car", "prefabs/Truck"]
    })");
    auto* settings = engine::Resources::Load<GameSettings>("settings/GameSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(Logged.Errors(), 0);
    EXPECT_EQ(settings->EnumMeasurementSystem, MeasurementSystem::Mile);
    EXPECT_EQ(settings->LayerForAiDetection, 12);
    ASSERT_EQ(settings->AvailableVehicles.size(), 2u);
    // Asserted rather than expected, because the next line dereferences the entry. What it reaches
    // is the prefab's root object, hence the name Car and not the path.
    ASSERT_NE(settings->AvailableVehicles[0].Get(), nullptr);
    EXPECT_EQ(settings->AvailableVehicles[0]->Name, "Car");
    ASSERT_NE(settings->AvailableVehicles[1].Get(), nullptr);
    EXPECT_EQ(settings->AvailableVehicles[1]->Name, "Truck");
}

TEST_F(GameSettingsTest, BadValuesAreReportedAndLeaveTheDefaults) {
    Content.Write("settings/GameSettings", R"({
        "type": "GameSettings",
        "EnumMeasurementSystem": "Furlong",
        "LayerForAiDetection": 32
    })");
    auto* settings = engine::Resources::Load<GameSettings>("settings/GameSettings");
    ASSERT_NE(settings, nullptr);
    // Two bad fields give two lines, so the first error does not stop the reading of the second
    // field.
    EXPECT_EQ(Logged.Errors(), 2);
    EXPECT_EQ(Logged.CountContaining(LogLevel::Error, "settings/GameSettings: /EnumMeasurementSystem: unknown value 'Furlong'"), 1);
    // Matches only up to the field's pointer, which leaves the wording of the reason free to
    // change.
    EXPECT_EQ(Logged.CountContaining(LogLevel::Error, "settings/GameSettings: /LayerForAiDetection:"), 1);
    EXPECT_EQ(settings->EnumMeasurementSystem, MeasurementSystem::KM);
    EXPECT_EQ(settings->LayerForAiDetection, 0);
}

} // namespace
} // namespace game
