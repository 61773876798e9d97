#include "game/player/ButtonControls.h"

#include <gtest/gtest.h>

#include "tests/game/player/MobileFixture.h"

namespace {

using engine::Vector2;

// The button scheme on its own canvas: pedals bottom right, steering buttons bottom left.
class ButtonControlsTest : public playertest::MobileFixture {
protected:
    void SetUp() override {
        MobileFixture::SetUp();
        Input = &DrivenInput();
        engine::Canvas& canvas = MakeCanvas();
        Scheme = &CurrentScene().CreateObject("Buttons", &canvas.GetTransform()).AddComponent<game::ButtonControls>();
        Scheme->LeftSteerBtn = &MakeButton("Left", *Scheme, Left);
        Scheme->RightSteerBtn = &MakeButton("Right", *Scheme, Right);
        Scheme->AccelerationBtn = &MakeButton("Gas", *Scheme, Gas);
        Scheme->BrakeReverseBtn = &MakeButton("Brake", *Scheme, Brake);
        Scheme->HandBrakeBtn = &MakeButton("Hand brake", *Scheme, HandBrake);
        Scheme->BoostBtn = &MakeButton("Boost", *Scheme, Boost);
        Scheme->Init(Input);
    }
    static constexpr Vector2 Left{120, 120}, Right{280, 120}, Gas{1160, 120}, Brake{1000, 120},
        HandBrake{1160, 280}, Boost{1000, 280}, Free{640, 500};
    game::CarControllerInput* Input = nullptr;
    game::ButtonControls* Scheme = nullptr;
};

TEST_F(ButtonControlsTest, AFingerSlidingAcrossTheSteeringButtonsSteersLeftNothingThenRight) {
    const Vector2 between{200, 120};
    struct Step {
        Vector2 At;
        float Target;
    };
    const Step slide[] = {{Left, -1.f}, {between, 0.f}, {Right, 1.f}, {Free, 0.f}};
    Down(1, slide[0].At);
    for (const Step& step : slide) {
        Move(1, step.At);
        Next();
        EXPECT_FLOAT_EQ(Input->TargetHorizontal, step.Target) << step.At.x;
    }
}

TEST_F(ButtonControlsTest, TwoFingersDriveAtOnceAndEachButtonActsAsItsOwnTable) {
    // Left thumb steers while the right thumb holds the throttle.
    Down(1, Gas);
    Down(2, Left);
    Next();
    EXPECT_FLOAT_EQ(Input->Acceleration(), 1.f);
    EXPECT_FLOAT_EQ(Input->TargetHorizontal, -1.f);
    // The right thumb slides from the throttle to the brake: the throttle lets go, and the
    // brake (a pedal) needs its own press.
    Move(1, Brake);
    Next();
    EXPECT_FLOAT_EQ(Input->Acceleration(), 0.f);
    EXPECT_FLOAT_EQ(Input->BrakeReverse(), 0.f);
    Up(1, Brake);
    Next(2);
    Down(1, Brake);
    Next();
    EXPECT_FLOAT_EQ(Input->BrakeReverse(), 1.f);
    EXPECT_FLOAT_EQ(Input->TargetHorizontal, -1.f) << "the steering finger is untouched";
    // Hand brake and boost follow a finger sliding onto them.
    Move(1, HandBrake);
    Next();
    EXPECT_FLOAT_EQ(Input->BrakeReverse(), 0.f);
    EXPECT_TRUE(Input->HandBrake());
    Move(1, Boost);
    Next();
    EXPECT_FALSE(Input->HandBrake());
    EXPECT_TRUE(Input->Boost());
}

TEST_F(ButtonControlsTest, SwitchingTheSchemeOffWhileTheThrottleIsHeldLetsGo) {
    Down(1, Gas);
    Next();
    ASSERT_FLOAT_EQ(Input->Acceleration(), 1.f);
    Scheme->GetObject().SetActive(false);
    EXPECT_FLOAT_EQ(Input->Acceleration(), 0.f);
    Next(3);
    EXPECT_FLOAT_EQ(Input->Acceleration(), 0.f);
}

} // namespace
