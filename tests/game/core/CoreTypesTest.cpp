/*
 * Checks that the registered core types can be read from content files. The fixture registers the
 * types, drops loaded assets and points the resources at the source tree's content folder before
 * each test. One test then loads the shipped settings and checks the class of each asset, and the
 * other loads a small file of its own and compares the layer masks bit by bit. Both also expect an
 * empty error log, since an asset can load and still have reported a bad field.
 */
#include "game/core/CoreTypes.h"
#include "game/game/GameTypes.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"
#include "game/core/GameSettings.h"
#include "game/core/LayerSettings.h"
#include "game/core/ResourcesSettings.h"
#include "game/core/Settings.h"
#include "tests/fixtures/RuntimeFixture.h"
#include "tests/game/core/TempContent.h"

namespace game {
namespace {

class CoreTypesTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        RegisterCoreTypes();
        RegisterCoreTypes(); // harmless twice
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders({WHEELHOUSE_SOURCE_DIR "/content"});
    }
    void TearDown() override {
        engine::Resources::UnloadAll();
        RuntimeFixture::TearDown();
    }

    // Loads without naming T, so that a file that fails to load and a file of another type give
    // different failure messages.
    template <class T>
    ::testing::AssertionResult LoadsAs(const std::string& contentPath) {
        engine::Asset* asset = engine::Resources::LoadAsset(contentPath);
        if (asset == nullptr) return ::testing::AssertionFailure() << contentPath << " did not load";
        if (dynamic_cast<T*>(asset) == nullptr) return ::testing::AssertionFailure() << contentPath << " has another type";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(CoreTypesTest, ShippedSettingsFilesLoadAsTheirTypes) {
    // The settings name the vehicle templates, whose meshes are generated at build time.
    game::RegisterGameTypes();
    engine::Resources::SetContentFolders({WHEELHOUSE_SOURCE_DIR "/content", WHEELHOUSE_GENERATED_CONTENT_DIR});
    EXPECT_TRUE(LoadsAs<Settings>("Settings"));
    EXPECT_TRUE(LoadsAs<GameSettings>("settings/GameSettings"));
    EXPECT_TRUE(LoadsAs<ResourcesSettings>("settings/ResourcesSettings"));
    EXPECT_TRUE(LoadsAs<LayerSettings>("settings/LayerSettings"));
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(CoreTypesTest, LayerSettingsReadsItsThreeMasks) {
    gametest::TempContent content;
    // A mask may be a list of layer numbers or a plain number holding the bits: [0, 9] gives 1 +
    // 512 = 513, and 1024 is layer 10 alone.
    content.Write("settings/LayerSettings",
                  R"({"type": "LayerSettings", "ResetCarTrigger": [4], "RoadMask": [0, 9], "VehicleMask": 1024})");
    auto* settings = engine::Resources::Load<LayerSettings>("settings/LayerSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(Logged.Errors(), 0);
    EXPECT_EQ(settings->ResetCarTrigger.Bits, 1u << 4);
    EXPECT_EQ(settings->RoadMask.Bits, (1u << 0) | (1u << 9));
    EXPECT_EQ(settings->VehicleMask.Bits, 1u << 10);
}

} // namespace
} // namespace game
