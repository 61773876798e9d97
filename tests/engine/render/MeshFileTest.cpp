/*
 * Checks the binary mesh format from both sides: meshes built in memory go through Encode and back
 * through Decode, and then through the resource loader by way of a JSON file that names the binary
 * one. The damage tests start from a valid encoding, change a few bytes at fixed offsets, and
 * expect Decode to return false with a telling error and leave the target mesh untouched. Those
 * offsets follow from the exact array sizes of TwoPartMesh and MeshWithLevels, so a change to
 * either mesh means working out the offset tables and byte counts again.
 */
#include "engine/render/MeshFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>

#include "engine/data/Resources.h"
#include "engine/render/RenderTypes.h"
#include "tests/fixtures/DataTestTypes.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

// Five vertices with full normals and UVs, and three triangles split as two plus one. A sub-mesh
// is a first index and an index count, so {6, 3} is the third triangle. Vertex 4 sits apart from
// the unit corner, which gives the bounds test distinct extremes.
std::unique_ptr<engine::Mesh> TwoPartMesh() {
    auto owned = std::make_unique<engine::Mesh>();
    engine::Mesh& mesh = *owned;
    mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1.5f}, {-2.25f, 3, 0.125f}};
    mesh.Normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}};
    mesh.UV = {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0.5f}, {0.25f, 0.75f}};
    mesh.Triangles = {0, 1, 2, 0, 2, 3, 2, 3, 4};
    mesh.SubMeshes = {{0, 6}, {6, 3}};
    return owned;
}

// Overwrites four bytes in place, lowest byte first: 5 becomes 05 00 00 00. It doesn't grow the
// string, so `at + 3` must already lie inside it.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

TEST(MeshFileTest, RoundTripKeepsEveryArray) {
    const auto owned = TwoPartMesh();
    const engine::Mesh& original = *owned;
    // The sum below comes to 28 + 160 + 36 + 16 = 240 bytes, which is also where the level data
    // starts in a mesh that has levels.
    const std::string bytes = engine::MeshFile::Encode(original);
    // Header, 5 vertices of 8 floats, 9 indices, 2 sub-meshes.
    EXPECT_EQ(bytes.size(), 28u + 5 * 8 * 4 + 9 * 4 + 2 * 8);
    engine::Mesh loaded;
    std::string error;
    ASSERT_TRUE(engine::MeshFile::Decode(bytes, loaded, error)) << error;
    EXPECT_EQ(loaded.Vertices, original.Vertices);
    EXPECT_EQ(loaded.Normals, original.Normals);
    EXPECT_EQ(loaded.UV, original.UV);
    EXPECT_EQ(loaded.Triangles, original.Triangles);
    EXPECT_EQ(loaded.SubMeshes, original.SubMeshes);
}

TEST(MeshFileTest, OptionalStreamsAreLeftOutWhenTheyDoNotMatchTheVertices) {
    const auto owned = TwoPartMesh();
    engine::Mesh& original = *owned;
    original.Normals.clear();
    // Four UVs for five vertices: a stream that is present but of the wrong length is left out
    // just like the empty normals. What remains is 28 + 60 + 36 = 124 bytes.
    original.UV.pop_back();
    original.SubMeshes.clear();
    const std::string bytes = engine::MeshFile::Encode(original);
    EXPECT_EQ(bytes.size(), 28u + 5 * 3 * 4 + 9 * 4);
    engine::Mesh loaded;
    std::string error;
    ASSERT_TRUE(engine::MeshFile::Decode(bytes, loaded, error)) << error;
    EXPECT_EQ(loaded.Vertices, original.Vertices);
    EXPECT_TRUE(loaded.Normals.empty());
    EXPECT_TRUE(loaded.UV.empty());
    EXPECT_TRUE(loaded.SubMeshes.empty());
}

// One way to damage a valid encoding. Name becomes the suffix of the generated test's name, so it
// must be unique within its suite and made of letters and digits.
struct BadFile {
    const char* Name;
    // Edits the encoded bytes in place and may change their length. Each edit aims at one rule:
    // sub-mesh 1 given a count of 6 is still whole triangles but ends at 6 + 6 = 12 of 9 indices,
    // while sub-mesh 0 given a first index of 1 ends inside the list but starts in the middle of a
    // triangle.
    std::function<void(std::string&)> Spoil;
    const char* Reason; // a fragment of the error
};

class MeshFileBadInputTest : public testing::TestWithParam<BadFile> {};

// The reason is matched as a fragment, so it also pins which check fires first. Lowering the index
// count from 9 to 8 would leave bytes over as well, yet the error has to speak of whole triangles.
TEST_P(MeshFileBadInputTest, IsRejectedWholeWithItsReason) {
    std::string bytes = engine::MeshFile::Encode(*TwoPartMesh());
    GetParam().Spoil(bytes);
    engine::Mesh mesh;
    // A marker value: a decoder that cleared or filled the mesh before finishing its checks would
    // lose it.
    mesh.Vertices = {{7, 7, 7}};
    std::string error;
    EXPECT_FALSE(engine::MeshFile::Decode(bytes, mesh, error));
    EXPECT_NE(error.find(GetParam().Reason), std::string::npos) << error;
    // The mesh it was given is left as it was.
    EXPECT_EQ(mesh.Vertices, (std::vector<engine::Vector3>{{7, 7, 7}}));
}

// Offsets: magic 0, vertex count 8, index count 12, sub-mesh count 16, flags 20, reserved 24;
// positions from 28, normals from 88, uvs from 148, indices from 188, sub-meshes from 224.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshFileBadInputTest,
    testing::Values(BadFile{"Empty", [](std::string& b) { b.clear(); }, "truncated header"},
                    BadFile{"ShortHeader", [](std::string& b) { b.resize(20); }, "truncated header"},
                    BadFile{"WrongMagic", [](std::string& b) { b[0] = '{'; }, "not a mesh file"},
                    BadFile{"TruncatedData", [](std::string& b) { b.resize(b.size() - 1); }, "truncated"},
                    BadFile{"TrailingBytes", [](std::string& b) { b += "xx"; }, "trailing bytes"},
                    BadFile{"HugeVertexCount", [](std::string& b) { PutU32(b, 8, 0xffffffffu); }, "truncated"},
                    BadFile{"UnknownFlag", [](std::string& b) { PutU32(b, 20, 11); }, "unknown flags"},
                    BadFile{"ReservedWord", [](std::string& b) { PutU32(b, 24, 1); }, "reserved"},
                    BadFile{"PartTriangle", [](std::string& b) { PutU32(b, 12, 8); }, "whole number of triangles"},
                    BadFile{"IndexBeyondVertices", [](std::string& b) { PutU32(b, 188 + 4 * 4, 5); },
                            "names vertex 5 of 5"},
                    BadFile{"NotFinite",
                            [](std::string& b) {
                                const float nan = std::nanf("");
                                std::uint32_t bits = 0;
                                std::memcpy(&bits, &nan, 4);
                                // Offset 28 + 4 is the y of vertex 0, so a check of x alone would
                                // miss it. The NaN travels as its bit pattern because PutU32 takes
                                // an integer.
                                PutU32(b, 28 + 4, bits);
                            },
                            "vertex 0 is not a finite position"},
                    BadFile{"SubMeshOutside", [](std::string& b) { PutU32(b, 224 + 12, 6); }, "sub-mesh 1"},
                    BadFile{"SubMeshUneven", [](std::string& b) { PutU32(b, 224, 1); }, "sub-mesh 0"}),
    [](const testing::TestParamInfo<BadFile>& info) { return info.param.Name; });

// TwoPartMesh with two coarser levels over its vertices.
std::unique_ptr<engine::Mesh> MeshWithLevels() {
    auto mesh = TwoPartMesh();
    // The level's sub-mesh ranges count from the start of its own index list, not from the full
    // mesh's. Its error must not exceed that of the next, coarser level.
    mesh->Lods.push_back({0.01f, {0, 1, 2, 2, 3, 4}, {{0, 3}, {3, 3}}});
    // The second part has vanished at this level but keeps an empty range, {3, 0}, because a level
    // must list as many sub-meshes as the full mesh.
    mesh->Lods.push_back({0.05f, {0, 2, 4}, {{0, 3}, {3, 0}}});
    return mesh;
}

TEST(MeshFileTest, LevelsOfDetailRoundTripAfterTheSubMeshes) {
    const auto original = MeshWithLevels();
    const std::string bytes = engine::MeshFile::Encode(*original);
    // The mesh as before, a level count, then per level 12 bytes of header, its indices and
    // its two sub-meshes.
    EXPECT_EQ(bytes.size(), 240u + 4 + (12 + 6 * 4 + 16) + (12 + 3 * 4 + 16));
    engine::Mesh loaded;
    std::string error;
    ASSERT_TRUE(engine::MeshFile::Decode(bytes, loaded, error)) << error;
    ASSERT_EQ(loaded.Lods.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(loaded.Lods[i].Error, original->Lods[i].Error);
        EXPECT_EQ(loaded.Lods[i].Triangles, original->Lods[i].Triangles);
        EXPECT_EQ(loaded.Lods[i].SubMeshes, original->Lods[i].SubMeshes);
    }
    EXPECT_EQ(loaded.Triangles, original->Triangles);
    // The drawn index list: the full triangles, then each level's in turn.
    EXPECT_EQ(loaded.DrawnIndexCount(), 9u + 6 + 3);
    EXPECT_EQ(loaded.GetSubMesh(1, 0), (engine::SubMesh{6, 3}));
    // In GetSubMesh level 0 is the full mesh, so level 1 is Lods[0]. Its range {3, 3} is shifted
    // past the 9 full indices to {12, 3}; level 2 is shifted past 9 + 6 = 15.
    EXPECT_EQ(loaded.GetSubMesh(1, 1), (engine::SubMesh{9 + 3, 3}));
    EXPECT_EQ(loaded.GetSubMesh(0, 2), (engine::SubMesh{9 + 6, 3}));
    EXPECT_EQ(loaded.GetSubMesh(0, 3), (engine::SubMesh{0, 6})); // past the last level: the full mesh
}

class MeshFileBadLevelTest : public testing::TestWithParam<BadFile> {};

// The error texts number levels from 0, as Lods does, so "level 2: truncated" means a third level
// was announced and the bytes ran out after two. Announcing one level instead leaves the second
// level's 40 bytes over, which count as trailing.
TEST_P(MeshFileBadLevelTest, IsRejectedWholeWithItsReason) {
    std::string bytes = engine::MeshFile::Encode(*MeshWithLevels());
    GetParam().Spoil(bytes);
    engine::Mesh mesh;
    std::string error;
    EXPECT_FALSE(engine::MeshFile::Decode(bytes, mesh, error));
    EXPECT_NE(error.find(GetParam().Reason), std::string::npos) << error;
    // The part before the levels is valid here, so this shows that nothing is handed over until
    // the levels have been checked too.
    EXPECT_TRUE(mesh.Vertices.empty());
    EXPECT_TRUE(mesh.Lods.empty());
}

// Offsets: level count 240; level 0 error 244, index count 248, sub-mesh count 252, indices
// from 256, sub-meshes from 280; level 1 error 296, index count 300, indices from 308.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshFileBadLevelTest,
    testing::Values(BadFile{"NoLevelCount", [](std::string& b) { b.resize(240); }, "truncated"},
                    BadFile{"MoreLevelsThanThere", [](std::string& b) { PutU32(b, 240, 3); }, "level 2: truncated"},
                    BadFile{"FewerLevelsThanThere", [](std::string& b) { PutU32(b, 240, 1); }, "trailing bytes"},
                    BadFile{"IndexBeyondVertices", [](std::string& b) { PutU32(b, 308 + 4, 9); },
                            "level 1: index 1 names vertex 9 of 5"},
                    BadFile{"OtherSubMeshCount", [](std::string& b) { PutU32(b, 252, 1); }, "level 0: "},
                    BadFile{"SubMeshOutside", [](std::string& b) { PutU32(b, 280 + 8, 3 * 3); }, "level 0: sub-mesh 1"},
                    BadFile{"ErrorFallsBack",
                            [](std::string& b) {
                                const float smaller = 0.001f;
                                std::uint32_t bits = 0;
                                std::memcpy(&bits, &smaller, 4);
                                // Offset 296 is level 1's error. At 0.001 it falls below level 0's
                                // 0.01, and errors may not shrink from one level to the next.
                                PutU32(b, 296, bits);
                            },
                            "level 1: error"},
                    BadFile{"TrailingBytes", [](std::string& b) { b += "xxxx"; }, "trailing bytes"}),
    [](const testing::TestParamInfo<BadFile>& info) { return info.param.Name; });

// Seeded random damage (bytes overwritten, the file cut short) never crashes the decoder: it
// either refuses the file with a reason or gives arrays that hold together.
TEST(MeshFileTest, DamagedFilesAreRefusedOrConsistentNeverACrash) {
    const std::string good = engine::MeshFile::Encode(*TwoPartMesh());
    // The fixed seed makes each run damage the same bytes. The raw generator output is used
    // because the standard fixes its sequence, which it doesn't do for the distributions.
    std::mt19937 random(1234);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        const int hits = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < hits; ++i) bytes[random() % bytes.size()] = static_cast<char>(random() & 0xff);
        // About one round in three is also cut, to between 0 and 239 bytes, so a cut file is
        // always at least one byte short.
        if (random() % 3 == 0) bytes.resize(random() % bytes.size());
        // A new mesh each round, so arrays from an earlier accepted file can't satisfy the checks
        // below.
        auto mesh = std::make_unique<engine::Mesh>();
        std::string error;
        if (!engine::MeshFile::Decode(bytes, *mesh, error)) {
            EXPECT_FALSE(error.empty());
            ++refused;
            continue;
        }
        for (std::uint32_t index : mesh->Triangles) ASSERT_LT(index, mesh->Vertices.size());
        for (const engine::SubMesh& sub : mesh->SubMeshes) ASSERT_LE(sub.First + sub.Count, mesh->Triangles.size());
        ASSERT_TRUE(mesh->Normals.empty() || mesh->Normals.size() == mesh->Vertices.size());
    }
    // Keeps the test from passing with a decoder that accepts nearly everything. Some acceptance
    // is expected, since a changed coordinate can still be a valid one.
    EXPECT_GT(refused, 1000) << "most damage is caught";
}

class MeshFileLoadTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        datatest::SetUpContent();
        engine::RegisterRenderTypes();
        // The test's name is part of the path, so tests of this fixture don't write into each
        // other's folder.
        _Folder = std::filesystem::temp_directory_path() /
                  ("mesh-file-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_Folder / "meshes");
        engine::Resources::AddContentFolderFirst(_Folder);
    }
    // The folder is deleted last, once the resources are unloaded and the content is set up again.
    void TearDown() override {
        RuntimeFixture::TearDown();
        engine::Resources::UnloadAll();
        datatest::SetUpContent();
        std::filesystem::remove_all(_Folder);
    }
    void Write(const std::string& relative, const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test loads it. Binary mode keeps newline bytes from being translated
        // on Windows.
        std::ofstream(_Folder / relative, std::ios::binary) << bytes;
    }
    std::filesystem::path _Folder;
};

TEST_F(MeshFileLoadTest, AJsonMeshNamingABinaryFileLoadsItsArrays) {
    Write("meshes/Part.mesh", engine::MeshFile::Encode(*TwoPartMesh()));
    Write("meshes/Part.json", R"({"type": "Mesh", "Binary": "meshes/Part.mesh"})");
    auto* mesh = engine::Resources::Load<engine::Mesh>("meshes/Part");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Vertices, TwoPartMesh()->Vertices);
    EXPECT_EQ(mesh->SubMeshCount(), 2);
    // Nothing here asks for a recalculation, so loading itself must set the bounds. The -2.25 and
    // the 3 come from vertex 4, the 1.5 from vertex 3.
    EXPECT_EQ(mesh->Bounds().Min, engine::Vector3(-2.25f, 0, 0));
    EXPECT_EQ(mesh->Bounds().Max, engine::Vector3(1, 3, 1.5f));
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(MeshFileLoadTest, ABadOrMissingBinaryFileGivesOneLineAndAnEmptyMesh) {
    std::string truncated = engine::MeshFile::Encode(*TwoPartMesh());
    // 100 bytes hold the header and all positions (28 + 60 = 88) plus one normal. The positions
    // are complete, yet the mesh must still come out empty.
    truncated.resize(100);
    Write("meshes/Cut.mesh", truncated);
    Write("meshes/Cut.json", R"({"type": "Mesh", "Binary": "meshes/Cut.mesh"})");
    Write("meshes/Lost.json", R"({"type": "Mesh", "Binary": "meshes/Lost.mesh"})");
    auto* cut = engine::Resources::Load<engine::Mesh>("meshes/Cut");
    // A failed binary doesn't make Load return null: the caller gets an empty mesh and one error
    // line.
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->Vertices.empty());
    EXPECT_EQ(cut->SubMeshCount(), 0);
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Error, "meshes/Cut: Binary: meshes/Cut.mesh: truncated"), 1);
    auto* lost = engine::Resources::Load<engine::Mesh>("meshes/Lost");
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(lost->Triangles.empty());
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Error, "meshes/Lost: Binary: meshes/Lost.mesh: file not found"),
              1);
    EXPECT_EQ(Logged.Errors(), 2);
}

} // namespace
