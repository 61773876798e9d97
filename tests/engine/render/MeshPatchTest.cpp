/*
 * Checks that updating a mesh around its moved vertices gives the same result as recomputing it
 * whole. Dents move points in a separate position array and mark them in the patch; Apply then
 * brings the mesh, its normals and its bounds up to date and clears the marks. The patch relies on
 * a topology bound beforehand, which lists the triangles around each vertex. Further tests cover
 * normals that must stay as they are, meshes that no longer match the topology, and the topology's
 * lists themselves.
 */
#include "engine/render/MeshPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshTopology.h"

namespace {

using engine::Vector3;

// A round push that fades with distance. With radius 0.4 and a push of -0.1, a vertex 0.2 from the
// centre moves by -0.05.
struct Dent {
    Vector3 Centre;
    float Radius;
    Vector3 Push; // at the centre, falling off linearly to nothing at the radius
};

// Moves the vertices of `positions` inside the dent, marking each one moved.
void Press(std::vector<Vector3>& positions, const Dent& dent, engine::MeshPatch& patch) {
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float distance = glm::distance(positions[i], dent.Centre);
        // Points on the rim would move by nothing, so they aren't marked. This also keeps a radius
        // of 0 from reaching the division below.
        if (distance >= dent.Radius) continue;
        // Works in place, so a second dent in the same round measures its distances from points
        // the first has already moved.
        positions[i] += dent.Push * (1.f - distance / dent.Radius);
        patch.MarkMoved(static_cast<std::uint32_t>(i));
    }
}

// A vertex that shares its position with another vertex: where two faces' or two texture
// edges' copies of a point meet.
Vector3 SeamPoint(const engine::Mesh& mesh, const Vector3& near) {
    Vector3 best(0.f);
    float bestDistance = INFINITY;
    // Compares every pair of vertices, which is affordable for these small test meshes. Of the
    // coinciding pairs, the one nearest to `near` wins, and the first found wins a tie.
    for (std::size_t i = 0; i < mesh.Vertices.size(); ++i) {
        for (std::size_t j = i + 1; j < mesh.Vertices.size(); ++j) {
            if (glm::distance(mesh.Vertices[i], mesh.Vertices[j]) > 1e-6f) continue;
            const float distance = glm::distance(mesh.Vertices[i], near);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = mesh.Vertices[i];
            }
        }
    }
    // Without a seam the function still returns the origin, since a fatal assertion can't be used
    // in a function that returns a value.
    EXPECT_LT(bestDistance, INFINITY) << "the mesh has no seam";
    return best;
}

struct Case {
    std::string Name;
    // Called three times per case, and the results are compared index by index, so it must build
    // the same mesh each time.
    std::function<std::unique_ptr<engine::Mesh>()> Make;
    // Dents pressed in rounds: each round's dents are marked together, then applied once.
    std::function<std::vector<std::vector<Dent>>(const engine::Mesh&)> Rounds;
};

std::unique_ptr<engine::Mesh> Panel() { return engine::MeshBuilder::Box(Vector3(2.f, 1.f, 4.f), 12); }
std::unique_ptr<engine::Mesh> Ball() { return engine::MeshBuilder::Sphere(1.f, 32, 20); }

using Rounds = std::vector<std::vector<Dent>>;

// Each case dents a mesh through a patch and a copy of it through full recomputes; positions,
// bounds and normals must agree.
TEST(MeshPatchTest, PatchedMeshesEqualFullRecomputesOverATableOfDents) {
    const Case cases[] = {
        {"a small dent in the middle of a face", Panel, [](const engine::Mesh&) {
             return Rounds{{{{0.f, 0.f, 2.f}, 0.4f, {0.f, 0.f, -0.1f}}}};
         }},
        {"a dent across the seam of two faces (the front edge)", Panel, [](const engine::Mesh& mesh) {
             // The point lies on the edge between the top and front faces, and the push goes down
             // and back, into both. Copies of an edge point belong to different faces, so both
             // sets of triangles need their normals redone.
             return Rounds{{{SeamPoint(mesh, {0.f, 0.5f, 2.f}), 0.5f, {0.f, -0.08f, -0.12f}}}};
         }},
        {"a dent at a corner, where three faces meet", Panel, [](const engine::Mesh&) {
             return Rounds{{{{1.f, 0.5f, 2.f}, 0.6f, {-0.1f, -0.1f, -0.1f}}}};
         }},
        {"a dent on the sphere's texture seam", Ball, [](const engine::Mesh& mesh) {
             // The sphere is centred on the origin, so scaling the seam point by -0.15 pushes
             // straight inwards.
             const Vector3 seam = SeamPoint(mesh, {0.f, 0.f, 1.f});
             return Rounds{{{seam, 0.45f, seam * -0.15f}}};
         }},
        {"two overlapping dents marked together", Panel, [](const engine::Mesh&) {
             // The centres are about 0.32 apart with radii of 0.5, so some vertices are marked
             // twice before the single Apply.
             return Rounds{{{{0.f, 0.f, 2.f}, 0.5f, {0.f, 0.f, -0.1f}}, {{0.3f, 0.1f, 2.f}, 0.5f, {0.05f, 0.f, -0.1f}}}};
         }},
        {"overlapping dents applied one after another", Panel, [](const engine::Mesh&) {
             // Three rounds, so each later patch builds on the mesh the earlier one left. The
             // later centres lie at z 1.95 and 1.9 to follow the surface as it sinks.
             return Rounds{{{{0.f, 0.f, 2.f}, 0.5f, {0.f, 0.f, -0.1f}}},
                           {{{0.2f, 0.f, 1.95f}, 0.5f, {0.f, 0.05f, -0.1f}}},
                           {{{0.2f, 0.f, 1.9f}, 0.3f, {0.f, 0.f, -0.05f}}}};
         }},
        {"a bulge outwards that grows the bounds", Panel, [](const engine::Mesh&) {
             // The front face stands at z 2, so pushing out by up to 0.2 must raise the box's
             // maximum.
             return Rounds{{{{0.f, 0.f, 2.f}, 0.5f, {0.f, 0.f, 0.2f}}}};
         }},
        {"a dent on the sphere's pole, where a fan of triangles meets", Ball, [](const engine::Mesh&) {
             // The pole is the sphere's highest point, so pressing it in must shrink the box, not
             // just leave it as it was.
             return Rounds{{{{0.f, 1.f, 0.f}, 0.3f, {0.f, -0.1f, 0.f}}}};
         }},
        {"a dent away from the bounds' faces, which stay", Ball, [](const engine::Mesh&) {
             // 0.577 is about 1/√3, the point of the sphere farthest from the axes. The points
             // that touch the box lie on the axes, about 0.92 away and well outside the radius of
             // 0.25.
             return Rounds{{{{0.577f, 0.577f, 0.577f}, 0.25f, {-0.05f, -0.05f, -0.05f}}}};
         }},
        {"a dent over most of the mesh", Ball, [](const engine::Mesh&) {
             // A reach of 1.6 from the pole goes past the equator, which is about 1.41 away, down
             // to y = 1 - 1.6² / 2 = -0.28.
             return Rounds{{{{0.f, 1.f, 0.f}, 1.6f, {0.f, -0.3f, 0.f}}}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<engine::Mesh> patched = c.Make();
        std::unique_ptr<engine::Mesh> full = c.Make();
        // Both copies must start from recomputed normals: the patch leaves normals away from the
        // dent alone, so any other starting values would show up as differences.
        patched->RecalculateNormals();
        full->RecalculateNormals();
        engine::MeshPatch patch;
        patch.Bind(std::make_shared<engine::MeshTopology>(*patched));
        // Carried through all rounds and fed to both copies, so each round dents the result of the
        // one before.
        std::vector<Vector3> positions = patched->Vertices;
        int movedRounds = 0;
        // The rounds are built once, from the mesh before its first dent.
        for (const std::vector<Dent>& round : c.Rounds(*patched)) {
            for (const Dent& dent : round) Press(positions, dent, patch);
            movedRounds += patch.AnyMoved() ? 1 : 0;
            patch.Apply(*patched, positions, true);
            EXPECT_FALSE(patch.AnyMoved());
            full->Vertices = positions;
            full->RecalculateNormals();
            full->RecalculateBounds();
            ASSERT_EQ(patched->Vertices, full->Vertices);
            ASSERT_EQ(patched->Normals.size(), full->Normals.size());
            float worst = 0.f;
            for (std::size_t i = 0; i < full->Normals.size(); ++i) {
                worst = std::max(worst, glm::length(patched->Normals[i] - full->Normals[i]));
            }
            // Positions and bounds must match exactly, but normals get a small tolerance.
            EXPECT_LE(worst, 1e-5f);
            EXPECT_EQ(patched->Bounds().Min, full->Bounds().Min);
            EXPECT_EQ(patched->Bounds().Max, full->Bounds().Max);
        }
        EXPECT_GT(movedRounds, 0); // every case dents something
        // The dents did change the shading, so agreeing above meant something.
        std::unique_ptr<engine::Mesh> undamaged = c.Make();
        undamaged->RecalculateNormals();
        float changed = 0.f;
        for (std::size_t i = 0; i < undamaged->Normals.size(); ++i) {
            changed = std::max(changed, glm::length(undamaged->Normals[i] - full->Normals[i]));
        }
        EXPECT_GT(changed, 0.01f);
    }
}

// A patch leaves the normals of vertices away from the dent as they were, even when they
// were not a recompute's (a model's authored normals): it does not walk the whole mesh.
TEST(MeshPatchTest, NormalsAwayFromTheDentKeepTheirValues) {
    std::unique_ptr<engine::Mesh> mesh = Panel();
    // On the front face a recomputed normal points along z, so any normal there that no longer
    // equals (1, 0, 0) has been redone.
    for (Vector3& normal : mesh->Normals) normal = Vector3(1, 0, 0);
    engine::MeshPatch patch;
    patch.Bind(std::make_shared<engine::MeshTopology>(*mesh));
    std::vector<Vector3> positions = mesh->Vertices;
    Press(positions, {{0.f, 0.f, 2.f}, 0.3f, {0.f, 0.f, -0.1f}}, patch);
    patch.Apply(*mesh, positions, true);
    int kept = 0, redone = 0;
    for (std::size_t i = 0; i < mesh->Vertices.size(); ++i) {
        // Twice the dent's radius. Unmoved vertices just outside the dent may share a triangle
        // with a moved one and rightly get a new normal, so the band between is not held to the
        // old value.
        const bool far = glm::distance(mesh->Vertices[i], Vector3(0.f, 0.f, 2.f)) > 0.6f;
        if (far) {
            EXPECT_EQ(mesh->Normals[i], Vector3(1, 0, 0)) << i;
            ++kept;
        } else if (mesh->Normals[i] != Vector3(1, 0, 0)) {
            ++redone;
        }
    }
    EXPECT_GT(kept, 500);
    EXPECT_GT(redone, 10);
}

// A mesh that does not match what was bound (other triangles, or no normals), or whose arrays
// were rewritten as a whole since, gets full recomputes rather than a wrong patch.
TEST(MeshPatchTest, AMeshThatDoesNotFitTheTopologyIsRecomputedInFull) {
    struct Mismatch {
        const char* Name;
        // Runs after Bind, so the patch still holds the topology of the mesh as it was before the
        // change.
        std::function<void(engine::Mesh&, engine::MeshPatch&)> Change;
    };
    const Mismatch cases[] = {
        {"fewer triangles", [](engine::Mesh& mesh, engine::MeshPatch&) { mesh.Triangles.resize(mesh.Triangles.size() - 3); }},
        {"no normals", [](engine::Mesh& mesh, engine::MeshPatch&) { mesh.Normals.clear(); }},
        {"every vertex moved by a blend, bounds not redone", [](engine::Mesh& mesh, engine::MeshPatch& patch) {
             // The front face shrinks from z 2 to 1.6, about 0.4 from the dent's centre, so Press
             // moves next to nothing in this case. The marks come from MarkAllMoved, and the
             // bounds are still those of the larger mesh.
             for (Vector3& vertex : mesh.Vertices) vertex *= 0.8f;
             patch.MarkAllMoved();
         }},
    };
    for (const Mismatch& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<engine::Mesh> mesh = Panel();
        engine::MeshPatch patch;
        patch.Bind(std::make_shared<engine::MeshTopology>(*mesh));
        c.Change(*mesh, patch);
        std::vector<Vector3> positions = mesh->Vertices;
        Press(positions, {{0.f, 0.f, 2.f}, 0.4f, {0.f, 0.f, -0.1f}}, patch);
        patch.Apply(*mesh, positions, true);
        engine::Mesh expected;
        expected.Vertices = positions;
        // Taken from the changed mesh, so the shortened triangle list is used in the first case.
        expected.Triangles = mesh->Triangles;
        expected.RecalculateNormals();
        expected.RecalculateBounds();
        EXPECT_EQ(mesh->Vertices, positions);
        // Exact equality, unlike the tolerance above, because the fallback is expected to run the
        // same full recompute.
        EXPECT_EQ(mesh->Normals, expected.Normals);
        EXPECT_EQ(mesh->Bounds().Min, expected.Bounds().Min);
        EXPECT_EQ(mesh->Bounds().Max, expected.Bounds().Max);
        EXPECT_FALSE(patch.AnyMoved());
    }
}

TEST(MeshPatchTest, TopologyListsEachVertexsTrianglesAscendingAndSkipsBrokenOnes) {
    engine::Mesh mesh;
    mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Triangle 2 names vertex 9 of 4 and is skipped, but the numbering doesn't close up: the last
    // triangle is still listed as 3.
    mesh.Triangles = {0, 1, 2, 2, 1, 3, 0, 9, 1, 1, 3, 0};
    const engine::MeshTopology topology(mesh);
    ASSERT_EQ(topology.VertexCount(), 4u);
    const auto listed = [&](std::uint32_t vertex) {
        return std::vector<std::uint32_t>(topology.TrianglesBegin(vertex), topology.TrianglesEnd(vertex));
    };
    EXPECT_EQ(listed(0), (std::vector<std::uint32_t>{0, 3})); // triangle 2 names a missing vertex
    EXPECT_EQ(listed(1), (std::vector<std::uint32_t>{0, 1, 3}));
    EXPECT_EQ(listed(2), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(listed(3), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_TRUE(topology.Fits(mesh));
    // The triangles are unchanged here, so the vertex count alone must be enough to fail the fit.
    mesh.Vertices.pop_back();
    EXPECT_FALSE(topology.Fits(mesh));
}

} // namespace
