/*
 * Checks how a ground type, an object or a point on a terrain is turned into a ground record with
 * its grip. Scenes are built from JSON snippets holding one detection object, whose records the
 * static lookups then search. Types without a record fall back to the default record, and with no
 * usable record there is a fallback with grip 1 or an error line. The terrain tests add a painted
 * terrain: its layer weights are baked into one dominant layer per cell, and a point is answered
 * through its cell. Weights must therefore be set before the bake, and the bake must come before
 * the lookups.
 */
#include "game/core/GroundDetection.h"

#include <gtest/gtest.h>

#include "engine/data/Instantiate.h"
#include "engine/data/SceneSerializer.h"
#include "engine/physics/TerrainCollider.h"
#include "game/core/B.h"
#include "game/core/CoreTypes.h"
#include "game/core/ObjectGroundEntity.h"
#include "game/core/TerrainGroundEntity.h"
#include "tests/fixtures/RuntimeFixture.h"
#include "tests/game/core/TempContent.h"

namespace {

using engine::LogLevel;
using game::GroundDetection;
using game::GroundType;

// A ground-detection object with records for asphalt (grip 1), sand (0.6) and dirt.
constexpr const char* DetectionNode = R"({"name": "Ground Detection", "components": [{"type": "GroundDetection",
    "DefaultGroundType": "Asphalt",
    "Configs": [{"Caption": "Asphalt", "GroundType": "Asphalt", "WheelStiffness": 1},
                {"Caption": "Sand", "GroundType": "Sand", "WheelStiffness": 0.6},
                {"Caption": "Dirt", "GroundType": "Dirt", "WheelStiffness": 0.8}]}]})";
// The same with a second sand record after the first.
constexpr const char* DuplicateDetectionNode = R"({"name": "Ground Detection", "components": [{"type": "GroundDetection",
    "DefaultGroundType": "Asphalt",
    "Configs": [{"Caption": "Asphalt", "GroundType": "Asphalt", "WheelStiffness": 1},
                {"Caption": "Sand", "GroundType": "Sand", "WheelStiffness": 0.6},
                {"Caption": "Second sand", "GroundType": "Sand", "WheelStiffness": 0.2},
                {"Caption": "Dirt", "GroundType": "Dirt", "WheelStiffness": 0.8}]}]})";

class GroundDetectionTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        game::RegisterCoreTypes();
        game::B::Reset();
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        game::B::Reset();
    }
    // The text may hold several objects separated by commas, which is how the tests below append
    // their own objects to DetectionNode.
    void LoadScene(const std::string& objects) { LoadObjects(objects); }
    gametest::TempContent Content;
};

// A detection without a record of its default type would give unmarked ground no grip at
// all: it names the file and the missing type once, and unmarked ground gets grip 1.
TEST_F(GroundDetectionTest, NoRecordOfTheDefaultTypeIsNamedAndFallsBackToGripOne) {
    // The second argument is the file name that the error line is expected to start with.
    LoadObjects(R"({"name": "Ground Detection", "components": [{"type": "GroundDetection",
        "DefaultGroundType": "Gravel", "Configs": [{"Caption": "Sand", "GroundType": "Sand", "WheelStiffness": 0.6}]}]})",
                "scenes/Lot.json");
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "scenes/Lot.json: /objects/0/components/0/DefaultGroundType: no record of "
                                            "type 'Gravel' in Configs; using one with grip 1"),
              1);
    const game::GroundConfig& fallback = GroundDetection::GetDefaultGroundConfig();
    EXPECT_EQ(fallback.GroundType, GroundType::Gravel);
    EXPECT_FLOAT_EQ(fallback.WheelStiffness, 1.f);
    // Compares addresses: a type with no record gets the very same fallback object, not an equal
    // copy.
    EXPECT_EQ(&GroundDetection::GetGroundConfig(GroundType::Desert), &fallback);
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Sand).Caption, "Sand");
}

TEST_F(GroundDetectionTest, ADetectionBuiltInCodeWithoutTheDefaultRecordLogsAndFallsBack) {
    // Nothing sets Configs here, and the error is already expected right after AddComponent
    // returns. With no file to name, the line names the object instead.
    auto& detection = CurrentScene().CreateObject("Detection").AddComponent<GroundDetection>();
    EXPECT_EQ(Logged.Count(LogLevel::Error,
                           "GroundDetection 'Detection': no record of the default type 'Asphalt'; using one with grip 1"),
              1);
    EXPECT_FLOAT_EQ(detection.DefaultGroundConfig().WheelStiffness, 1.f);
}

// Records are held by index: growing the records' vector or replacing the detection leaves
// no dangling record behind a handle.
TEST_F(GroundDetectionTest, HandlesFollowTheRecordsWhenTheyMoveAndOutliveTheDetection) {
    LoadScene(DetectionNode);
    GroundDetection& detection = *GroundDetection::Instance();
    // The records are Asphalt, Sand and Dirt, so this handle stands for index 1.
    const game::GroundConfigHandle sand = GroundDetection::HandleOf(GroundDetection::GetGroundConfig(GroundType::Sand));
    ASSERT_EQ(sand.Get(), &detection.Configs[1]);
    detection.Configs.resize(detection.Configs.size() + 64); // moves every record
    // The handle finds the record at its new address because Get looks it up again on each call.
    EXPECT_EQ(sand.Get(), &detection.Configs[1]);
    EXPECT_EQ(sand.Get()->Caption, "Sand");
    // Only index 0 is left, so index 1 is out of range and the handle gives the fallback record.
    detection.Configs.resize(1);
    EXPECT_EQ(sand.Get(), &GroundDetection::FallbackConfig());
    // From here on the detection reference must not be used; the handle still may be.
    CurrentScene().Destroy(detection.GetObject());
    EXPECT_EQ(sand.Get(), &GroundDetection::FallbackConfig());
}

TEST_F(GroundDetectionTest, RecordsByTypeFirstOfATypeWinsMissingTypeGivesDefault) {
    LoadScene(DuplicateDetectionNode);
    ASSERT_NE(GroundDetection::Instance(), nullptr);
    // The second sand record is reported once, and the first keeps the type: Caption is Sand with
    // grip 0.6, not Second sand with 0.2.
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Has duplicate type configs"), 1);
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Sand).Caption, "Sand");
    // Gravel has no record, so the scene's DefaultGroundType, Asphalt, answers.
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Gravel).Caption, "Asphalt");
    EXPECT_EQ(&GroundDetection::GetDefaultGroundConfig(), &GroundDetection::GetGroundConfig(GroundType::Asphalt));
}

TEST_F(GroundDetectionTest, MarkersAreLookedUpOnceAndObjectsWithoutOneGetNone) {
    LoadScene(std::string(DetectionNode) + R"(,
        {"name": "Beach", "components": [{"type": "ObjectGroundEntity", "GroundType": "Sand"}]},
        {"name": "Quarry", "components": [{"type": "ObjectGroundEntity", "GroundType": "Gravel"}]},
        {"name": "Road"})");
    engine::SceneObject& beach = *CurrentScene().Find("Beach");
    game::IGroundEntity* entity = GroundDetection::GetGroundEntity(beach);
    ASSERT_NE(entity, nullptr);
    // The point is left empty because an object marker gives one ground type for the whole object.
    EXPECT_FLOAT_EQ(entity->GetGroundConfig({}).WheelStiffness, 0.6f);
    // No gravel record: the default one.
    EXPECT_EQ(GroundDetection::GetGroundEntity(*CurrentScene().Find("Quarry"))->GetGroundConfig({}).Caption, "Asphalt");

    engine::SceneObject& road = *CurrentScene().Find("Road");
    // This call matters beyond its own check: it stores the answer that the road has no marker,
    // which the last line relies on.
    EXPECT_EQ(GroundDetection::GetGroundEntity(road), nullptr);
    // A marker added later is not seen: the first answer is kept.
    road.AddComponent<game::ObjectGroundEntity>().GroundType = GroundType::Dirt;
    EXPECT_EQ(GroundDetection::GetGroundEntity(road), nullptr);
}

TEST_F(GroundDetectionTest, WithoutDetectionTheDefaultTemplateIsCreatedOnce) {
    // The lookup follows a chain of files: Settings names the resources settings, those name the
    // default detection prefab, and that prefab wraps the same node the other tests load directly.
    Content.Write("Settings", R"({"type": "Settings", "GameSettings": "settings/Game", "ResourcesSettings": "settings/Resources"})");
    Content.Write("settings/Game", R"({"type": "GameSettings"})");
    Content.Write("settings/Resources", R"({"type": "ResourcesSettings", "DefaultGroundDetection": "prefabs/DefaultGround"})");
    Content.Write("prefabs/DefaultGround", std::string(R"({"type": "Prefab", "root": )") + DetectionNode + "}");

    EXPECT_EQ(GroundDetection::GetDefaultGroundConfig().Caption, "Asphalt");
    // The repeated question must find the detection made by the first one; a second creation would
    // raise the count below to 2.
    EXPECT_EQ(GroundDetection::GetDefaultGroundConfig().Caption, "Asphalt");
    EXPECT_EQ(Logged.Count(LogLevel::Info, "GroundDetection has been created"), 1);
    EXPECT_NE(CurrentScene().Find("Ground Detection"), nullptr);
}

TEST_F(GroundDetectionTest, WithoutAnyDetectionQuestionsAreErrors) {
    // No Settings file is written here, so there is no template to create a detection from.
    const engine::SceneObject& road = CurrentScene().CreateObject("Road");
    EXPECT_EQ(GroundDetection::GetGroundEntity(road), nullptr);
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Sand).Caption, "");
    // Each of the two questions above logs its own line, so the error is not limited to once per
    // scene.
    EXPECT_EQ(Logged.Count(LogLevel::Error, "Scene without GroundDetection"), 2);
}

TEST_F(GroundDetectionTest, SecondDetectionRemovesItself) {
    LoadScene(std::string(DetectionNode) + "," + DetectionNode);
    // Gives the extra detection one frame to be removed before the count.
    Frames(1);
    EXPECT_EQ(CurrentScene().FindAll<GroundDetection>().size(), 1u);
    // Sibling index 0 shows that the detection that came first in the scene is the one that stays.
    EXPECT_EQ(GroundDetection::Instance()->GetObject().GetTransform().GetSiblingIndex(), 0);
}

// Adds a painted terrain to the detection scene. The expected values in the tests below depend on
// the cells painted in MakeTerrain, so the two have to change together.
class TerrainGroundEntityTest : public GroundDetectionTest {
protected:
    // A 20 x 20 m terrain at (100, 0, 200) painted in a 4 x 4 grid: layer 0 (asphalt), 1
    // (sand), 2 (no entry) and an all-zero cell.
    game::TerrainGroundEntity& MakeTerrain() {
        // Layer 1 is listed twice on purpose, as Sand and then as Gravel, and layer 2 is left out
        // so that it has to use DefaultType.
        LoadScene(std::string(DetectionNode) + R"(,
            {"name": "Terrain", "position": [100, 0, 200], "components": [
              {"type": "TerrainCollider", "Resolution": 2, "Size": [20, 1, 20], "Heights": [0, 0, 0, 0]},
              {"type": "TerrainGroundEntity", "DefaultType": "Dirt",
               "GroundConfigs": [{"TextureIndex": 0, "GroundType": "Asphalt"}, {"TextureIndex": 1, "GroundType": "Sand"},
                                 {"TextureIndex": 1, "GroundType": "Gravel"}]}]})");
        engine::SceneObject& object = *CurrentScene().Find("Terrain");
        std::vector<float> weights(4 * 4 * 3, 0.f);
        // Weights are stored row by row along x, with the three layers of a cell side by side.
        // Cell (2, 3) starts at (3 * 4 + 2) * 3 = 42.
        auto paint = [&](int x, int z, std::vector<float> cell) {
            for (int layer = 0; layer < 3; ++layer) weights[static_cast<std::size_t>((z * 4 + x) * 3 + layer)] = cell[static_cast<std::size_t>(layer)];
        };
        // Every cell starts as pure layer 0; the three calls after the loop overwrite single
        // cells.
        for (int x = 0; x < 4; ++x) {
            for (int z = 0; z < 4; ++z) paint(x, z, {1, 0, 0});
        }
        // Layer 1 wins here with 0.7, and in cell (2, 3) layer 2 wins with 0.6.
        paint(1, 0, {0.2f, 0.7f, 0.1f});
        paint(2, 3, {0.1f, 0.3f, 0.6f});
        paint(3, 3, {0, 0, 0});
        object.GetComponent<engine::TerrainCollider>()->SetWeights(4, 3, weights);
        auto& entity = *object.GetComponent<game::TerrainGroundEntity>();
        // Bakes from the weights just set, so painting after this call would not show in the
        // answers.
        entity.CacheDominantTextures();
        // The second entry for layer 1 is refused, so the first one answers for it.
        EXPECT_EQ(Logged.Count(LogLevel::Error, "[TerrainGroundDetection.GroundConfigs] The value [1] is already in the dictionary"), 1);
        // The refused entry must be the only error, so any other problem in the scene fails here,
        // before the tests look anything up.
        EXPECT_EQ(Logged.Errors(), 1);
        return entity;
    }
};

TEST_F(TerrainGroundEntityTest, BakesTheDominantLayerOfEveryCell) {
    game::TerrainGroundEntity& terrain = MakeTerrain();
    EXPECT_EQ(Logged.Count(LogLevel::Info, "Dominant textures cached"), 1);
    // 20 m over 4 cells makes each cell 5 m wide.
    EXPECT_FLOAT_EQ(terrain.StepX, 5.f);
    EXPECT_FLOAT_EQ(terrain.StepZ, 5.f);
    ASSERT_EQ(terrain.DominateTextures.size(), 16u);
    EXPECT_EQ(terrain.DominateTextures[0 + 4 * 1], 1); // cell (1, 0) stored at z + width * x
    // The baked array swaps the axes compared with the weights: cell (2, 3) is at 3 + 4 * 2 = 11
    // here, but is the 14th cell, counted from 0, in the weights.
    EXPECT_EQ(terrain.DominateTextures[3 + 4 * 2], 2);
    EXPECT_EQ(terrain.DominateTextures[3 + 4 * 3], 0); // all weights zero
}

TEST_F(TerrainGroundEntityTest, AnswersByCellWithDefaultsAndNearestCellOutside) {
    game::TerrainGroundEntity& terrain = MakeTerrain();
    struct Case {
        engine::Vector3 Point;
        const char* Caption;
    };
    // A point is taken relative to the terrain's corner (100, 200) and divided by the 5 m step.
    // (107, 203) is 7 m and 3 m in, which gives cell (1, 0); (112, 218) is 12 m and 18 m in, which
    // gives cell (2, 3). Outside the terrain each axis is held to 0..3 on its own, so (106, 190)
    // keeps x cell 1 and still finds Sand.
    const Case cases[] = {
        {{101, 0, 201}, "Asphalt"},  // cell (0, 0)
        {{107, 0, 203}, "Sand"},     // cell (1, 0): the first entry for layer 1
        {{112, 0, 218}, "Dirt"},     // cell (2, 3): layer 2 has no entry, DefaultType
        {{95, 0, 202}, "Asphalt"},   // left of the corner: nearest cell (0, 0)
        {{150, 0, 150}, "Asphalt"},  // far right, below: nearest cell (3, 0)
        {{106, 0, 190}, "Sand"},     // below the corner in z only: nearest cell (1, 0)
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.Caption);
        EXPECT_EQ(terrain.GetGroundConfig(item.Point).Caption, item.Caption);
    }
}

TEST_F(TerrainGroundEntityTest, NothingBakedGivesTheDefaultType) {
    game::TerrainGroundEntity& terrain = MakeTerrain();
    // An empty bake must not be indexed. The point below lies in cell (0, 0), which is Asphalt
    // when baked, so Dirt can only come from the terrain's own DefaultType and not from the
    // detection's default.
    terrain.DominateTextures.clear();
    EXPECT_EQ(terrain.GetGroundConfig({101, 0, 201}).Caption, "Dirt");
}

} // namespace
