/*
 * Checks that a physics world takes gravity and layer pairs from a PhysicsSettings.json in a
 * content folder, and falls back to defaults when that file is absent. The fixture makes a
 * temporary folder the sole content folder for the length of a test and puts the former list back
 * afterwards. A test that wants settings writes the file before it first asks for the scene's
 * world.
 */
#include "engine/physics/PhysicsSettings.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/data/Resources.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

class PhysicsSettingsTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::RegisterPhysicsTypes();
        _Previous = engine::Resources::ContentFolders();
        // The process id keeps test processes that run side by side out of each other's folder.
        _Folder = std::filesystem::temp_directory_path() / ("wheelhouse-physics-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_Folder);
        // Unloading before the switch keeps resources from the former folders out of the test.
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders({_Folder});
    }
    void TearDown() override {
        // The base fixture goes down while the folder still exists; deleting it comes last.
        RuntimeFixture::TearDown();
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders(_Previous);
        std::filesystem::remove_all(_Folder);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk when this
    // returns.
    void Write(const std::string& text) { std::ofstream(_Folder / "PhysicsSettings.json") << text; }

    std::filesystem::path _Folder;
    std::vector<std::filesystem::path> _Previous;
};

TEST_F(PhysicsSettingsTest, EveryNewWorldStartsFromTheSettings) {
    Write(R"({"type": "PhysicsSettings", "Gravity": [0, -5, 0], "IgnoredLayerPairs": [{"A": 8, "B": 9}]})");
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(CurrentScene());
    EXPECT_EQ(world.Gravity(), glm::vec3(0, -5, 0));
    EXPECT_FALSE(world.GetLayerCollision(8, 9));
    // The file names the pair once, as 8 and 9, and it must hold in both orders.
    EXPECT_FALSE(world.GetLayerCollision(9, 8));
    EXPECT_TRUE(world.GetLayerCollision(8, 8));
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(PhysicsSettingsTest, WithoutSettingsTheDefaultsHoldSilently) {
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(CurrentScene());
    EXPECT_NEAR(world.Gravity().y, -9.81f, 1e-6f);
    EXPECT_TRUE(world.GetLayerCollision(8, 9));
    EXPECT_EQ(Logged.Lines().size(), 0u);
}

} // namespace
