#include "engine/render/LevelOfDetail.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr int Height = 720;

glm::mat4 Perspective() { return glm::perspectiveLH_NO(glm::radians(60.f), 16.f / 9.f, 0.3f, 1000.f); }

// Pixels between the screen images of two points a metre apart across the view at `distance`.
float ProjectedPixels(const glm::mat4& projection, float distance) {
    const glm::vec4 a = projection * glm::vec4(0, 0, distance, 1);
    const glm::vec4 b = projection * glm::vec4(0, 1, distance, 1);
    return (b.y / b.w - a.y / a.w) * 0.5f * Height;
}

// A triangle with two coarser levels that stray 1 cm and 4 cm from it.
void AddLevels(engine::Mesh& mesh) {
    mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.Triangles = {0, 1, 2};
    mesh.Lods.push_back({0.01f, {0, 1, 2}, {}});
    mesh.Lods.push_back({0.04f, {0, 1, 2}, {}});
}

TEST(LevelOfDetailTest, PixelsPerMetreMatchesWhatTheProjectionDraws) {
    const glm::mat4 perspective = Perspective();
    for (const float distance : {0.5f, 3.f, 10.f, 42.f, 300.f}) {
        EXPECT_NEAR(engine::LevelOfDetail::PixelsPerMetre(perspective, Height, distance),
                    ProjectedPixels(perspective, distance), 1e-3f * ProjectedPixels(perspective, distance))
            << distance << " m";
    }
    // An orthographic view draws a metre the same size at any distance.
    const glm::mat4 ortho = glm::orthoLH_NO(-8.f, 8.f, -4.5f, 4.5f, 0.1f, 100.f);
    for (const float distance : {1.f, 50.f}) {
        EXPECT_NEAR(engine::LevelOfDetail::PixelsPerMetre(ortho, Height, distance), ProjectedPixels(ortho, distance),
                    1e-3f);
    }
}

TEST(LevelOfDetailTest, PicksTheCoarsestLevelWhoseErrorStaysWithinTheTolerance) {
    engine::Mesh mesh;
    AddLevels(mesh);
    const glm::mat4 projection = Perspective();
    // 60 degrees over 720 pixels: about 624 pixels a metre at 1 m. Level 1 (1 cm) shows as at
    // most 2 pixels from 3.1 m on, level 2 (4 cm) from 12.5 m on.
    struct Case {
        float Distance; // m
        float Tolerance; // pixels
        int Level;
    };
    const Case cases[] = {
        {1.f, 2.f, 0},   {3.f, 2.f, 0},  {3.3f, 2.f, 1}, {12.f, 2.f, 1}, {13.f, 2.f, 2},
        {500.f, 2.f, 2}, {13.f, 1.f, 1}, {5.f, 8.f, 2},  {500.f, 0.f, 0}, // 0: always the full mesh
    };
    for (const Case& c : cases) {
        const float pixelsPerMetre = engine::LevelOfDetail::PixelsPerMetre(projection, Height, c.Distance);
        EXPECT_EQ(engine::LevelOfDetail::Pick(mesh, pixelsPerMetre, c.Tolerance), c.Level)
            << c.Distance << " m at " << c.Tolerance << " px";
    }
    engine::Mesh plain;
    plain.Vertices = mesh.Vertices;
    plain.Triangles = mesh.Triangles;
    EXPECT_EQ(engine::LevelOfDetail::Pick(plain, 0.01f, 100.f), 0); // no levels: the full mesh
}

TEST(LevelOfDetailTest, SmallThingsAreThoseUnderTheThresholdAcross) {
    const glm::mat4 projection = Perspective();
    struct Case {
        float Radius;   // m, the bounds' half diagonal
        float Distance; // m
        bool Small;     // under 3 pixels across
    };
    const Case cases[] = {
        {0.05f, 5.f, false},   // a wheel nut beside the car: 12 pixels
        {0.05f, 30.f, true},   // across the car park: 2 pixels
        {0.12f, 30.f, false},  // a mirror there: 5 pixels
        {0.12f, 60.f, true},   // a mirror farther off: 2.5 pixels
        {2.5f, 500.f, false},  // a car at the far plane still shows
        {0.01f, 0.5f, false},  // a speck right at the eye
    };
    for (const Case& c : cases) {
        const float pixelsPerMetre = engine::LevelOfDetail::PixelsPerMetre(projection, Height, c.Distance);
        EXPECT_EQ(engine::LevelOfDetail::TooSmall(c.Radius, pixelsPerMetre, 3.f), c.Small)
            << c.Radius << " m at " << c.Distance << " m";
    }
}

TEST(LevelOfDetailTest, MaxScaleIsTheLongestAxis) {
    EXPECT_FLOAT_EQ(engine::LevelOfDetail::MaxScale(glm::mat4(1.f)), 1.f);
    const glm::mat4 scaled = glm::scale(glm::rotate(glm::mat4(1.f), 0.7f, glm::vec3(0, 1, 0)), glm::vec3(0.5f, 3.f, 2.f));
    EXPECT_NEAR(engine::LevelOfDetail::MaxScale(scaled), 3.f, 1e-5f);
}

} // namespace
