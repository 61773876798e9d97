#include "game/fx/DashboardInsideCar.h"

#include <gtest/gtest.h>

#include "engine/ui/UiTypes.h"
#include "game/game/GameTypes.h"
#include "tests/game/fx/EffectsFixture.h"

namespace {

using game::DashboardInsideCar;

class DashboardInsideCarTest : public fxtest::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        game::RegisterGameTypes();
        engine::RegisterUiTypes();
    }
    // A dashboard with two needles under `parent`, with the defaults.
    DashboardInsideCar& Dashboard(engine::Transform* parent) {
        engine::SceneObject& object = CurrentScene().CreateObject("Dashboard", parent);
        object.SetActive(false);
        engine::SceneObject& speed = CurrentScene().CreateObject("Speed Needle", &object.GetTransform());
        engine::SceneObject& rpm = CurrentScene().CreateObject("Rpm Needle", &object.GetTransform());
        auto& dashboard = object.AddComponent<DashboardInsideCar>();
        dashboard.SpeedArrow = &speed.GetTransform();
        dashboard.RPMArrow = &rpm.GetTransform();
        object.SetActive(true);
        return dashboard;
    }
    static float Angle(const engine::Transform& needle) { return needle.LocalEulerAngles().z; }
};

// Needles over the scale: linear from the zero angle, held at the end angle beyond the top.
TEST_F(DashboardInsideCarTest, NeedlesFollowSpeedAndRpmAlongTheirScales) {
    game::CarController& car = ParkedCar();
    DashboardInsideCar& dashboard = Dashboard(&car.GetTransform());
    struct Case {
        float Speed; // m/s
        float Rpm;
        float SpeedAngle, RpmAngle; // degrees
    };
    const float maxRpm = car.MaxRPM();
    const Case cases[] = {
        {0.f, 0.f, 30.f, 30.f},
        {140.f, maxRpm * 0.5f, 135.f, 135.f},
        {280.f, maxRpm, 240.f, 240.f},
        {400.f, maxRpm * 2.f, 240.f, 240.f},
        {70.f, maxRpm * 0.25f, 82.5f, 82.5f},
    };
    for (const Case& c : cases) {
        fxtest::EffectsFixture::PinOf(car).Apply = [&] {
            car.CurrentSpeed = c.Speed;
            car.EngineRPM = c.Rpm;
        };
        Frames(1, Step);
        EXPECT_NEAR(Angle(*dashboard.SpeedArrow), c.SpeedAngle, 1e-3f) << c.Speed;
        EXPECT_NEAR(Angle(*dashboard.RPMArrow), c.RpmAngle, 1e-3f) << c.Rpm;
    }
    EXPECT_FLOAT_EQ(DashboardInsideCar::NeedleAngle(10.f, 0.f, 30.f, 240.f), 30.f) << "no scale: zero angle";
    EXPECT_EQ(Logged.Errors(), 0);
}

// A dead dashboard freezes its needles; disabled, they go back to zero.
TEST_F(DashboardInsideCarTest, ADeadDashboardFreezesAndADisabledOneRests) {
    game::CarController& car = ParkedCar();
    DashboardInsideCar& dashboard = Dashboard(&car.GetTransform());
    fxtest::EffectsFixture::PinOf(car).Apply = [&] { car.CurrentSpeed = 140.f; };
    Frames(1, Step);
    dashboard.Kill();
    fxtest::EffectsFixture::PinOf(car).Apply = [&] { car.CurrentSpeed = 0.f; };
    Frames(2, Step);
    EXPECT_NEAR(Angle(*dashboard.SpeedArrow), 135.f, 1e-3f);
    dashboard.SetEnabled(false);
    EXPECT_NEAR(Angle(*dashboard.SpeedArrow), 30.f, 1e-3f);
    EXPECT_NEAR(Angle(*dashboard.RPMArrow), 30.f, 1e-3f);
}

TEST_F(DashboardInsideCarTest, ADashboardWithoutACarRemovesItself) {
    DashboardInsideCar& dashboard = Dashboard(nullptr);
    engine::Ref<engine::SceneObject> object = &dashboard.GetObject();
    Frames(1, Step);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "Car in parent not found"), 1);
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_FALSE(object);
}

} // namespace
