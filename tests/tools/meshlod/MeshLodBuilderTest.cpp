#include "tools/meshlod/MeshLodBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "engine/render/MeshBuilder.h"

namespace {

// The edges (by the positions of their ends) that only one triangle of `triangles` uses: the
// mesh's open border.
std::set<std::pair<std::uint32_t, std::uint32_t>> BorderEdges(const std::vector<std::uint32_t>& triangles) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = triangles[i + k], b = triangles[i + (k + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> border;
    for (const auto& [edge, count] : uses) {
        if (count == 1) border.insert(edge);
    }
    return border;
}

// The corners of the border as a set of vertex indices.
std::set<std::uint32_t> BorderCorners(const std::vector<std::uint32_t>& triangles) {
    std::set<std::uint32_t> corners;
    for (const auto& [a, b] : BorderEdges(triangles)) corners.insert({a, b});
    return corners;
}

// Each level keeps to the mesh's vertices and slots, has at most three quarters of the
// triangles of the one before, and a finite error that grows level by level.
TEST(MeshLodBuilderTest, LevelsAreFewerTrianglesOverTheSameVerticesWithGrowingErrors) {
    const std::unique_ptr<engine::Mesh> sphere = engine::MeshBuilder::Sphere(1.f, 48, 32);
    const std::size_t full = sphere->Triangles.size();
    ASSERT_EQ(meshlod::AddLevels(*sphere), 2);
    std::size_t previous = full;
    float previousError = 0;
    for (const engine::MeshLod& lod : sphere->Lods) {
        EXPECT_GT(lod.Triangles.size(), 0u);
        EXPECT_LE(static_cast<float>(lod.Triangles.size()), 0.75f * static_cast<float>(previous));
        EXPECT_EQ(lod.Triangles.size() % 3, 0u);
        EXPECT_TRUE(std::all_of(lod.Triangles.begin(), lod.Triangles.end(),
                                [&](std::uint32_t index) { return index < sphere->Vertices.size(); }));
        EXPECT_EQ(lod.SubMeshes.size(), sphere->SubMeshes.size());
        EXPECT_TRUE(std::isfinite(lod.Error));
        EXPECT_GE(lod.Error, previousError);
        // A sphere of 1 m made of 1,500 triangles is round to within a few centimetres.
        EXPECT_LT(lod.Error, 0.1f);
        previous = lod.Triangles.size();
        previousError = lod.Error;
    }
    EXPECT_GT(sphere->Lods.back().Error, 0.f);
}

TEST(MeshLodBuilderTest, OpenBordersAndSubMeshSeamsStayWhereTheyWere) {
    // A flat panel of 24 x 24 cells in two sub-meshes (its two halves): the outline and the
    // seam between the halves must keep every vertex, or a neighbouring panel would show a gap.
    std::unique_ptr<engine::Mesh> panel = engine::MeshBuilder::Plane({2.f, 2.f}, 24, 24);
    const auto half = static_cast<std::uint32_t>(panel->Triangles.size() / 2 / 3 * 3);
    panel->SubMeshes = {{0, half}, {half, static_cast<std::uint32_t>(panel->Triangles.size()) - half}};
    // Bend it so the simplifier has something to weigh.
    for (engine::Vector3& v : panel->Vertices) v.y = 0.2f * std::sin(v.x * 2.f) * std::cos(v.z * 1.5f);
    ASSERT_GE(meshlod::AddLevels(*panel), 1);
    for (int slot = 0; slot < 2; ++slot) {
        const engine::SubMesh range = panel->GetSubMesh(slot);
        const std::vector<std::uint32_t> fullSlot(panel->Triangles.begin() + range.First,
                                                  panel->Triangles.begin() + range.First + range.Count);
        for (const engine::MeshLod& lod : panel->Lods) {
            const engine::SubMesh levelRange = lod.SubMeshes.at(static_cast<std::size_t>(slot));
            const std::vector<std::uint32_t> levelSlot(lod.Triangles.begin() + levelRange.First,
                                                       lod.Triangles.begin() + levelRange.First + levelRange.Count);
            EXPECT_LT(levelSlot.size(), fullSlot.size());
            EXPECT_EQ(BorderCorners(levelSlot), BorderCorners(fullSlot)) << "slot " << slot;
        }
    }
}

TEST(MeshLodBuilderTest, SmallMeshesGetNoLevels) {
    const std::unique_ptr<engine::Mesh> box = engine::MeshBuilder::Box();
    EXPECT_EQ(meshlod::AddLevels(*box), 0);
    EXPECT_TRUE(box->Lods.empty());
}

} // namespace
