/*
 * Covers how B finds, caches and replaces the settings assets behind its three accessors. The root
 * asset "Settings" names a game settings part and a resources settings part; tests write these as
 * small JSON files, call the accessors, then compare values, addresses and log lines. When the
 * root or a part can't be used, B hands out defaults and logs the problem once. B keeps its state
 * between calls, so the fixture resets it around every test.
 */
#include "game/core/B.h"
#include "game/game/GameTypes.h"

#include <string>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "engine/data/Resources.h"
#include "game/core/CoreTypes.h"
#include "tests/fixtures/RuntimeFixture.h"
#include "tests/game/core/TempContent.h"

namespace game {
namespace {

using engine::LogLevel;

// Mile and 9 both differ from the defaults KM and 0, so a loaded asset can't be mistaken for the
// fallback.
constexpr const char* GameSettingsMile = R"({"type": "GameSettings", "EnumMeasurementSystem": "Mile", "LayerForAiDetection": 9})";
constexpr const char* EmptyResources = R"({"type": "ResourcesSettings"})";
constexpr const char* CompleteRoot =
    R"({"type": "Settings", "GameSettings": "settings/GameSettings", "ResourcesSettings": "settings/ResourcesSettings"})";

class BTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        RegisterCoreTypes();
        // B's state is static and would carry over from an earlier test in the same process.
        B::Reset();
    }
    void TearDown() override {
        // Reset comes before the base teardown, in the reverse order of SetUp.
        B::Reset();
        RuntimeFixture::TearDown();
    }

    // Reads all three accessors several times, as callers do every frame.
    static void AccessRepeatedly() {
        // Five rounds make 15 accesses, so a message logged per access would show up in the line
        // counts.
        for (int i = 0; i < 5; ++i) {
            (void)B::Settings();
            (void)B::GameSettings();
            (void)B::ResourcesSettings();
        }
    }

    // The parameterized test takes the negation of this as proof of loading, which works because
    // GameSettingsMile changes two of these values.
    static bool IsDefaultGameSettings(const GameSettings& settings) {
        return settings.EnumMeasurementSystem == MeasurementSystem::KM && settings.LayerForAiDetection == 0 &&
               settings.AvailableVehicles.empty();
    }

    gametest::TempContent Content;
};

TEST_F(BTest, LoadsTheShippedContentWithoutErrors) {
    // The settings name the vehicle templates, whose meshes are generated at build time.
    game::RegisterGameTypes();
    engine::Resources::SetContentFolders({WHEELHOUSE_SOURCE_DIR "/content", WHEELHOUSE_GENERATED_CONTENT_DIR});
    EXPECT_EQ(B::Settings().Path, "Settings");
    EXPECT_EQ(B::GameSettings().Path, "settings/GameSettings");
    EXPECT_EQ(B::ResourcesSettings().Path, "settings/ResourcesSettings");
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(BTest, LoadsOnFirstAccessAndKeepsTheCachedAsset) {
    Content.Write("Settings", CompleteRoot);
    Content.Write("settings/GameSettings", GameSettingsMile);
    Content.Write("settings/ResourcesSettings", EmptyResources);
    EXPECT_FALSE(engine::Resources::IsLoaded("Settings"));

    Settings& first = B::Settings();
    EXPECT_TRUE(engine::Resources::IsLoaded("Settings"));
    // Addresses are compared, not values: the accessor must return the very object the root refers
    // to.
    EXPECT_EQ(&B::GameSettings(), first.GameSettings.Get());
    EXPECT_EQ(&B::ResourcesSettings(), first.ResourcesSettings.Get());
    EXPECT_EQ(B::GameSettings().EnumMeasurementSystem, MeasurementSystem::Mile);
    EXPECT_EQ(B::GameSettings().LayerForAiDetection, 9);

    // A changed file is not read again while the cached asset lives.
    Content.Write("settings/GameSettings", R"({"type": "GameSettings", "EnumMeasurementSystem": "KM"})");
    // The same address shows that the root was not loaded again either.
    EXPECT_EQ(&B::Settings(), &first);
    EXPECT_EQ(B::GameSettings().EnumMeasurementSystem, MeasurementSystem::Mile);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(BTest, ReloadsWhenTheCachedAssetWasUnloaded) {
    Content.Write("Settings", CompleteRoot);
    Content.Write("settings/GameSettings", GameSettingsMile);
    Content.Write("settings/ResourcesSettings", EmptyResources);
    EXPECT_EQ(B::GameSettings().EnumMeasurementSystem, MeasurementSystem::Mile);

    Content.Write("settings/GameSettings", R"({"type": "GameSettings", "EnumMeasurementSystem": "KM"})");
    engine::Resources::UnloadAll();
    // Asking for the part first must bring the root back too, since the root names the part's
    // path.
    EXPECT_EQ(B::GameSettings().EnumMeasurementSystem, MeasurementSystem::KM);
    EXPECT_TRUE(engine::Resources::IsLoaded("Settings"));
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(BTest, MissingRootLogsOneLineAndRunsOnDefaults) {
    AccessRepeatedly();
    // The missing root gives one line in total; the parts it would have named add none of their
    // own.
    EXPECT_EQ(Logged.Lines().size(), 1u);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Settings asset \"Settings\" not found; running on default settings"), 1);
    EXPECT_TRUE(IsDefaultGameSettings(B::GameSettings()));
    EXPECT_EQ(B::ResourcesSettings().PlayerControllerPrefab.Get(), nullptr);
    // The default root refers to the default parts, so going through it or through the accessors
    // reaches the same objects.
    EXPECT_EQ(B::Settings().GameSettings.Get(), &B::GameSettings());
    EXPECT_EQ(B::Settings().ResourcesSettings.Get(), &B::ResourcesSettings());
    // Content that appears later is picked up only after a reset.
    Content.Write("Settings", CompleteRoot);
    Content.Write("settings/GameSettings", GameSettingsMile);
    Content.Write("settings/ResourcesSettings", EmptyResources);
    EXPECT_TRUE(IsDefaultGameSettings(B::GameSettings()));
    B::Reset();
    EXPECT_EQ(B::GameSettings().EnumMeasurementSystem, MeasurementSystem::Mile);
    // Still the line from before the reset: loading the complete content adds nothing to the log.
    EXPECT_EQ(Logged.Lines().size(), 1u);
}

// One faulty setup and its expected outcome. The two loaded flags are separate because one part
// can fall back while the other loads.
struct FaultyRoot {
    const char* Name;
    const char* RootJson;          // null: no root file
    bool WithParts;                // write the two part files
    std::vector<std::string> Ours; // our lines (the loader's reason inside them left out)
    int OtherErrors;               // lines of the loader naming the fault
    bool GameSettingsLoaded;
    bool ResourcesSettingsLoaded;
};

// GoogleTest prints the parameter with this, so a failure shows the case name.
std::ostream& operator<<(std::ostream& out, const FaultyRoot& c) { return out << c.Name; }

class BFaultyRootTest : public BTest, public ::testing::WithParamInterface<FaultyRoot> {};

TEST_P(BFaultyRootTest, ReportsOnceAndFallsBackPerPart) {
    const FaultyRoot& c = GetParam();
    if (c.RootJson != nullptr) Content.Write("Settings", c.RootJson);
    if (c.WithParts) {
        Content.Write("settings/GameSettings", GameSettingsMile);
        Content.Write("settings/ResourcesSettings", EmptyResources);
    }
    AccessRepeatedly();

    // Matched as a substring, since the syntax error line goes on with the loader's own reason.
    for (const std::string& line : c.Ours) EXPECT_EQ(Logged.CountContaining(LogLevel::Error, line), 1) << line;
    // MissingGameSettingsFile, for example, expects one line of ours plus one from the loader, so
    // 2 errors.
    EXPECT_EQ(Logged.Errors(), static_cast<int>(c.Ours.size()) + c.OtherErrors);
    // Every line must be an error, so no warning or info slips in beside them.
    EXPECT_EQ(Logged.Lines().size(), static_cast<std::size_t>(Logged.Errors()));
    EXPECT_EQ(!IsDefaultGameSettings(B::GameSettings()), c.GameSettingsLoaded);
    // EmptyResources sets no values to compare, so the path tells the two apart: a loaded asset
    // has one, the default does not.
    EXPECT_EQ(!B::ResourcesSettings().Path.empty(), c.ResourcesSettingsLoaded);
}

// In the first two cases both part files exist but stay unused, because no valid root names them.
// NoParts has a valid root and reports each part separately. In the last two only GameSettings
// falls back. The names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BFaultyRootTest,
    ::testing::Values(
        FaultyRoot{"SyntaxError", R"({"type": "Settings",)", true,
                   {"Settings asset \"Settings\" could not be loaded (JSON syntax error"},
                   0, false, false},
        FaultyRoot{"WrongType", R"({"type": "GameSettings"})", true,
                   {"Settings asset \"Settings\" is not of type Settings; running on default settings"}, 0, false, false},
        FaultyRoot{"NoParts", R"({"type": "Settings"})", true,
                   {"Settings asset \"Settings\" has no GameSettings; running on default game settings",
                    "Settings asset \"Settings\" has no ResourcesSettings; running on default resources settings"},
                   0, false, false},
        FaultyRoot{"MissingGameSettingsFile",
                   R"({"type": "Settings", "GameSettings": "settings/Nowhere", "ResourcesSettings": "settings/ResourcesSettings"})",
                   true, {"Settings asset \"Settings\" has no GameSettings; running on default game settings"}, 1, false,
                   true},
        FaultyRoot{"PartOfTheWrongType",
                   R"({"type": "Settings", "GameSettings": "settings/ResourcesSettings", "ResourcesSettings": "settings/ResourcesSettings"})",
                   true, {"Settings asset \"Settings\" has no GameSettings; running on default game settings"}, 1, false,
                   true}),
    [](const ::testing::TestParamInfo<FaultyRoot>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace game
