/*
 * Checks the cockpit dashboard: needle angles for given speeds and engine revolutions, what
 * happens when it is killed, disabled or has no car, and how the content vehicles' cockpits behave
 * on the road. The isolated tests build a dashboard with two bare needle objects and pin the car's
 * values after its physics step, so the same frame's update reads them. The cockpit test drives
 * instead, and compares the needles with NeedleAngle. It also tests sight lines from the driver's
 * eye against the boxes of the steering wheel's parts.
 */
#include "game/fx/DashboardInsideCar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "tests/game/fx/EffectsFixture.h"

namespace {

using engine::Vector3;
using game::DashboardInsideCar;

class DashboardInsideCarTest : public fxtest::EffectsFixture {
protected:
    // A dashboard with two needles under `parent`, with the defaults.
    DashboardInsideCar& Dashboard(engine::Transform* parent) {
        engine::SceneObject& object = CurrentScene().CreateObject("Dashboard", parent);
        // Kept asleep until both arrows are assigned, so the component wakes with its needles
        // wired.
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
    // Taken from the car, so the table holds for whatever rev limit the content sets.
    const float maxRpm = car.MaxRPM();
    // The scale runs from 30 to 240 degrees, a span of 210, with 280 as the top speed. Half of it,
    // 140, gives 30 + 105 = 135, and 70 gives 30 + 52.5 = 82.5. The value 400 lies past the top
    // and stays at 240. The last row then checks that a needle comes back down from the stop.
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
        // A single frame has to be enough: the needles take the new angle at once, without easing.
        Frames(1, Step);
        EXPECT_NEAR(Angle(*dashboard.SpeedArrow), c.SpeedAngle, 1e-3f) << c.Speed;
        EXPECT_NEAR(Angle(*dashboard.RPMArrow), c.RpmAngle, 1e-3f) << c.Rpm;
    }
    // A top value of zero would mean dividing by zero, so the needle rests at its zero angle
    // whatever the reading.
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
    // The speed has been zero for two frames, yet the needle still shows the angle of 140.
    EXPECT_NEAR(Angle(*dashboard.SpeedArrow), 135.f, 1e-3f);
    dashboard.SetEnabled(false);
    // Disabling resets both needles within the call, as no frame runs in between, and it works on
    // a dead dashboard too.
    EXPECT_NEAR(Angle(*dashboard.SpeedArrow), 30.f, 1e-3f);
    EXPECT_NEAR(Angle(*dashboard.RPMArrow), 30.f, 1e-3f);
}

TEST_F(DashboardInsideCarTest, ADashboardWithoutACarRemovesItself) {
    DashboardInsideCar& dashboard = Dashboard(nullptr);
    // The reference is taken before the frame because the dashboard destroys its own object during
    // it. Afterwards only this may be tested, not the dashboard variable.
    engine::Ref<engine::SceneObject> object = &dashboard.GetObject();
    Frames(1, Step);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "Car in parent not found"), 1);
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_FALSE(object);
}

// Whether the segment from `a` to `b` passes through the box (slab test).
bool SegmentMeetsBox(const Vector3& a, const Vector3& b, const engine::Bounds& box) {
    // Fractions of the way from a to b. Starting at 0 and 1 limits the test to the segment and not
    // the endless line through it.
    float enter = 0.f, leave = 1.f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        // The segment runs almost parallel to this pair of faces, so dividing by d is avoided. It
        // either starts between them, and the axis sets no limit, or it misses the box.
        if (std::abs(d) < 1e-7f) {
            if (a[axis] < box.Min[axis] || a[axis] > box.Max[axis]) return false;
            continue;
        }
        // Going from 0 to 10 past a box from 2 to 4 gives 0.2 and 0.4. In the opposite direction
        // the values come out as 0.8 and 0.6, hence the swap.
        float t0 = (box.Min[axis] - a[axis]) / d, t1 = (box.Max[axis] - a[axis]) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // The stretches inside the slabs no longer overlap. The comparison is strict, so merely
        // touching the box counts as meeting it.
        if (enter > leave) return false;
    }
    return true;
}

// The content vehicles' cockpits: driving moves the speed and rpm needles, the steering wheel
// turns with the steer angle, and the driver's lines of sight to the road ahead pass no part
// of the steering wheel.
TEST_F(DashboardInsideCarTest, TheContentCockpitsShowSpeedAndRpmAndLetTheDriverSeeTheRoad) {
    for (const char* prefab : {"prefabs/Car", "prefabs/Truck"}) {
        SCOPED_TRACE(prefab);
        FreshScene();
        Runway();
        // Full throttle straight ahead, with full steering added at 4 s.
        game::CarController& car = Spawn(prefab, Vector3(0, 0.05f, 0), {Throttle(0.f, 1.f, 0.f), Throttle(4.f, 1.f, 1.f)});
        Frames(1, Step);
        auto* dashboard = car.GetComponentInChildren<DashboardInsideCar>();
        ASSERT_NE(dashboard, nullptr);
        EXPECT_EQ(dashboard->Car.Get(), &car);
        const engine::Transform& wheel = *car.SteerWheel;
        // Remembered while no steering has been applied, as the reference for the turn measured at
        // the end.
        const engine::Quaternion straight = wheel.LocalRotation();
        const Vector3 eye = car.FirstPersonCameraPos->Position();
        std::vector<engine::MeshRenderer*> parts;
        wheel.GetObject().GetComponentsInChildren(parts);
        ASSERT_GT(parts.size(), 10u) << "a rim of segments, spokes and a hub";
        for (const float ahead : {10.f, 20.f, 40.f}) {
            // The product with (1, 0, 1) drops the point to height zero, so the line ends on the
            // road.
            const Vector3 road = car.GetTransform().TransformPoint(Vector3(0, 0, ahead)) * Vector3(1, 0, 1);
            for (const engine::MeshRenderer* part : parts) {
                // A part's bounds enclose all of its mesh, so a line that misses the box surely
                // misses the part.
                EXPECT_FALSE(SegmentMeetsBox(eye, road, part->Bounds())) << part->GetObject().Name << " at " << ahead;
            }
        }

        // Stops short of the steering input at 4 s, so the needles are read while driving
        // straight.
        Run(3.9f);
        const float speedAngle = Angle(*dashboard->SpeedArrow);
        const float rpmAngle = Angle(*dashboard->RPMArrow);
        EXPECT_NEAR(speedAngle, DashboardInsideCar::NeedleAngle(car.CurrentSpeed, dashboard->MaxSpeed, 30, 240), 1.f);
        EXPECT_NEAR(rpmAngle, DashboardInsideCar::NeedleAngle(car.EngineRPM, car.MaxRPM(), 30, 240), 1.f);
        // Ten degrees above rest is about 5 % of the speed scale; the 30 degrees asked of the rpm
        // needle are a seventh of its scale.
        EXPECT_GT(speedAngle, 40.f) << "moving";
        EXPECT_GT(rpmAngle, 60.f) << "revving";
        Run(1.f);
        EXPECT_GT(engine::math::Angle(wheel.LocalRotation(), straight), 30.f) << "the steering wheel turned";
        EXPECT_EQ(Logged.Errors(), 0);
    }
}

} // namespace
