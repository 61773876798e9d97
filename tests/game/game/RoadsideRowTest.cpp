#include "game/game/RoadsideRow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/data/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/game/GameTypes.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Vector3;

class RoadsideRowTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        _Previous = engine::Resources::ContentFolders();
        engine::Resources::SetContentFolders({std::filesystem::path(WHEELHOUSE_SOURCE_DIR) / "content"});
        game::RegisterGameTypes();
    }
    void TearDown() override {
        engine::Resources::SetContentFolders(_Previous);
        RuntimeFixture::TearDown();
    }
    // A row object at `position` holding a RoadsideRow of `fields`.
    game::RoadsideRow& Row(const std::string& fields, const std::string& position = "[0, 0, 0]") {
        engine::Runtime::Get().Reset();
        game::RegisterGameTypes();
        LoadObjects(R"({"name": "Row", "position": )" + position + R"(, "components": [{"type": "RoadsideRow", )" +
                    fields + "}]}");
        Frames(1);
        return *CurrentScene().Find("Row")->GetComponent<game::RoadsideRow>();
    }
    // The area objects the row made, in order.
    std::vector<engine::SceneObject*> Areas() {
        std::vector<engine::SceneObject*> areas;
        for (engine::Transform* child : CurrentScene().Find("Row")->GetTransform().Children()) areas.push_back(&child->GetObject());
        return areas;
    }

private:
    std::vector<std::filesystem::path> _Previous;
};

// Every kind is batched into one mesh per AreaLength of row, a sub-mesh per material, and
// stands on the row's line: kerbs end to end in two colours, posts and trees every Spacing
// (the props on an area's boundary counted once); only posts and trees asked to collide get
// boxes, one each, where they stand.
TEST_F(RoadsideRowTest, PropsAreBatchedOneMeshPerAreaAlongTheRow) {
    struct Case {
        std::string Fields;
        int Props, Areas, SubMeshes, Boxes;
        float Top; // m: nothing higher above the row
    };
    const std::string kerb = R"("Kind": "Kerb", "Material": "materials/KerbRed", "AltMaterial": "materials/KerbWhite",
        "Size": [0.9, 0.07], "Spacing": 3)";
    const std::string post = R"("Kind": "Post", "Material": "materials/RoadsidePost", "Size": [0.15, 1], "Spacing": 15)";
    const std::string tree = R"("Kind": "Tree", "Material": "materials/TreeBark", "AltMaterial": "materials/TreeLeaves",
        "Size": [2.4, 8], "Spacing": 10, "Jitter": 2, "SizeJitter": 0.25)";
    const Case cases[] = {
        {kerb + R"(, "From": [0, 0, 0], "To": [0, 0, 180], "AreaLength": 60)", 60, 3, 2, 0, 0.07f},
        {kerb + R"(, "From": [0, 0, 0], "To": [0, 0, 180], "AreaLength": 60, "Colliders": true)", 60, 3, 2, 0, 0.07f},
        {post + R"(, "From": [0, 0, 0], "To": [0, 0, 180], "AreaLength": 60)", 13, 3, 1, 0, 1.f},
        {post + R"(, "From": [5, 0, -20], "To": [95, 0, 70], "AreaLength": 50, "Colliders": true)", 9, 3, 1, 9, 1.f},
        {tree + R"(, "From": [0, 0, 0], "To": [100, 0, 0], "AreaLength": 40, "Colliders": true)", 11, 3, 2, 11, 10.01f},
    };
    for (const Case& c : cases) {
        game::RoadsideRow& row = Row(c.Fields, "[3, 0, 4]");
        EXPECT_EQ(row.PropCount(), c.Props) << c.Fields;
        EXPECT_EQ(row.MeshCount(), c.Areas) << c.Fields;
        const std::vector<engine::SceneObject*> areas = Areas();
        ASSERT_EQ(static_cast<int>(areas.size()), c.Areas) << c.Fields;
        int boxes = 0;
        for (engine::SceneObject* area : areas) {
            const engine::Mesh* mesh = area->GetComponent<engine::MeshFilter>()->SharedMesh.Get();
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->SubMeshCount(), c.SubMeshes) << c.Fields;
            EXPECT_EQ(static_cast<int>(area->GetComponent<engine::MeshRenderer>()->SharedMaterials.size()), c.SubMeshes);
            ASSERT_EQ(mesh->Normals.size(), mesh->Vertices.size());
            for (const Vector3& v : mesh->Vertices) {
                // The rows here are level, so the area's local height is the height above the row.
                EXPECT_GE(v.y, -1e-4f) << c.Fields;
                EXPECT_LE(v.y, c.Top + 1e-4f) << c.Fields;
            }
            std::vector<engine::BoxCollider*> colliders;
            area->GetComponents(colliders);
            for (engine::BoxCollider* box : colliders) {
                // Each box stands on the row's line, in the world.
                const Vector3 at = area->GetTransform().TransformPoint(box->Center());
                const auto& from = row.From, to = row.To;
                const Vector3 start = from + Vector3(3, 0, 4), direction = glm::normalize(to - from);
                const Vector3 offset = at - start, level(offset.x, 0.f, offset.z);
                const float across = glm::length(level - direction * glm::dot(level, direction));
                EXPECT_GT(offset.y, 0.f) << c.Fields;
                EXPECT_LE(offset.y, c.Top * 0.5f + 1e-4f) << c.Fields; // the middle of a post, a trunk's box lower
                EXPECT_LT(across, row.Kind == game::RoadsideKind::Tree ? row.Jitter * 1.5f : 0.01f) << c.Fields;
            }
            boxes += static_cast<int>(colliders.size());
        }
        EXPECT_EQ(boxes, c.Boxes) << c.Fields;
    }
}

// The trees' scatter is drawn from the row's own seed: the same seed gives the same row,
// another seed another.
TEST_F(RoadsideRowTest, TreesScatterTheSameWayForTheSameSeed) {
    const auto vertices = [&](int seed) {
        Row(R"("Kind": "Tree", "Material": "materials/TreeBark", "To": [0, 0, 60], "Jitter": 2, "SizeJitter": 0.2,
              "Seed": )" + std::to_string(seed));
        std::vector<Vector3> all;
        for (engine::SceneObject* area : Areas()) {
            const engine::Mesh* mesh = area->GetComponent<engine::MeshFilter>()->SharedMesh.Get();
            all.insert(all.end(), mesh->Vertices.begin(), mesh->Vertices.end());
        }
        return all;
    };
    const std::vector<Vector3> first = vertices(4), again = vertices(4), other = vertices(5);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

// Values that cannot make a row are named with the place they were written and replaced;
// a row without a material or length builds nothing and says nothing.
TEST_F(RoadsideRowTest, BadValuesAreNamedAndReplaced) {
    struct Case {
        std::string Fields, Error;
    };
    const Case cases[] = {
        {R"("Spacing": 0)", "test scene: /objects/0/components/0/Spacing: "},
        {R"("AreaLength": -5)", "test scene: /objects/0/components/0/AreaLength: "},
        {R"("SizeJitter": 2)", "test scene: /objects/0/components/0/SizeJitter: "},
        {R"("Size": [0, 1])", "test scene: /objects/0/components/0/Size: "},
    };
    for (const Case& c : cases) {
        Logged.Clear();
        game::RoadsideRow& row = Row(R"("Kind": "Post", "Material": "materials/RoadsidePost", "To": [0, 0, 30], )" + c.Fields);
        EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Error, c.Error), 1) << c.Fields;
        EXPECT_EQ(Logged.Errors(), 1) << c.Fields;
        EXPECT_GT(row.PropCount(), 0) << c.Fields;
    }
    Logged.Clear();
    EXPECT_EQ(Row(R"("Kind": "Post", "To": [0, 0, 30])").MeshCount(), 0);
    EXPECT_EQ(Row(R"("Kind": "Post", "Material": "materials/RoadsidePost", "To": [0, 3, 0])").MeshCount(), 0);
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
