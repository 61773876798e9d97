/*
 * Checks which camera counts as the main one and how a camera maps between world and screen.
 * Pixels are counted from the bottom left of a 1280 by 720 image unless a test swaps the back end.
 * The z of a screen point is the depth along the view, which is what lets ScreenToWorldPoint find
 * the original point again. AddCamera poses a tagged object for each test, by default at the
 * origin looking along +Z.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/RenderSystem.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Vector3;

class CameraTest : public testing_support::RuntimeFixture {
protected:
    engine::Camera& AddCamera(const char* tag, Vector3 position = {0, 0, 0}, Vector3 forward = {0, 0, 1}) {
        engine::SceneObject& object = CurrentScene().CreateObject(tag);
        object.Tag = tag;
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetRotation(engine::math::LookRotation(forward));
        return object.AddComponent<engine::Camera>();
    }
};

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    // Enabled and created first, yet it must be passed over for its tag.
    AddCamera("Untagged");
    engine::Camera& first = AddCamera("MainCamera");
    engine::Camera& second = AddCamera("MainCamera");
    EXPECT_EQ(engine::Camera::Main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(engine::Camera::Main(), &second);
    // Deactivating the object takes its camera out just as disabling the component does; the first
    // is still disabled, so none is left.
    second.GetObject().SetActive(false);
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    first.SetEnabled(true); // re-enabled: now after nobody
    EXPECT_EQ(engine::Camera::Main(), &first);
}

TEST_F(CameraTest, WorldToScreenIsLeftHandedWithTheOriginBottomLeft) {
    engine::Camera& camera = AddCamera("MainCamera");
    struct Case {
        Vector3 World;
        float X, Y; // expected screen position relative to the centre: -1 left/below, 0 centre, 1 right/above
    };
    const Case cases[] = {
        {{0, 0, 10}, 0, 0}, {{2, 0, 10}, 1, 0}, {{-2, 0, 10}, -1, 0}, {{0, 2, 10}, 0, 1}, {{0, -2, 10}, 0, -1},
    };
    for (const Case& c : cases) {
        const Vector3 screen = camera.WorldToScreenPoint(c.World);
        // Reduces a pixel position to a side, with one pixel of slack around the centre so that
        // rounding still counts as 0.
        const auto side = [](float value, float centre) {
            return value > centre + 1 ? 1.f : value < centre - 1 ? -1.f : 0.f;
        };
        EXPECT_EQ(side(screen.x, 640), c.X) << c.World.x << "," << c.World.y;
        EXPECT_EQ(side(screen.y, 360), c.Y) << c.World.x << "," << c.World.y;
        EXPECT_NEAR(screen.z, 10, 1e-4);
    }
    // Half the vertical field of view reaches the top edge.
    const float top = 10 * std::tan(30 * engine::math::Deg2Rad);
    // At depth 10 the top is 10 * tan(30) = 5.77 up, which must land on the upper edge at 720.
    EXPECT_NEAR(camera.WorldToScreenPoint({0, top, 10}).y, 720, 1e-2);
    EXPECT_LT(camera.WorldToScreenPoint({0, 0, -5}).z, 0); // behind
}

TEST_F(CameraTest, ScreenPointToRayGoesBackThroughTheWorldPoint) {
    // An offset, tilted pose and another field of view expose errors that a camera at the origin
    // would hide.
    engine::Camera& camera = AddCamera("MainCamera", {3, 2, -4}, {-0.3f, -0.2f, 1});
    camera.FieldOfView = 45;
    const Vector3 targets[] = {{0, 0, 5}, {4, 1, 3}, {-2, 3, 8}};
    for (const Vector3& target : targets) {
        const Vector3 screen = camera.WorldToScreenPoint(target);
        const engine::Ray ray = camera.ScreenPointToRay(screen);
        EXPECT_NEAR(glm::length(ray.Direction), 1, 1e-5);
        const Vector3 toTarget = glm::normalize(target - ray.Origin);
        // The dot product of two unit vectors is 1 only when they point the same way, so the ray
        // must pass through the target.
        EXPECT_NEAR(glm::dot(toTarget, ray.Direction), 1, 1e-5);
        EXPECT_NEAR(glm::distance(camera.ScreenToWorldPoint(screen), target), 0, 1e-3);
        // The origin lies on the near plane.
        EXPECT_NEAR(glm::dot(ray.Origin - Vector3(3, 2, -4), camera.GetTransform().Forward()), camera.Near, 1e-4);
    }
}

TEST_F(CameraTest, ViewportSplitsTheScreen) {
    engine::Camera& left = AddCamera("MainCamera");
    // The viewport is given in fractions of the image, as x, y, width and height: half of 1280
    // gives 640 pixels.
    left.Viewport = {0, 0, 0.5f, 1};
    EXPECT_EQ(left.PixelWidth(), 640);
    EXPECT_EQ(left.PixelHeight(), 720);
    EXPECT_FLOAT_EQ(left.Aspect(), 640.f / 720.f);
    // The centre of its view is the centre of its half.
    EXPECT_NEAR(left.WorldToScreenPoint({0, 0, 10}).x, 320, 1e-3);
    engine::NullRenderBackEnd small(200, 100);
    // The pixel size has to follow the back end in use: half of 200 is 100.
    CurrentScene().Service<engine::RenderSystem>().SetBackEnd(&small);
    EXPECT_EQ(left.PixelWidth(), 100);
    // The back end is a local variable, so it is detached before it goes out of scope; otherwise
    // the render system would keep a dangling pointer.
    CurrentScene().Service<engine::RenderSystem>().SetBackEnd(nullptr);
}

TEST_F(CameraTest, DegenerateSettingsStayFinite) {
    engine::Camera& camera = AddCamera("MainCamera");
    // Equal near and far planes and a zero angle would each put a zero into a divisor of the usual
    // perspective formula.
    camera.Near = 0;
    camera.Far = 0;
    camera.FieldOfView = 0;
    const glm::mat4 projection = camera.ProjectionMatrix();
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(projection[c][r]));
    }
}

} // namespace
