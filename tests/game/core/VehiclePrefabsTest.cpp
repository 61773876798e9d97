// The shipped vehicles and the ground detection are built from shared parts (nested prefab
// instances). Loaded, each must give exactly the tree the flat file it replaced gives: the
// same objects in the same order, the same components, every reflected field's value. The
// flat files are kept in tests/fixtures/flat-prefabs/; a tuning change made to a flat copy
// and carried over to the parts can be checked the same way.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneSerializer.h"
#include "game/core/B.h"
#include "game/game/GameTypes.h"
#include "engine/physics/Rigidbody.h"
#include "tests/fixtures/RuntimeFixture.h"
#include "tests/game/core/DrivingFixture.h"
#include "tests/game/core/TempContent.h"

namespace {

const std::string ContentFolder = std::string(WHEELHOUSE_SOURCE_DIR) + "/content";
const std::string FlatFolder = std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/flat-prefabs";

class VehiclePrefabsTest : public testing_support::RuntimeFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        game::RegisterGameTypes();
        game::B::Reset();
        _PreviousFolders = engine::Resources::ContentFolders();
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders(_PreviousFolders);
        game::B::Reset();
    }

    // The prefab's loaded tree, every field written out, from a fresh cache over `folders`.
    static engine::Json LoadedTree(const std::string& path, std::vector<std::filesystem::path> folders) {
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders(std::move(folders));
        const auto* prefab = engine::Resources::Load<engine::Prefab>(path);
        if (prefab == nullptr || prefab->Root() == nullptr) return nullptr;
        engine::SaveContext save;
        save.Roots = {prefab->Root()};
        save.PathsFromRoot = true;
        return engine::SceneSerializer::SaveObject(*prefab->Root(), save);
    }

private:
    std::vector<std::filesystem::path> _PreviousFolders;
};

TEST_P(VehiclePrefabsTest, LoadsToTheTreeOfTheFlatFile) {
    const std::string path = GetParam();
    const engine::Json parts = LoadedTree(path, {ContentFolder, WHEELHOUSE_GENERATED_CONTENT_DIR});
    // The flat copy is searched first; everything it names (meshes, materials, clips) is shared.
    const engine::Json flat = LoadedTree(path, {FlatFolder, ContentFolder, WHEELHOUSE_GENERATED_CONTENT_DIR});
    ASSERT_FALSE(parts.is_null());
    ASSERT_FALSE(flat.is_null());
    // No error, and no reference left outside the tree (written as null with a warning).
    for (const engine::LogLine& line : Logged.Lines()) {
        EXPECT_NE(line.Level, engine::LogLevel::Error) << line.Message;
        EXPECT_NE(line.Level, engine::LogLevel::Warning) << line.Message;
    }
    // Where they differ, as a patch from the flat tree to the parts' tree (at most a screenful).
    const engine::Json patch = engine::Json::diff(flat, parts);
    for (std::size_t i = 0; i < patch.size() && i < 20; ++i) ADD_FAILURE() << path << ": " << patch[i].dump();
    EXPECT_TRUE(patch.empty()) << patch.size() << " differences";
}

INSTANTIATE_TEST_SUITE_P(Shipped, VehiclePrefabsTest,
                         ::testing::Values("prefabs/Car", "prefabs/Truck", "prefabs/GroundDetection"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(name.find('/') + 1);
                         });

// The designer's guide shows a new vehicle made in a short file; that very block loads
// without an error line and drives.
std::string GuideExample(const std::string& marker) {
    std::ifstream stream(std::string(WHEELHOUSE_SOURCE_DIR) + "/docs/CONTENT.md");
    std::stringstream text;
    text << stream.rdbuf();
    const std::string guide = text.str();
    const std::size_t at = guide.find("<!-- example: " + marker);
    if (at == std::string::npos) return {};
    const std::size_t begin = guide.find("```json\n", at);
    const std::size_t end = guide.find("```", begin + 8);
    if (begin == std::string::npos || end == std::string::npos) return {};
    return guide.substr(begin + 8, end - begin - 8);
}

class GuideVehicleTest : public gametest::DrivingFixture {
protected:
    void SetUp() override {
        // The settings the car reads name the player's templates, whose types load too.
        game::RegisterGameTypes();
        DrivingFixture::SetUp();
    }
};

TEST_F(GuideVehicleTest, TheShortVehicleFileOfTheGuideLoadsAndDrives) {
    const std::string example = GuideExample("prefabs/Pickup");
    ASSERT_FALSE(example.empty()) << "docs/CONTENT.md has no example block for prefabs/Pickup";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("wheelhouse-guide-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "prefabs");
    std::ofstream(folder / "prefabs/Pickup.json") << example;
    engine::Resources::AddContentFolderFirst(folder);
    Runway();
    game::CarController& pickup = Spawn("prefabs/Pickup", engine::Vector3(0, 0.05f, 0), {Throttle(0, 1)});
    std::filesystem::remove_all(folder);
    engine::SceneObject& root = pickup.GetObject();
    EXPECT_EQ(root.Name, "Pickup");
    EXPECT_FLOAT_EQ(root.GetComponent<engine::Rigidbody>()->Mass(), 1600.f);
    EXPECT_NE(root.GetTransform().Find("Tailgate/Tailgate Panel"), nullptr);
    EXPECT_NE(root.GetTransform().Find("Bed"), nullptr);
    EXPECT_EQ(root.GetTransform().Find("Trunk"), nullptr);
    EXPECT_EQ(root.GetTransform().Find("Rear Window"), nullptr);
    Run(6.f);
    EXPECT_GT(KmH(pickup), 30.f);
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
