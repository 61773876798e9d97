/*
 * Checks generated meshes by their geometry rather than by stored vertex lists. A table of closed
 * shapes goes through one parameterised test of array sizes, extents, winding and normals. The
 * flat plane has its own test because it has no inside to face away from, and a last test checks
 * that a subdivided box really has vertices within its faces.
 */
#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using engine::Vector3;

// One row of the shape table. Make is run inside the test, Size is the full extent along each
// axis, and Triangles counts triangles, not indices.
struct Case {
    const char* Name;
    std::function<std::unique_ptr<engine::Mesh>()> Make;
    Vector3 Size;
    std::size_t Triangles;
};

class MeshBuilderTest : public testing::TestWithParam<Case> {};

// Every triangle faces away from the centre of these convex shapes, its normals agree with
// its winding, and every array has one entry per vertex.
TEST_P(MeshBuilderTest, ClosedShapesFaceOutwardsWithMatchingNormals) {
    const Case& c = GetParam();
    const auto mesh = c.Make();
    // The array checks are ASSERTs because the loops below index Normals with vertex indices and
    // read Triangles three at a time.
    ASSERT_EQ(mesh->Normals.size(), mesh->Vertices.size());
    ASSERT_EQ(mesh->UV.size(), mesh->Vertices.size());
    ASSERT_EQ(mesh->Triangles.size() % 3, 0u);
    EXPECT_EQ(mesh->Triangles.size() / 3, c.Triangles);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(mesh->Bounds().Size()[i], c.Size[i], 1e-4) << c.Name << " axis " << i;
    for (std::size_t t = 0; t < mesh->Triangles.size(); t += 3) {
        const Vector3 a = mesh->Vertices[mesh->Triangles[t]];
        const Vector3 b = mesh->Vertices[mesh->Triangles[t + 1]];
        const Vector3 d = mesh->Vertices[mesh->Triangles[t + 2]];
        // The length of this cross product is twice the triangle's area, so a near-zero value
        // means collapsed corners and a direction too unreliable for the checks below.
        const Vector3 face = glm::cross(b - a, d - a);
        ASSERT_GT(glm::length(face), 1e-8f) << c.Name << ": degenerate triangle " << t / 3;
        const Vector3 centroid = (a + b + d) / 3.f;
        // This works only for convex shapes around the origin, where the centroid doubles as an
        // outward direction. A new shape placed off-centre could fail here with correct winding.
        EXPECT_GT(glm::dot(face, centroid), 0) << c.Name << ": triangle " << t / 3 << " faces inwards";
        EXPECT_GT(glm::dot(face, mesh->Normals[mesh->Triangles[t]]), 0) << c.Name << ": normal against winding";
    }
    for (const Vector3& normal : mesh->Normals) EXPECT_NEAR(glm::length(normal), 1, 1e-5);
}

// The counts follow from the construction. A cylinder has two triangles per segment on its side
// and one per segment on each cap, so 16 segments give 64. A sphere of 12 by 8 would have 192,
// less 12 at each pole where a quad shrinks to one triangle, giving 168. Segment counts are
// multiples of four, so a rim can touch both ends of each cross axis and match the full diameter.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshBuilderTest,
    testing::Values(
        Case{"box",
             [] {
                 return engine::MeshBuilder::Box({2, 1, 4});
             },
             {2, 1, 4},
             12},
        Case{"panel_box", [] { return engine::MeshBuilder::Box({2, 1, 4}, 5); }, {2, 1, 4}, 6 * 5 * 5 * 2},
        Case{"wheel",
             [] { return engine::MeshBuilder::Cylinder(0.35f, 0.25f, 16, engine::MeshAxis::X); },
             {0.25f, 0.7f, 0.7f},
             16 * 4},
        Case{"post", [] { return engine::MeshBuilder::Cylinder(0.5f, 2, 12, engine::MeshAxis::Y); }, {1, 2, 1}, 12 * 4},
        Case{"pipe", [] { return engine::MeshBuilder::Cylinder(0.5f, 3, 8, engine::MeshAxis::Z); }, {1, 1, 3}, 8 * 4},
        Case{"sphere", [] { return engine::MeshBuilder::Sphere(1, 12, 8); }, {2, 2, 2}, 12 * 8 * 2 - 24}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

TEST(MeshBuilderPlaneTest, FacesUpAndSplitsIntoCells) {
    const auto plane = engine::MeshBuilder::Plane({10, 4}, 3);
    EXPECT_EQ(plane->Vertices.size(), 16u);
    // Three cells a side make 9 quads of two triangles, so 54 indices over a shared 4 x 4 grid of
    // vertices.
    EXPECT_EQ(plane->Triangles.size(), 3u * 3 * 2 * 3);
    EXPECT_EQ(plane->Bounds().Min, Vector3(-5, 0, -2));
    EXPECT_EQ(plane->Bounds().Max, Vector3(5, 0, 2));
    for (std::size_t t = 0; t < plane->Triangles.size(); t += 3) {
        const Vector3 a = plane->Vertices[plane->Triangles[t]];
        const Vector3 face =
            glm::cross(plane->Vertices[plane->Triangles[t + 1]] - a, plane->Vertices[plane->Triangles[t + 2]] - a);
        EXPECT_GT(face.y, 0);
    }
    EXPECT_EQ(engine::MeshBuilder::Plane({1, 1}, 0)->Triangles.size(), 6u); // at least one cell
}

} // namespace

TEST(MeshBuilderBoxTest, PanelBoxesHaveAGridOfVerticesPerFace) {
    const auto box = engine::MeshBuilder::Box({1, 1, 1}, 4);
    EXPECT_EQ(box->Vertices.size(), 6u * 5 * 5);
    // Inner vertices lie on the faces, so a dent can bend them.
    int inner = 0;
    // Four cells put vertices at -0.5, -0.25, 0, 0.25 and 0.5. The 0.49 limit drops the border
    // ones, and also the whole x and y faces, where one coordinate is always 0.5 in size.
    for (const Vector3& v : box->Vertices) inner += std::abs(v.x) < 0.49f && std::abs(v.y) < 0.49f ? 1 : 0;
    EXPECT_EQ(inner, 2 * 3 * 3); // the centre 3 x 3 of the two faces across z
}
