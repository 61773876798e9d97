#include "game/player/SteerWheelUI.h"

#include <cmath>

#include <gtest/gtest.h>

#include "game/player/SteerWheelControls.h"
#include "tests/game/player/MobileFixture.h"

namespace {

using engine::Vector2;

// The wheel scheme at a standing car: the wheel centred at (300, 250), the throttle far right.
class SteerWheelUITest : public playertest::MobileFixture {
protected:
    void SetUp() override {
        MobileFixture::SetUp();
        Input = &DrivenInput();
        engine::Canvas& canvas = MakeCanvas();
        Scheme = &CurrentScene().CreateObject("Wheel scheme", &canvas.GetTransform()).AddComponent<game::SteerWheelControls>();
        Wheel = &MakeImage("Wheel", *Scheme, Centre, {260, 260}).GetObject().AddComponent<game::SteerWheelUI>();
        Scheme->SteerWheelUI = Wheel;
        Scheme->AccelerationBtn = &MakeButton("Gas", *Scheme, Gas);
        Scheme->Init(Input);
    }
    // A point `radius` pixels from the centre at `degrees` counter-clockwise from straight up.
    static Vector2 Around(float degrees, float radius = 100) {
        const float a = degrees * engine::math::Deg2Rad;
        return Centre + Vector2(-std::sin(a), std::cos(a)) * radius;
    }
    // Grabs the wheel at the top and walks the finger to `degrees` in steps of at most 20.
    void Turn(int finger, float degrees) {
        Down(finger, Around(0));
        Next();
        const int steps = static_cast<int>(std::ceil(std::abs(degrees) / 20.f));
        for (int i = 1; i <= steps; ++i) {
            Move(finger, Around(degrees * static_cast<float>(i) / static_cast<float>(steps)));
            Next();
        }
    }
    static constexpr Vector2 Centre{300, 250}, Gas{1160, 120};
    game::CarControllerInput* Input = nullptr;
    game::SteerWheelControls* Scheme = nullptr;
    game::SteerWheelUI* Wheel = nullptr;
};

TEST_F(SteerWheelUITest, TheWheelAngleGivesTheSteeringAndTheElementShowsIt) {
    struct Case {
        float Degrees; // counter-clockwise
        float Control;
    };
    const Case cases[] = {{-90, 0.5f}, {90, -0.5f}, {-180, 1.f}, {-270, 1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Degrees);
        Wheel->CurrentSteerAngle = 0;
        Turn(1, c.Degrees);
        EXPECT_NEAR(Wheel->HorizontalControl, c.Control, 1e-3f);
        EXPECT_NEAR(Wheel->CurrentSteerAngle, std::clamp(c.Degrees, -180.f, 180.f), 0.05f);
        const float shown = Wheel->GetComponent<engine::RectTransform>()->LocalRotation();
        EXPECT_NEAR(std::remainder(shown - std::clamp(c.Degrees, -180.f, 180.f), 360.f), 0.f, 0.05f);
        Next();
        EXPECT_NEAR(Input->TargetHorizontal, c.Control, 1e-3f) << "the scheme hands it to the input";
        Up(1, Around(c.Degrees));
        Next(30);
    }
}

TEST_F(SteerWheelUITest, ReleasedItTurnsBackAtItsSpeed) {
    Turn(1, -90);
    Up(1, Around(-90));
    Next(11); // the lift, then 0.2 s at 360 degrees per second
    EXPECT_GT(Wheel->HorizontalControl, 0.f);
    Next(3); // 0.26 s
    EXPECT_FLOAT_EQ(Wheel->CurrentSteerAngle, 0.f);
    EXPECT_FLOAT_EQ(Wheel->HorizontalControl, 0.f);
}

TEST_F(SteerWheelUITest, AThrottleFingerNeitherPullsNorLetsGoOfTheWheel) {
    Down(2, Gas);
    Next();
    Turn(1, -90);
    // The throttle finger lies far from the wheel's grip; it moves and lifts meanwhile.
    Move(2, Gas + Vector2(-40, 30));
    Next();
    EXPECT_NEAR(Wheel->HorizontalControl, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(Input->Acceleration(), 1.f);
    Up(2, Gas);
    Next(2);
    EXPECT_TRUE(Wheel->WheelIsPressed);
    EXPECT_NEAR(Wheel->HorizontalControl, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(Input->Acceleration(), 0.f);
}

} // namespace
