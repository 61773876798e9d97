#include "engine/render/TrailRenderer.h"

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackEnd.h"
#include "engine/render/RenderSystem.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Vector3;

class TrailRendererTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        Wheel = &CurrentScene().CreateObject("Wheel");
        Trail = &Wheel->AddComponent<engine::TrailRenderer>();
        Trail->Time = 1;
        Trail->MinVertexDistance = 0.5f;
    }
    // One frame after moving the wheel by `step`.
    void Step(Vector3 step) {
        Wheel->GetTransform().SetPosition(Wheel->GetTransform().Position() + step);
        Frames(1);
    }
    engine::SceneObject* Wheel = nullptr;
    engine::TrailRenderer* Trail = nullptr;
};

TEST_F(TrailRendererTest, StandingStillLaysNothing) {
    Frames(100);
    EXPECT_EQ(Trail->PositionCount(), 0);
    EXPECT_TRUE(Trail->Bounds().IsEmpty());
    // Creeping below the minimum distance per frame still adds up.
    for (int i = 0; i < 3; ++i) Step({0.125f, 0, 0});
    EXPECT_EQ(Trail->PositionCount(), 0);
    Step({0.125f, 0, 0});
    EXPECT_EQ(Trail->PositionCount(), 2);
    EXPECT_EQ(Trail->GetPosition(0), Vector3(0, 0, 0));
    EXPECT_NEAR(Trail->GetPosition(1).x, 0.5f, 1e-5);
}

TEST_F(TrailRendererTest, MovingLaysPointsAtTheMinimumDistance) {
    struct Case {
        float StepLength;
        int Frames;
        int Expected;
    };
    const Case cases[] = {{0.5f, 4, 5}, {0.25f, 8, 5}, {1.f, 3, 4}, {0.2f, 2, 0}};
    for (const Case& c : cases) {
        Trail->Clear();
        for (int i = 0; i < c.Frames; ++i) Step({0, 0, c.StepLength});
        EXPECT_EQ(Trail->PositionCount(), c.Expected) << c.StepLength << " x " << c.Frames;
    }
}

TEST_F(TrailRendererTest, PointsAgeOutAfterTime) {
    Trail->Time = 1.01f;                         // keeps the ages checked below clear of frame boundaries
    for (int i = 0; i < 5; ++i) Step({1, 0, 0}); // 0 and 1 laid at 0.02 s, then one each frame to 5 at 0.10 s
    EXPECT_EQ(Trail->PositionCount(), 6);
    Frames(47); // now 1.04 s: the two from 0.02 s are 1.02 s old, the one from 0.04 s 1.00 s
    EXPECT_EQ(Trail->PositionCount(), 4);
    EXPECT_EQ(Trail->GetPosition(0), Vector3(2, 0, 0));
    Frames(10);
    EXPECT_EQ(Trail->PositionCount(), 0);
    // Still standing: nothing new.
    Frames(10);
    EXPECT_EQ(Trail->PositionCount(), 0);
}

TEST_F(TrailRendererTest, NotEmittingLaysNothingAndClearForgets) {
    Trail->Emitting = false;
    for (int i = 0; i < 5; ++i) Step({1, 0, 0});
    EXPECT_EQ(Trail->PositionCount(), 0);
    Trail->Emitting = true;
    for (int i = 0; i < 3; ++i) Step({1, 0, 0});
    EXPECT_EQ(Trail->PositionCount(), 4);
    EXPECT_EQ(Trail->GetPosition(0), Vector3(5, 0, 0));
    Trail->Clear();
    EXPECT_EQ(Trail->PositionCount(), 0);
    Frames(1);
    EXPECT_EQ(Trail->PositionCount(), 0);
}

TEST_F(TrailRendererTest, ReparentingAndDeactivationKeepTheLaidPoints) {
    for (int i = 0; i < 3; ++i) Step({1, 0, 0});
    ASSERT_EQ(Trail->PositionCount(), 4);
    engine::SceneObject& holder = CurrentScene().CreateObject("Effects Holder");
    holder.GetTransform().SetPosition({100, 0, 0});
    Wheel->GetTransform().SetParent(&holder.GetTransform(), true);
    Frames(1);
    EXPECT_EQ(Trail->PositionCount(), 4);
    EXPECT_EQ(Trail->GetPosition(3), Vector3(3, 0, 0));
    // Moving the new parent moves the object, not the points already laid.
    holder.GetTransform().SetPosition({100, 0, 2});
    Frames(1);
    EXPECT_EQ(Trail->GetPosition(3), Vector3(3, 0, 0));
    EXPECT_EQ(Trail->PositionCount(), 5);
    Wheel->SetActive(false);
    Wheel->SetActive(true);
    EXPECT_EQ(Trail->PositionCount(), 5);
}

TEST_F(TrailRendererTest, DrawnOnlyWhenACameraSeesIt) {
    engine::NullRenderBackEnd backEnd;
    engine::RenderSystem& system = CurrentScene().Service<engine::RenderSystem>();
    system.SetBackEnd(&backEnd);
    engine::SceneObject& eye = CurrentScene().CreateObject("Camera");
    eye.GetTransform().SetPosition({0, 0, -10});
    eye.AddComponent<engine::Camera>();
    for (int i = 0; i < 3; ++i) Step({1, 0, 0});
    EXPECT_TRUE(Trail->IsVisible());
    // Four points, two vertices each (the head is the newest point).
    EXPECT_EQ(backEnd.Counts().TrailVertices, 8);
    Step({0.2f, 0, 0}); // the object is ahead of the newest point: the ribbon reaches it
    EXPECT_EQ(backEnd.Counts().TrailVertices, 10);
    eye.GetTransform().SetRotation(engine::math::Euler({0, 180, 0}));
    Frames(1);
    EXPECT_FALSE(Trail->IsVisible());
    EXPECT_EQ(backEnd.Counts().TrailVertices, 0);
    system.SetBackEnd(nullptr);
}

TEST_F(TrailRendererTest, BoundsCoverThePointsAndTheWidth) {
    Trail->StartWidth = 2;
    for (int i = 0; i < 2; ++i) Step({0, 0, 1});
    const engine::Bounds bounds = Trail->Bounds();
    EXPECT_EQ(bounds.Min, Vector3(-1, -1, -1));
    EXPECT_EQ(bounds.Max, Vector3(1, 1, 3));
}

} // namespace
