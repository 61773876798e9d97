/*
 * Tilts the emulated device and checks what the tilt controls write into the car input. The
 * fixture starts a mobile scene, takes its driven input and hooks the scheme to it with Init; a
 * test then injects an acceleration, runs frames of 0.02 s and reads the steering.
 */
#include "game/player/AccelerometerControls.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/game/player/MobileFixture.h"

namespace {

using engine::InputSystem;

class AccelerometerControlsTest : public playertest::MobileFixture {
protected:
    void SetUp() override {
        MobileFixture::SetUp();
        Input = &DrivenInput();
        Car = Input->Car();
        Scheme = &CurrentScene().CreateObject("Tilt").AddComponent<game::AccelerometerControls>();
        Scheme->Init(Input);
    }
    game::CarController* Car = nullptr;
    game::CarControllerInput* Input = nullptr;
    game::AccelerometerControls* Scheme = nullptr;
};

TEST_F(AccelerometerControlsTest, TiltPastTheDeadZoneSteersInProportionUpToFullLock) {
    struct Case {
        float Degrees; // sideways tilt, right edge down positive
        float Steer;
    };
    // The expected thirds fit a ramp from 5 to 50 degrees: (20 - 5) / (50 - 5) = 1/3. Beyond it
    // the value is held at full lock, so 60 and -80 give 1 and -1.
    const Case cases[] = {{0, 0}, {4, 0}, {20, 1.f / 3}, {-20, -1.f / 3}, {50, 1}, {60, 1}, {-80, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Degrees);
        InputSystem::InjectAcceleration({c.Degrees / 90.f, 0, -1});
        Next(2);
        EXPECT_NEAR(Scheme->TiltSteer(c.Degrees), c.Steer, 1e-4f);
        // At 500 per second a 0.02 s frame closes the whole gap.
        EXPECT_NEAR(Input->TargetHorizontal, c.Steer, 1e-4f);
    }
}

TEST_F(AccelerometerControlsTest, SmoothingClosesItsShareOfTheGapEachFrame) {
    Scheme->AccelerometerLerpSpeed = 10; // a fifth of the gap per 0.02 s frame
    InputSystem::InjectAcceleration({20.f / 90.f, 0, -1});
    Next();
    // The target is 1/3: the first frame covers a fifth of it, 0.0667, the second a fifth of the
    // remaining 0.2667, making 0.12.
    EXPECT_NEAR(Scheme->HorizontalAxis, 0.2f / 3, 1e-4f);
    Next();
    EXPECT_NEAR(Scheme->HorizontalAxis, (0.2f + 0.8f * 0.2f) / 3, 1e-4f);
}

TEST_F(AccelerometerControlsTest, TheDesktopsArrowKeysTiltTheDeviceUnderTheMobileEmulation) {
    InputSystem::SetMobileEmulation(true);
    Key(engine::KeyCode::Right, true);
    Next(30); // 0.6 s: the emulated tilt reaches 45 degrees in 0.5 s
    EXPECT_GT(engine::Input::Acceleration().x, 0.7f);
    EXPECT_FLOAT_EQ(Input->TargetHorizontal, 1.f);
    EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::Right)) << "the arrows tilt instead of typing";
    Key(engine::KeyCode::Right, false);
    Key(engine::KeyCode::Left, true);
    // At the same rate the swing from 45 to -45 degrees takes 1 s, so 1.2 s leaves time for the
    // steering to catch up.
    Next(60);
    EXPECT_FLOAT_EQ(Input->TargetHorizontal, -1.f);
    EXPECT_LT(Input->Horizontal(), -0.99f) << "the car's steering follows";
}

} // namespace
