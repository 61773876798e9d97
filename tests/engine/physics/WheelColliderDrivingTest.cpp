// Physical quality of the wheel collider on the test car: settling, parking, driving,
// braking and cornering, each against the figure the model promises. Measured figures are
// printed and recorded as test properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/WheelHit.h"
#include "engine/physics/WheelSpinBatchInternal.h"
#include "tests/engine/physics/WheelTestCar.h"

namespace engine::test {
namespace {

// The predictions below are worked out with this figure, so they hold only while the world's
// gravity has the same strength.
constexpr float Gravity = 9.81f;

// Adds reporting and two driving manoeuvres to the car fixture. The tests lay their own ground,
// build a car on it, advance in fixed steps of 0.02 s and compare the motion with a closed formula
// or a step-by-step prediction.
class WheelColliderDrivingTest : public WheelCarFixture {
protected:
    // A property recorded twice under one name keeps only the last value, so tests that loop over
    // cases put the case name into `name`.
    void Report(const std::string& name, float value) {
        RecordProperty(name, math::FormatGeneral(value));
        std::printf("  %s = %s\n", name.c_str(), math::FormatGeneral(value).c_str());
    }

    // Rolls at `speed` along +Z, wheels spun up to match, then coasting.
    TestCar RollingCar(float speed, const TestCarConfig& config = {}) {
        // The ground must exist before this call. Only the body is given a speed; during the ten
        // steps the tyres spin the wheels up, which costs the car a little of it. Callers that
        // need the exact speed read it again afterwards.
        TestCar car = CarAtRest(config);
        car.Body->SetVelocity(Vector3(0.f, 0.f, speed));
        Steps(10);
        return car;
    }

    // Brakes from `speed` until the car stops; each step `brake` chooses a wheel's torque.
    // Returns the distance travelled from the first braked step on.
    template <class Brake>
    float StoppingDistance(TestCar& car, float& startSpeed, Brake&& brake) {
        // Handed back through the reference because the stopping formulas need the speed at the
        // first braked step, not the one the car was launched with.
        startSpeed = car.ForwardSpeed();
        const Vector3 start = car.Position();
        // The torque is chosen again before every step from the state the last one left. The limit
        // of 3000 steps, 60 s, keeps a car that never stops from hanging the test; it then returns
        // the distance so far, which the caller's check rejects if it is off. The brake torques
        // stay set on return.
        for (int i = 0; i < 3000 && car.ForwardSpeed() > 0.01f; ++i) {
            for (WheelCollider* wheel : car.Wheels) wheel->SetBrakeTorque(brake(*wheel));
            Steps(1);
        }
        return glm::length(car.Position() - start);
    }
};

struct SettleCase {
    const char* Name;
    float Mass;
    WheelSpringConfig Spring;
};

// At rest each spring must carry a quarter of the weight: for 1200 kg that is 1200 * 9.81 / 4 =
// 2943 N, checked to half a percent. Three pairings of mass and spring make sure the equilibrium
// follows the configuration and not one tuned set of values.
TEST_F(WheelColliderDrivingTest, SettlesOnFlatGroundAtItsSpringEquilibrium) {
    const SettleCase cases[] = {
        {"test car", 1200, {35000, 4500, 0.2f}},
        {"light, soft", 900, {20000, 3000, 0.3f}},
        {"heavy, stiff", 1600, {60000, 6000, 0.1f}},
    };
    for (const SettleCase& c : cases) {
        Runtime::Get().Reset();
        FlatGround();
        TestCarConfig config;
        config.Mass = c.Mass;
        config.Spring = c.Spring;
        // This car is never placed in the scene. It only carries the configuration, so that the
        // rest height and compression can be worked out before the real car needs a start
        // position.
        TestCar probe;
        probe.Config = config;
        // Dropped with the wheels just touching, fully extended.
        TestCar car = MakeCar(Vector3(0.f, probe.RestHeight() + probe.RestCompression(), 0.f), math::Identity(), config);
        // Two seconds for the suspension to swing in. Height, speed and spin are all checked,
        // since a car passing through its rest height while still bouncing would meet the first
        // limit alone.
        Steps(100);
        const float heightError = car.Position().y - car.RestHeight();
        const float speed = glm::length(car.Velocity());
        const float spin = glm::length(car.Body->AngularVelocity());
        std::printf("%s:\n", c.Name);
        Report(std::string(c.Name) + " height error after 2 s (m)", heightError);
        Report(std::string(c.Name) + " speed after 2 s (m/s)", speed);
        EXPECT_LT(std::fabs(heightError), 1e-3f) << c.Name;
        EXPECT_LT(speed, 0.01f) << c.Name;
        EXPECT_LT(spin, 0.01f) << c.Name;
        WheelHit hit;
        // An ASSERT, because the force below means nothing if the wheel doesn't touch the ground.
        ASSERT_TRUE(car.FrontLeft().GetGroundHit(hit)) << c.Name;
        EXPECT_NEAR(hit.Force, c.Mass * Gravity / 4.f, 0.005f * c.Mass * Gravity / 4.f) << c.Name;
    }
}

TEST_F(WheelColliderDrivingTest, ParkedWithBrakesHoldsOnAFifteenDegreeSlope) {
    struct Case {
        const char* Name;
        float Yaw; // degrees, 0 faces downhill
    };
    // A positive turn about x dips the +z axis, so a car with no yaw faces downhill. The yaw is
    // applied first and the tilt second, which keeps the car flat on the slope whichever way it
    // faces.
    const Quaternion tilt = math::AngleAxis(15.f, Vector3(1, 0, 0));
    for (const Case& c : {Case{"facing downhill", 0.f}, Case{"facing uphill", 180.f}, Case{"across", 90.f}}) {
        Runtime::Get().Reset();
        Slope(15.f);
        TestCar probe;
        // Let down onto the slope from its rest height there, brakes on from the start.
        TestCar car = MakeCar(tilt * Vector3(0.f, probe.RestHeight() + 0.01f, 0.f),
                              tilt * math::AngleAxis(c.Yaw, Vector3(0, 1, 0)));
        // The brakes go on before the first step, so the wheels never get a chance to roll while
        // the springs take up the load.
        car.Brake(3000);
        const Vector3 placed = car.Position();
        Steps(100);
        // The first two seconds include the suspension settling and are only reported. The limit
        // of 2 cm applies to the following 3000 steps, a full minute, where even a slow creep adds
        // up.
        const Vector3 parked = car.Position();
        Steps(3000);
        const float settling = glm::length(parked - placed);
        const float moved = glm::length(car.Position() - parked);
        std::printf("%s:\n", c.Name);
        Report(std::string(c.Name) + " settling in the first 2 s (m)", settling);
        Report(std::string(c.Name) + " movement over the next 60 s (m)", moved);
        EXPECT_LT(moved, 0.02f) << c.Name;
        EXPECT_LT(glm::length(car.Velocity()), 1e-3f) << c.Name;
        // Exactly zero is asked for, not a small value: a held wheel must not keep a trace of spin
        // that would let the car creep.
        for (WheelCollider* wheel : car.Wheels) EXPECT_EQ(wheel->Rpm(), 0.f) << c.Name;
    }
}

// Rolling resistance: a coasting car slows at coefficient * g, and free wheels hold a car on
// a slope gentler than the coefficient's angle but not on a steeper one.
TEST_F(WheelColliderDrivingTest, RollingResistanceSlowsACoastingCarAtCoefficientTimesG) {
    // The expected figure is 0.015 * 9.81 = 0.147 m/s^2, a loss of about 0.74 m/s over the 250
    // measured steps.
    constexpr float Coefficient = 0.015f;
    Ground(0.f, Vector3(2000.f, 1.f, 2000.f));
    TestCar car = RollingCar(20.f);
    for (WheelCollider* wheel : car.Wheels) {
        wheel->SetRollingResistance(Coefficient);
        // Wheel damping would slow the car as well, so it is switched off to leave rolling
        // resistance as the loss being measured.
        wheel->SetWheelDampingRate(0.f);
    }
    Steps(5);
    const float before = car.ForwardSpeed();
    Steps(250);
    const float deceleration = (before - car.ForwardSpeed()) / Seconds(250);
    Report("coasting deceleration (m/s^2)", deceleration);
    EXPECT_NEAR(deceleration, Coefficient * Gravity, 0.1f * Coefficient * Gravity);
}

TEST_F(WheelColliderDrivingTest, RollingResistanceHoldsFreeWheelsOnlyOnSlopesGentlerThanItsAngle) {
    constexpr float Coefficient = 0.012f; // holds up to atan(0.012) = 0.69 degrees
    struct Case {
        float Degrees;
        bool Holds;
    };
    // On 0.4 degrees the slope pulls with sin 0.4 = 0.007 of the weight, below the 0.012 the
    // wheels can hold. On 1.5 degrees it is 0.026, which leaves about 0.14 m/s^2 before wheel
    // damping, enough to pass 1 m many times over in 30 s.
    for (const Case& c : {Case{0.f, true}, Case{0.4f, true}, Case{1.5f, false}}) {
        Runtime::Get().Reset();
        Slope(c.Degrees);
        TestCar probe;
        const Quaternion tilt = math::AngleAxis(c.Degrees, Vector3(1, 0, 0));
        TestCar car = MakeCar(tilt * Vector3(0.f, probe.RestHeight(), 0.f), tilt);
        for (WheelCollider* wheel : car.Wheels) wheel->SetRollingResistance(Coefficient);
        // Five seconds let the suspension settle before the position is taken. Without this the
        // small shift on landing could use up the 2 mm allowed for holding.
        Steps(250);
        const Vector3 settled = car.Position();
        Steps(1500);
        const float moved = glm::length(car.Position() - settled);
        Report("free wheels on " + math::FormatGeneral(c.Degrees) + " degrees, 30 s (m)", moved);
        if (c.Holds) EXPECT_LT(moved, 0.002f) << c.Degrees << " degrees";
        else EXPECT_GT(moved, 1.f) << c.Degrees << " degrees";
    }
}

TEST_F(WheelColliderDrivingTest, ConstantDriveTorqueAcceleratesAsNewtonPredicts) {
    struct Case {
        const char* Name;
        float Torque; // N m per driven wheel
        bool Front, Rear;
    };
    const Case cases[] = {
        {"four-wheel drive, 150 N m", 150, true, true},
        {"rear-wheel drive, 300 N m", 300, false, true},
        {"front-wheel drive, 250 N m", 250, true, false},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        FlatGround();
        TestCar car = CarAtRest();
        Steps(10);
        // F = m a with the wheels' spin inertia and their damping: sum(T - c w) / R = (m + sum(I) / R^2) a.
        const float radius = car.Config.Radius;
        // Speeding up the car also speeds up four wheels. At the rim each one's inertia acts like
        // an extra mass of I / R^2, so the prediction divides by more than the car's own mass.
        const float mass = car.Config.Mass + 4.f * car.WheelInertia() / (radius * radius);
        const int driven = (c.Front ? 2 : 0) + (c.Rear ? 2 : 0);
        car.Drive(c.Torque, c.Front, c.Rear);
        float predicted = car.ForwardSpeed();
        const float start = predicted;
        // The prediction advances step by step beside the simulation because the damping losses
        // grow with wheel speed. The losses are read before the step, and the factor 2 pi / 60
        // turns revolutions per minute into radians per second.
        for (int i = 0; i < 150; ++i) {
            float losses = 0;
            for (WheelCollider* wheel : car.Wheels) losses += wheel->WheelDampingRate() * wheel->Rpm() * 2.f * math::Pi / 60.f;
            predicted += (static_cast<float>(driven) * c.Torque - losses) / radius / mass * 0.02f;
            Steps(1);
        }
        const float measured = car.ForwardSpeed() - start;
        const float expected = predicted - start;
        std::printf("%s:\n", c.Name);
        Report(std::string(c.Name) + " speed gained in 3 s (m/s)", measured);
        Report(std::string(c.Name) + " predicted by F = m a (m/s)", expected);
        // The drive force at one wheel's rim divided by a quarter of the weight. It belongs well
        // below 1: the formula assumes rolling wheels, and a torque that spins them would make the
        // prediction meaningless.
        Report(std::string(c.Name) + " grip used (share of the peak)",
               c.Torque / radius / (car.Config.Mass * Gravity / 4.f));
        EXPECT_NEAR(measured, expected, 0.1f * expected) << c.Name;
        EXPECT_LT(std::fabs(car.Velocity().x), 1e-3f) << c.Name; // straight
    }
}

TEST_F(WheelColliderDrivingTest, BrakingAtThePeaksSlipStopsAsThePeakPredicts) {
    FlatGround();
    TestCar car = RollingCar(100.f / 3.6f);
    const float radius = car.Config.Radius;
    // Tyre force is greatest at this slip. Holding every wheel there should stop the car at a
    // constant mu * g, which gives the distance v^2 / (2 mu g); at 27.8 m/s and a mu of 1 that is
    // about 39 m.
    const float peakSlip = car.Config.Forward.ExtremumSlip;
    // Each step, aim every wheel's spin at the peak's slip for the next step: the torque the
    // tyre gives at its present slip plus what turns the spin towards the target.
    auto atPeak = [&](WheelCollider& wheel) {
        WheelHit hit;
        // A wheel off the ground gets no brake, as without a load there is no tyre torque to
        // balance.
        if (!wheel.GetGroundHit(hit)) return 0.f;
        const float speed = car.ForwardSpeed();
        // A slip of s means that the rim moves at (1 - s) times the car's speed, hence this spin.
        // The target falls as the car slows, so it is worked out afresh for each wheel and step.
        const float target = speed * (1.f - peakSlip) / radius;
        const float omega = wheel.Rpm() * 2.f * math::Pi / 60.f;
        const float tyre = hit.Force * std::fabs(car.Config.Forward.Evaluate(hit.ForwardSlip)) * radius;
        // The second term is half the torque that would bring the spin to the target within one
        // step, which approaches it without overshooting. When the wheel already turns too slowly
        // the sum may drop below zero; it is cut off there, since a brake can't speed a wheel up.
        return std::max(0.f, tyre + 0.5f * car.WheelInertia() * (omega - target) / 0.02f);
    };
    float speed = 0;
    const float distance = StoppingDistance(car, speed, atPeak);
    const float mu = car.Config.Forward.ExtremumValue * car.Config.Forward.Stiffness;
    const float predicted = speed * speed / (2.f * mu * Gravity);
    Report("braking speed (m/s)", speed);
    Report("stopping distance at peak slip (m)", distance);
    Report("v^2 / (2 mu g) for the peak (m)", predicted);
    EXPECT_NEAR(distance, predicted, 0.1f * predicted);
}

TEST_F(WheelColliderDrivingTest, LockedWheelsStopAsTheAsymptotePredicts) {
    FlatGround();
    TestCar car = RollingCar(100.f / 3.6f);
    float speed = 0;
    // A torque of 1e5 N m is far more than the tyres can turn against, so the wheels lock and the
    // car slides. Grip then comes from the flat end of the friction curve, which is why the
    // asymptote replaces the extremum in the formula.
    const float distance = StoppingDistance(car, speed, [](WheelCollider&) { return 1e5f; });
    const float mu = car.Config.Forward.AsymptoteValue * car.Config.Forward.Stiffness;
    const float predicted = speed * speed / (2.f * mu * Gravity);
    Report("braking speed (m/s)", speed);
    Report("stopping distance with locked wheels (m)", distance);
    Report("v^2 / (2 mu g) for the asymptote (m)", predicted);
    EXPECT_NEAR(distance, predicted, 0.1f * predicted);
    // Locked wheels must read exactly zero, which also confirms that the car slid to its stop and
    // didn't roll.
    for (WheelCollider* wheel : car.Wheels) EXPECT_EQ(wheel->Rpm(), 0.f);
}

// The car follows a circle while its speed creeps up until the tyres can give no more. The highest
// sideways acceleration reached on the circle should be near the extremum times g. For a grip of 1
// the limit on 40 m lies at sqrt(9.81 * 40) = 19.8 m/s, and the ramp runs on to 8 + 0.25 * 75 =
// 26.75 m/s, beyond it.
TEST_F(WheelColliderDrivingTest, ConstantRadiusTurnPeaksNearTheSidewaysExtremum) {
    FlatGround();
    const float radius = 40;
    const Vector3 centre(radius, 0.f, 0.f); // the car starts at the origin heading +Z, turning right
    TestCar car = RollingCar(8.f);
    const float wheelbase = 2.f * car.Config.AxleHalf;
    float peak = 0, smoothed = 0;
    Vector3 previous = car.Velocity();
    for (int i = 0; i < 3750; ++i) {
        // Pure pursuit of a point 8 m ahead on the circle; speed ramps up 0.25 m/s every second.
        const Vector3 position = car.Position();
        const Vector3 heading = math::Forward(car.Body->Rotation());
        const Vector3 fromCentre = Vector3(position.x, 0.f, position.z) - centre;
        // The angle around the centre starts at pi and falls in a right turn, so the point ahead
        // is found by subtracting. An arc of 8 m on a radius of 40 m is 0.2 rad.
        const float ahead = std::atan2(fromCentre.z, fromCentre.x) - 8.f / radius;
        const Vector3 target = centre + radius * Vector3(std::cos(ahead), 0.f, std::sin(ahead));
        const Vector3 toTarget = target - Vector3(position.x, 0.f, position.z);
        const float alpha = math::SignedAngle(Vector3(heading.x, 0.f, heading.z), toTarget, Vector3(0, 1, 0)) * math::Deg2Rad;
        // The steering angle for an arc through the target: alpha is the bearing to it from the
        // car's nose, and a longer distance asks for less lock. The result is then limited to 35
        // degrees either way.
        const float steer = std::atan(2.f * wheelbase * std::sin(alpha) / glm::length(toTarget)) * math::Rad2Deg;
        car.Steer(std::clamp(steer, -35.f, 35.f));
        const float speed = glm::length(car.Velocity());
        // The torque is 300 N m for each m/s the car lags behind the ramp, capped at 400. It turns
        // negative when the car is too fast, so the same line also slows it.
        car.Drive(std::clamp(300.f * (8.f + 0.25f * Seconds(i) - speed), -400.f, 400.f));
        Steps(1);
        const Vector3 velocity = car.Velocity();
        // The change of velocity over the step, taken along the car's right side. It is measured
        // from the motion itself, so it includes whatever the tyres really delivered.
        const float lateral = glm::dot((velocity - previous) / 0.02f, math::Right(car.Body->Rotation()));
        previous = velocity;
        smoothed += (lateral - smoothed) * 0.05f; // about half a second
        const float offPath = glm::length(Vector3(car.Position().x, 0.f, car.Position().z) - centre) - radius;
        // Only counts while the car is within 3 m of the circle. Once it slides wide it no longer
        // drives the radius under test, so its figures are left out. The smoothing keeps a spike
        // of a single step from passing as the peak.
        if (std::fabs(offPath) < 3.f) peak = std::max(peak, std::fabs(smoothed));
    }
    const float predicted = car.Config.Sideways.ExtremumValue * car.Config.Sideways.Stiffness * Gravity;
    Report("peak lateral acceleration on the 40 m circle (m/s^2)", peak);
    Report("sideways extremum value x g (m/s^2)", predicted);
    EXPECT_NEAR(peak, predicted, 0.15f * predicted);
}

// A coasting car on flat ground should show no sideways, vertical or turning motion, and its speed
// should change evenly. The largest value over 100 steps is kept for each, so one bad step is
// enough to fail. The speeds reach from walking pace to 30 m/s because low and high speed strain
// the tyre model differently.
TEST_F(WheelColliderDrivingTest, MovingCarDoesNotJitter) {
    for (float speed : {0.2f, 1.f, 5.f, 15.f, 30.f}) {
        Runtime::Get().Reset();
        FlatGround();
        TestCar car = RollingCar(speed);
        Steps(40);
        float lateral = 0, vertical = 0, yaw = 0, roughness = 0, rimError = 0;
        float previousAcceleration = 0;
        float previousSpeed = car.ForwardSpeed();
        for (int i = 0; i < 100; ++i) {
            Steps(1);
            lateral = std::max(lateral, std::fabs(car.Velocity().x));
            vertical = std::max(vertical, std::fabs(car.Velocity().y));
            yaw = std::max(yaw, glm::length(car.Body->AngularVelocity()));
            const float acceleration = (car.ForwardSpeed() - previousSpeed) / 0.02f;
            // The first step has no earlier acceleration to compare with; the starting zero would
            // count as a jump.
            if (i > 0) roughness = std::max(roughness, std::fabs(acceleration - previousAcceleration));
            previousAcceleration = acceleration;
            previousSpeed = car.ForwardSpeed();
            for (WheelCollider* wheel : car.Wheels) {
                const float rim = wheel->Rpm() * 2.f * math::Pi / 60.f * wheel->Radius();
                rimError = std::max(rimError, std::fabs(rim - car.ForwardSpeed()));
            }
        }
        const std::string name = "at " + math::FormatGeneral(speed) + " m/s";
        std::printf("%s:\n", name.c_str());
        Report(name + ": largest sideways speed (m/s)", lateral);
        Report(name + ": largest vertical speed (m/s)", vertical);
        Report(name + ": largest turn rate (rad/s)", yaw);
        Report(name + ": largest change of acceleration between steps (m/s^2)", roughness);
        Report(name + ": largest rim speed error (m/s)", rimError);
        EXPECT_LT(lateral, 1e-3f) << name;
        EXPECT_LT(vertical, 1e-3f) << name;
        EXPECT_LT(yaw, 1e-3f) << name;
        EXPECT_LT(roughness, 0.02f) << name;
        // The allowance grows with the speed, with a small floor for slow driving: 0.003 m/s at
        // 0.2 m/s and 0.301 m/s at 30 m/s.
        EXPECT_LT(rimError, 0.01f * speed + 1e-3f) << name;
    }
}

TEST_F(WheelColliderDrivingTest, SubstepCountsAgree) {
    struct Case {
        const char* Name;
        float Threshold;
        int Below, Above;
        float DriveTolerance, StopTolerance; // shares of the default's figures
    };
    // A single sub-step is coarser in the lock-up and spin-up transients.
    const Case cases[] = {{"default (5, 10, 5)", 5, 10, 5, 0.f, 0.f},
                          {"game (40, 100, 20)", 40, 100, 20, 0.01f, 0.02f},
                          {"one sub-step", 1, 1, 1, 0.03f, 0.1f}};
    // Filled by the first row, which is then compared with itself and so passes with tolerances of
    // zero. The default therefore has to stay first in the table.
    float reference[2] = {0, 0};
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        FlatGround();
        TestCar car = CarAtRest();
        // Set before the car first drives, so the launch and the stop both run with the sub-steps
        // of this row.
        for (WheelCollider* wheel : car.Wheels) wheel->ConfigureVehicleSubsteps(c.Threshold, c.Below, c.Above);
        car.Drive(300, false, true);
        Steps(150);
        const float gained = car.ForwardSpeed();
        // The drive torque would otherwise go on working against the brakes and lengthen the stop.
        car.Drive(0);
        float speed = 0;
        const float distance = StoppingDistance(car, speed, [](WheelCollider&) { return 1e5f; });
        std::printf("%s:\n", c.Name);
        Report(std::string(c.Name) + ": speed after 3 s of 300 N m (m/s)", gained);
        Report(std::string(c.Name) + ": locked-wheel stop (m)", distance);
        if (reference[0] == 0) {
            reference[0] = gained;
            reference[1] = distance;
        }
        EXPECT_NEAR(gained, reference[0], c.DriveTolerance * reference[0]) << c.Name;
        EXPECT_NEAR(distance, reference[1], c.StopTolerance * reference[1]) << c.Name;
    }
}

// Stopping the sub-steps once the wheels settled changes nothing a driver would notice: the
// game's hundred sub-steps with and without the early stop agree within 0.5 % on a launch
// with wheelspin, a stop on locked wheels and a slide through a full-lock turn.
TEST_F(WheelColliderDrivingTest, SettledSubStepsCanStopEarlyWithoutChangingTheDrive) {
    // The results of one complete drive, kept together so that two runs can be compared figure by
    // figure.
    struct Run {
        float Launch = 0, Stop = 0, SlideSpeed = 0, SlideYaw = 0;
    };
    // One run covers launch, stop and slide in that order, each starting from what the last one
    // left. StopWhenSettled is shared by the whole program, so the lambda sets it on entry and
    // puts it back to true before returning; leaving it off would change the tests that run
    // afterwards.
    auto drive = [&](bool stopWhenSettled) {
        WheelSpinBatch::StopWhenSettled = stopWhenSettled;
        Run run;
        Runtime::Get().Reset();
        FlatGround();
        TestCar car = CarAtRest();
        for (WheelCollider* wheel : car.Wheels) wheel->ConfigureVehicleSubsteps(40, 100, 20);
        car.Drive(900, false, true); // enough to spin the rear wheels
        Steps(150);
        run.Launch = car.ForwardSpeed();
        car.Drive(0);
        float speed = 0;
        run.Stop = StoppingDistance(car, speed, [](WheelCollider&) { return 1e5f; });
        // StoppingDistance leaves its locking torque on the wheels. Without this release the slide
        // would be a straight skid on locked wheels and the steering would do nothing.
        car.Brake(0);
        car.Body->SetVelocity(Vector3(0.f, 0.f, 20.f));
        car.Steer(30.f);
        Steps(100);
        run.SlideSpeed = glm::length(car.Velocity());
        run.SlideYaw = math::EulerAngles(car.Body->Rotation()).y;
        WheelSpinBatch::StopWhenSettled = true;
        return run;
    };
    // Both runs rebuild the scene from a reset, so the flag is the one thing that differs between
    // them.
    const Run full = drive(false), early = drive(true);
    Report("launch speed, every sub-step / stopping when settled (m/s)", full.Launch);
    Report("launch speed, stopping when settled (m/s)", early.Launch);
    EXPECT_NEAR(early.Launch, full.Launch, 0.005f * full.Launch);
    EXPECT_NEAR(early.Stop, full.Stop, 0.005f * full.Stop);
    EXPECT_NEAR(early.SlideSpeed, full.SlideSpeed, 0.005f * full.SlideSpeed);
    // A share of the yaw itself would be unfair when the angle happens to be small, so the limit
    // is a share of the full circle: 0.005 * 360 = 1.8 degrees.
    EXPECT_NEAR(early.SlideYaw, full.SlideYaw, 0.005f * 360.f);
}

TEST_F(WheelColliderDrivingTest, HoldsItsFiguresAtOtherFixedSteps) {
    // The tyre and suspension limits follow the step, so a shorter or longer fixed step keeps
    // the car settled, parked and braking as at 0.02 s.
    for (float step : {0.01f, 1.f / 30.f}) {
        const std::string name = "fixed step " + math::FormatGeneral(step) + " s";
        // Rounded because the float quotient may land just under the whole number. The two steps
        // give 100 and 30 steps per second, which keep the durations below equal in seconds.
        const int perSecond = static_cast<int>(std::lround(1.f / step));
        Runtime::Get().Reset();
        // The step is set again after each Reset and before anything is built, so every scene in
        // this test lives under the same step from its first frame.
        Time::SetFixedDeltaTime(step);
        FlatGround();
        TestCar car = CarAtRest();
        Frames(2 * perSecond, step);
        const float heightError = car.Position().y - car.RestHeight();
        Runtime::Get().Reset();
        Time::SetFixedDeltaTime(step);
        Slope(15.f);
        TestCar probe;
        const Quaternion tilt = math::AngleAxis(15.f, Vector3(1, 0, 0));
        TestCar parked = MakeCar(tilt * Vector3(0.f, probe.RestHeight() + 0.01f, 0.f), tilt);
        parked.Brake(3000);
        Frames(2 * perSecond, step);
        // Taken after two seconds of settling, as in the longer parking test, so the 2 cm limit
        // covers only the creep over the following 20 s.
        const Vector3 start = parked.Position();
        Frames(20 * perSecond, step);
        const float moved = glm::length(parked.Position() - start);
        Runtime::Get().Reset();
        Time::SetFixedDeltaTime(step);
        FlatGround();
        TestCar braking = CarAtRest();
        braking.Body->SetVelocity(Vector3(0.f, 0.f, 20.f));
        Frames(10, step);
        // Read after ten coasting steps, once the wheels have spun up. The distance formula needs
        // this speed, not the 20 m/s the body was given.
        const float speed = braking.ForwardSpeed();
        const Vector3 from = braking.Position();
        braking.Brake(1e5f);
        // Steps by hand, passing the step length under test to Frames. The limit is 40 simulated
        // seconds, whatever the step.
        for (int i = 0; i < 40 * perSecond && braking.ForwardSpeed() > 0.01f; ++i) Frames(1, step);
        const float distance = glm::length(braking.Position() - from);
        const float predicted = speed * speed / (2.f * braking.Config.Forward.AsymptoteValue * Gravity);
        std::printf("%s:\n", name.c_str());
        Report(name + ": height error after 2 s (m)", heightError);
        Report(name + ": parked movement over 20 s (m)", moved);
        Report(name + ": locked-wheel stop from 20 m/s (m)", distance);
        Report(name + ": v^2 / (2 mu g) for the asymptote (m)", predicted);
        EXPECT_LT(std::fabs(heightError), 1e-3f) << name;
        EXPECT_LT(moved, 0.02f) << name;
        EXPECT_NEAR(distance, predicted, 0.1f * predicted) << name;
    }
}

} // namespace
} // namespace engine::test
