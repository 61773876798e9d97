/*
 * Imports one small OBJ model through a JSON mapping and checks the resulting meshes: position,
 * facing, simplification, grouping into sub-meshes, and the trip through written files and back.
 * The fixture repeats the import before each of its tests, so they share the loaded mapping and
 * parts but never each other's changes. A second, table-driven suite feeds faulty mappings through
 * the same two stages, load then import, and looks for the message that names the fault.
 */
#include "tools/meshimport/MeshImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

#include "engine/data/Resources.h"
#include "engine/render/RenderTypes.h"
#include "tests/fixtures/DataTestTypes.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

const std::filesystem::path Fixtures = std::filesystem::path(WHEELHOUSE_SOURCE_DIR) / "tests/fixtures/meshimport";

class MeshImporterTest : public testing_support::RuntimeFixture {
protected:
    // The base fixture is set up first. A failed ASSERT here makes GoogleTest skip the test body,
    // so the tests may index Parts[0] and Parts[2] without checking the size again.
    void SetUp() override {
        RuntimeFixture::SetUp();
        std::string error;
        auto mapping = meshimport::ImportMapping::Load(Fixtures / "Mapping.json", error);
        ASSERT_TRUE(mapping) << error;
        // Kept beyond the import because writing the parts needs the mapping too.
        Mapping = std::move(*mapping);
        Parts = meshimport::MeshImporter::Import(Mapping, Fixtures / "Model.obj", error);
        ASSERT_EQ(Parts.size(), 3u) << error;
    }
    // Finds a part by its exact name. It returns a reference, so it has no null to give back: an
    // unknown name throws, which ends that test as a failure. The reference is good only while
    // Parts holds the mesh.
    const engine::Mesh& Part(const std::string& name) const {
        for (const auto& part : Parts) {
            if (part.Name == name) return *part.Mesh;
        }
        throw std::runtime_error("no part " + name);
    }
    // Every triangle of the sub-mesh faces where its corners' normals point.
    static void ExpectWindingFollowsNormals(const engine::Mesh& mesh, int subMesh) {
        const engine::SubMesh range = mesh.GetSubMesh(subMesh);
        // An empty range would pass the loop below without checking anything.
        ASSERT_GT(range.Count, 0u);
        // First and Count are in indices, not triangles, hence the step of 3 straight into
        // Triangles.
        for (std::uint32_t i = range.First; i < range.First + range.Count; i += 3) {
            const auto& v = mesh.Vertices;
            const std::uint32_t a = mesh.Triangles[i], b = mesh.Triangles[i + 1], c = mesh.Triangles[i + 2];
            // The cross product points to the side from which a, b, c run by the winding.
            // Mirroring one axis flips that side, so an importer that mirrored positions and
            // normals but kept the index order would give a negative dot product. A triangle
            // without area gives 0 and fails as well.
            const engine::Vector3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
            EXPECT_GT(glm::dot(face, mesh.Normals[a]), 0.f) << "triangle at " << i;
        }
    }
    meshimport::ImportMapping Mapping;
    std::vector<meshimport::ImportedPart> Parts;
};

TEST_F(MeshImporterTest, ScalesMirrorsAndTurnsTheWindingIntoTheGamesFrame) {
    const engine::Mesh& panel = Part("Panel");
    // Model x 1..3 on its left becomes -1.5..-0.5 (left is -X here); y 2 becomes 2 * 0.5 + 1.
    EXPECT_NEAR(panel.Bounds().Min.x, -1.5f, 1e-4f);
    EXPECT_NEAR(panel.Bounds().Max.x, -0.5f, 1e-4f);
    EXPECT_NEAR(panel.Bounds().Min.y, 2.f, 1e-4f);
    EXPECT_NEAR(panel.Bounds().Max.y, 2.f, 1e-4f);
    EXPECT_NEAR(panel.Bounds().Min.z, -1.f, 1e-4f);
    EXPECT_NEAR(panel.Bounds().Max.z, 1.f, 1e-4f);
    for (const engine::Vector3& normal : panel.Normals) EXPECT_NEAR(normal.y, 1.f, 1e-4f);
    ExpectWindingFollowsNormals(panel, 0);
    const engine::Mesh& windows = Part("Windows");
    ExpectWindingFollowsNormals(windows, 0);
    ExpectWindingFollowsNormals(windows, 1);
}

TEST_F(MeshImporterTest, SimplifiesToTheBudgetAndKeepsTheShape) {
    // The count before simplification: a grid of 21 by 21 points is 441 vertices, which must come
    // down to 60 or fewer below. Six indices, two triangles, are the least that can cover a
    // rectangle.
    EXPECT_EQ(Parts[0].SourceVertices, 21u * 21u);
    const engine::Mesh& panel = Part("Panel");
    EXPECT_LE(panel.Vertices.size(), 60u);
    EXPECT_GE(panel.Triangles.size(), 6u);
    // No vertex is left that no triangle uses.
    std::vector<char> used(panel.Vertices.size(), 0);
    for (std::uint32_t index : panel.Triangles) used[index] = 1;
    EXPECT_EQ(std::count(used.begin(), used.end(), 1), static_cast<long>(panel.Vertices.size()));
    // The flat panel still covers its whole area.
    float area = 0;
    // Half the cross product's length is a triangle's area, and the panel is 1 wide (-1.5 to -0.5)
    // by 2 deep (-1 to 1), so 2 in all. Lengths carry no sign: a hole pulls the sum below 2, and a
    // fold or overlap pushes it above.
    for (std::size_t i = 0; i < panel.Triangles.size(); i += 3) {
        const auto& v = panel.Vertices;
        area += 0.5f * glm::length(glm::cross(v[panel.Triangles[i + 1]] - v[panel.Triangles[i]],
                                              v[panel.Triangles[i + 2]] - v[panel.Triangles[i]]));
    }
    EXPECT_NEAR(area, 2.f, 1e-3f);
}

TEST_F(MeshImporterTest, GroupsSubMeshesBySourceSideHeightAndOrigin) {
    const engine::Mesh& windows = Part("Windows");
    ASSERT_EQ(windows.SubMeshCount(), 2);
    // Slot 0 takes the window on the right (+X), slot 1 the one on the left; the part's
    // origin at y 1 is taken off.
    const auto slotX = [&](int slot, float expected) {
        const engine::SubMesh range = windows.GetSubMesh(slot);
        // Two triangles, one whole window: a triangle sorted into the wrong slot changes the count
        // even before its x is looked at.
        ASSERT_EQ(range.Count, 6u);
        for (std::uint32_t i = range.First; i < range.First + range.Count; ++i) {
            const engine::Vector3& v = windows.Vertices[windows.Triangles[i]];
            EXPECT_NEAR(v.x, expected, 1e-4f);
            EXPECT_GE(v.y, -1e-4f);
            EXPECT_LE(v.y, 0.5f + 1e-4f);
        }
    };
    slotX(0, 1.f);
    slotX(1, -1.f);
    EXPECT_NEAR(windows.Normals[windows.Triangles[0]].x, 1.f, 1e-4f);
    // MinY keeps the upper triangle of each window; CentreOrigin centres the part.
    const engine::Mesh& tops = Part("WindowTops");
    // One triangle from each of the two windows, three indices apiece.
    EXPECT_EQ(tops.Triangles.size(), 6u);
    EXPECT_NEAR(tops.Bounds().Min.x, -tops.Bounds().Max.x, 1e-4f);
    EXPECT_NEAR(tops.Bounds().Min.y, -tops.Bounds().Max.y, 1e-4f);
    // The windows reach from 0 to 0.5 above an origin at y 1, that is 1 to 1.5, and the middle of
    // that is 1.25. The origin taken off is reported with the part, so its place is not lost by
    // centring.
    EXPECT_NEAR(Parts[2].Origin[1], 1.25f, 1e-4f);
}

TEST_F(MeshImporterTest, WrittenPartsLoadBackThroughTheContentFolders) {
    // The process id keeps test programs running side by side out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("meshimport-test-" + std::to_string(::getpid()));
    std::string error;
    ASSERT_TRUE(meshimport::MeshImporter::WriteParts(Mapping, Parts, folder, error)) << error;
    datatest::SetUpContent();
    engine::RegisterRenderTypes();
    // Added after the content set-up and ahead of the other folders, so the freshly written meshes
    // are the ones found.
    engine::Resources::AddContentFolderFirst(folder);
    for (const auto& part : Parts) {
        auto* loaded = engine::Resources::Load<engine::Mesh>("meshes/Fixture/" + part.Name);
        ASSERT_NE(loaded, nullptr) << part.Name;
        // Compared exactly, with no tolerance: writing and reading must not round a single
        // coordinate.
        EXPECT_EQ(loaded->Vertices, part.Mesh->Vertices);
        EXPECT_EQ(loaded->Normals, part.Mesh->Normals);
        EXPECT_EQ(loaded->Triangles, part.Mesh->Triangles);
        EXPECT_EQ(loaded->SubMeshes, part.Mesh->SubMeshes);
    }
    EXPECT_EQ(Logged.Errors(), 0);
    // The loaded pointers are not used past this point. The content is set up anew before the
    // temporary folder is deleted.
    engine::Resources::UnloadAll();
    datatest::SetUpContent();
    std::filesystem::remove_all(folder);
}

struct BadMapping {
    // Serves as the test's name suffix and as part of its temporary file name, so it must be
    // unique and made of letters and digits.
    const char* Name;
    const char* Json;
    const char* Error; // a fragment
};

class MeshImporterBadMappingTest : public testing::TestWithParam<BadMapping> {};

TEST_P(MeshImporterBadMappingTest, NamesThePlaceOfTheFault) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("meshimport-mapping-" + std::string(GetParam().Name) + ".json");
    // The unnamed stream closes at the end of this statement, so the text is on disk before Load
    // opens the file.
    std::ofstream(file) << GetParam().Json;
    std::string error;
    auto mapping = meshimport::ImportMapping::Load(file, error);
    if (mapping) {
        // Sound as a file; the fault shows when the model is read.
        EXPECT_TRUE(meshimport::MeshImporter::Import(*mapping, Fixtures / "Model.obj", error).empty());
    }
    // Load and Import report into the same string, so one check serves whichever stage refused the
    // mapping.
    EXPECT_NE(error.find(GetParam().Error), std::string::npos) << error;
    std::filesystem::remove(file);
}

// Fragments with a slash give the place in the JSON, counted from 0: /Parts/0/SubMeshes/0/Side is
// the Side of the first part's first sub-mesh. The last two cases name the part and sub-mesh
// instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshImporterBadMappingTest,
    testing::Values(
        BadMapping{"NotJson", "{", "not a JSON object"},
        BadMapping{"NoOutput", R"({"Parts": []})", ": /OutputFolder: expected"},
        BadMapping{"ZeroScale", R"({"OutputFolder": "m", "Scale": 0, "Parts": []})", ": /Scale: must be above 0"},
        BadMapping{"NoSources", R"({"OutputFolder": "m", "Parts": [{"Name": "A", "SubMeshes": [{}]}]})",
                   ": /Parts/0/SubMeshes/0/Sources: expected"},
        BadMapping{"BadSide",
                   R"({"OutputFolder": "m", "Parts": [{"Name": "A", "SubMeshes": [{"Sources": ["x"], "Side": "Up"}]}]})",
                   ": /Parts/0/SubMeshes/0/Side: expected"},
        BadMapping{"SelectsNothing",
                   R"({"OutputFolder": "m", "Parts": [{"Name": "A", "SubMeshes": [{"Sources": ["nothing"]}]}]})",
                   "A: sub-mesh 0 selects no triangle"},
        BadMapping{"FilteredAway",
                   R"({"OutputFolder": "m", "Parts": [{"Name": "B", "SubMeshes": [{"Sources": ["panel"], "MaxY": 0}]}]})",
                   "B: sub-mesh 0 selects no triangle"}),
    [](const testing::TestParamInfo<BadMapping>& info) { return info.param.Name; });

} // namespace
