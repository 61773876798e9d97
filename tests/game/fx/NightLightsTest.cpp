// The night test track drawn through OpenGL: the player car's head lights light the road
// ahead of it, its brake lights tint the ground behind it red. Skipped without a GL context.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/data/SceneSerializer.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "game/fx/CarLighting.h"
#include "game/game/GameController.h"
#include "tests/fixtures/OffscreenGlFixture.h"
#include "tests/game/player/PlayerFixture.h"

namespace {

using engine::Vector3;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class NightLightsTest : public testing_support::OffscreenGlFixture<playertest::PlayerFixture, 320, 180> {
protected:
    // Mean colour of the 5 x 5 pixels around a world point's place on the image.
    Rgb At(const Vector3& world) {
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(TheWindow->ReadPixels(pixels));
        const Vector3 screen = engine::Camera::Main()->WorldToScreenPoint(world);
        Rgb sum;
        int n = 0;
        for (int y = static_cast<int>(screen.y) - 2; y <= static_cast<int>(screen.y) + 2; ++y) {
            for (int x = static_cast<int>(screen.x) - 2; x <= static_cast<int>(screen.x) + 2; ++x) {
                if (x < 0 || y < 0 || x >= Width || y >= Height) continue;
                const std::size_t i = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
                sum.r += pixels[i], sum.g += pixels[i + 1], sum.b += pixels[i + 2];
                ++n;
            }
        }
        EXPECT_EQ(n, 25) << "the point is on the image";
        return n > 0 ? Rgb{sum.r / n, sum.g / n, sum.b / n} : Rgb{};
    }

};

TEST_F(NightLightsTest, HeadLightsLightTheRoadAheadAndBrakeLightsTintTheGroundBehind) {
    ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), "scenes/TestTrackNight"));
    Frames(30, Step);
    game::CarController* car = nullptr;
    for (game::CarController* candidate : CurrentScene().FindAll<game::CarController>()) {
        if (candidate->IsPlayerVehicle) car = candidate;
    }
    ASSERT_NE(car, nullptr);
    game::CarLighting& lighting = *car->GetComponent<game::CarLighting>();
    ASSERT_TRUE(lighting.MainLightsIsOn) << "on from the start at night";
    // On the road 7 m ahead of the car's nose (nearer, the roof hides it from the chase camera),
    // and on the ground 0.8 m behind its tail.
    const Vector3 ahead = car->GetTransform().TransformPoint(Vector3(0, 0, 9.f)) * Vector3(1, 0, 1);
    const Vector3 behind = car->GetTransform().TransformPoint(Vector3(0, 0, -3.f)) * Vector3(1, 0, 1);
    const Rgb lit = At(ahead);
    lighting.SwitchMainLights();
    Frames(1, Step);
    const Rgb dark = At(ahead);
    EXPECT_GT(lit.r + lit.g + lit.b, dark.r + dark.g + dark.b + 60)
        << "lit " << lit.r << "," << lit.g << "," << lit.b << " dark " << dark.r << "," << dark.g << "," << dark.b;

    const Rgb unbraked = At(behind);
    lighting.SetActiveBrake(true);
    Frames(1, Step);
    const Rgb braked = At(behind);
    EXPECT_GT(braked.r, unbraked.r + 30) << "red on the ground behind";
    EXPECT_LT(braked.g - unbraked.g, 12) << "and only red";
    std::printf("road ahead: %d,%d,%d lit, %d,%d,%d dark; ground behind: %d,%d,%d braking, %d,%d,%d not\n", lit.r,
                lit.g, lit.b, dark.r, dark.g, dark.b, braked.r, braked.g, braked.b, unbraked.r, unbraked.g, unbraked.b);
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
