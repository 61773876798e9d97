#include "game/core/TerrainSurfaceBake.h"

#include <gtest/gtest.h>

#include "engine/data/SceneSerializer.h"
#include "game/core/B.h"
#include "game/core/CoreTypes.h"
#include "game/core/GroundDetection.h"
#include "game/core/TerrainGroundEntity.h"
#include "tests/fixtures/RuntimeFixture.h"
#include "tests/game/core/TempContent.h"

namespace {

using engine::Json;
using engine::LogLevel;

constexpr const char* DetectionNode = R"({"name": "Ground Detection", "components": [{"type": "GroundDetection",
    "Configs": [{"Caption": "Asphalt", "GroundType": "Asphalt"}, {"Caption": "Sand", "GroundType": "Sand"}]}]})";

// A 20 x 40 m terrain at (100, 0, 200) with 2 x 2 painted cells of two layers: cell (1, 0)
// is sand (layer 1), the others asphalt. Weights run [(z * 2 + x) * 2 + layer].
constexpr const char* TerrainComponents = R"(
    {"type": "TerrainGroundEntity", "DefaultType": "Dirt",
     "GroundConfigs": [{"TextureIndex": 0, "GroundType": "Asphalt"}, {"TextureIndex": 1, "GroundType": "Sand"}]},
    {"type": "TerrainCollider", "Resolution": 2, "Size": [20, 1, 40], "Heights": [0, 0, 0, 0],
     "AlphamapResolution": 2, "LayerCount": 2, "Weights": [1, 0,  0.2, 0.8,  1, 0,  0.6, 0.4]})";

class TerrainSurfaceBakeTest : public testing_support::RuntimeFixture {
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
    static std::string Scene(const std::string& objects) {
        return R"({"type": "Scene", "objects": [)" + objects + "]}";
    }
    gametest::TempContent Content;
};

TEST_F(TerrainSurfaceBakeTest, BakesTheMarkerNodeOnlyAndTheBakeIsWhatPlayReads) {
    // Terrains in prefab instances placed before the scene's own (at the top and beside it,
    // with an override of the marker): not baked, not counted, and they must not shift which
    // node the scene's terrain is written to. The sand record's
    // particles point into the instance, which resolves only when the bake loads as play does.
    Content.Write("prefabs/Hill", std::string(R"({"type": "Prefab", "root": {"name": "Hill", "components": [)") +
                                      TerrainComponents + R"(, {"type": "ParticleSystem"}]}})");
    const std::string text = Scene(std::string(R"({"name": "Ground Detection", "components": [{"type": "GroundDetection",
        "Configs": [{"Caption": "Asphalt", "GroundType": "Asphalt"},
                    {"Caption": "Sand", "GroundType": "Sand", "IdleParticles": "#Hill:ParticleSystem"}]}]},
        {"prefab": "prefabs/Hill", "position": [0, 0, -100]},
        {"name": "Track", "children": [{"name": "Kerb"},
            {"prefab": "prefabs/Hill", "name": "Mound", "components": [{"type": "TerrainGroundEntity", "DefaultType": "Sand"}]},
            {"name": "Terrain", "position": [100, 0, 200], "components": [)") + TerrainComponents + "]}]}");
    const Json original = Json::parse(text);
    Json document = original;

    EXPECT_EQ(game::BakeTerrainSurfaces(document, "track.scene"), 1);
    EXPECT_EQ(Logged.Errors(), 0);
    Json& marker = document["objects"][2]["children"][2]["components"][0];
    EXPECT_EQ(marker["DominateTextures"], Json::parse("[0, 0, 1, 0]")); // cell (x, z) at z + 2 * x
    EXPECT_EQ(marker["StepX"], 10.0);
    EXPECT_EQ(marker["StepZ"], 20.0);
    Json withoutBake = document;
    for (const char* field : {"DominateTextures", "StepX", "StepZ"}) {
        withoutBake["objects"][2]["children"][2]["components"][0].erase(field);
    }
    EXPECT_EQ(withoutBake, original);

    // A document read with its key order kept gets the same values, its keys in place.
    nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(game::BakeTerrainSurfaces(ordered, "track.scene"), 1);
    EXPECT_EQ(Json(ordered), document);
    EXPECT_EQ(ordered.begin().key(), "type");
    EXPECT_EQ(ordered["objects"][2]["children"][2]["components"][0].begin().key(), "type");

    engine::LoadContext context("baked");
    ASSERT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), document, context));
    auto* entity = CurrentScene().Find("Track/Terrain")->GetComponent<game::TerrainGroundEntity>();
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetGroundConfig({115, 0, 210}).Caption, "Sand");    // cell (1, 0)
    EXPECT_EQ(entity->GetGroundConfig({105, 0, 230}).Caption, "Asphalt"); // cell (0, 1)
}

TEST_F(TerrainSurfaceBakeTest, SceneWithoutTerrainIsLeftAsItIs) {
    const Json original = Json::parse(Scene(std::string(DetectionNode) + R"(, {"name": "Road", "children": [{"name": "Kerb"}]})"));
    Json document = original;
    EXPECT_EQ(game::BakeTerrainSurfaces(document, "road.scene"), 0);
    EXPECT_EQ(document, original);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(TerrainSurfaceBakeTest, BrokenSceneOrUnpaintedTerrainIsAnErrorNamingTheScene) {
    Json broken = Json::parse(R"({"type": "Scene", "objects": {"name": "Road"}})");
    const Json brokenCopy = broken;
    EXPECT_EQ(game::BakeTerrainSurfaces(broken, "broken.scene"), 0);
    EXPECT_EQ(broken, brokenCopy);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "broken.scene: /: a scene file needs an \"objects\" list"), 1);

    const Json original = Json::parse(Scene(R"({"name": "Field", "components": [
        {"type": "TerrainCollider"}, {"type": "TerrainGroundEntity"}]})"));
    Json document = original;
    EXPECT_EQ(game::BakeTerrainSurfaces(document, "field.scene"), 0);
    EXPECT_EQ(document, original);
    EXPECT_EQ(Logged.Count(LogLevel::Error, "field.scene: /objects/0/components/1: no painted terrain on this object; not baked"), 1);
}

} // namespace
