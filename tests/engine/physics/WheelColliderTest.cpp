// The wheel collider's contracts: spin, brake, tiny torques, suspension travel, pose, the
// ground hit, what the ray ignores, disabling, sprung masses, same-step inputs, the ground's
// reaction, validation and extreme inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/physics/WheelHit.h"
#include "engine/physics/WheelSystem.h"
#include "tests/engine/physics/WheelTestCar.h"

namespace engine::test {
namespace {

// Drives simulated wheels through a fixed-step physics world and compares what they report with
// closed-form mechanics or hard limits. Most tests build a road and a car with the fixture's
// helpers, write inputs, advance with Steps and then read the wheels and the body. The fixed step
// is 0.02 s, which is why Steps(50) stands for one second in the formulas. Tests that need more
// than one world call Runtime::Get().Reset() and rebuild the scene, so objects must be fetched
// anew after it. FixedHook covers the cases where an input has to arrive inside the step itself.
constexpr float Gravity = 9.81f;
constexpr float RadPerSecondPerRpm = 2.f * math::Pi / 60.f;

// Runs a callback in its fixed hook, for inputs written where game code writes them.
class FixedHook : public Component {
public:
    // The tests pass lambdas that capture locals by reference, so those locals must outlive each
    // Steps call that runs the hook.
    explicit FixedHook(std::function<void()> action) : Action(std::move(action)) {}
    void OnFixedUpdate() override {
        // Calling an empty std::function throws, so a hook without an action is skipped.
        if (Action) Action();
    }
    std::function<void()> Action;
};

class WheelColliderTest : public WheelCarFixture {
protected:
    // One wheel on a weightless body high in the air.
    WheelCollider& WheelInTheAir() {
        SceneObject& body = CurrentScene().CreateObject("Hub");
        body.GetTransform().SetPosition(Vector3(0.f, 50.f, 0.f));
        body.AddComponent<BoxCollider>();
        // The body sits on the parent and the wheel on a child object, the same split as on a car,
        // so the wheel has to find its body up the hierarchy.
        Rigidbody& rigidbody = body.AddComponent<Rigidbody>();
        rigidbody.SetMass(100);
        // Without gravity the body stays put, and the spin depends on the wheel's own torques and
        // damping alone.
        rigidbody.SetUseGravity(false);
        SceneObject& mount = CurrentScene().CreateObject("Wheel", &body.GetTransform());
        return mount.AddComponent<WheelCollider>();
    }
    static float Omega(const WheelCollider& wheel) { return wheel.Rpm() * RadPerSecondPerRpm; }
    // Moment of inertia of a solid disc, m r^2 / 2: a mass of 20 and a radius of 0.35 give 0.5 *
    // 20 * 0.1225 = 1.225 kg m^2. The closed-form spins below depend on the collider using the
    // same formula.
    static float Inertia(const WheelCollider& wheel) { return 0.5f * wheel.Mass() * wheel.Radius() * wheel.Radius(); }
};

TEST_F(WheelColliderTest, RpmIsSignedAndPositiveRollingForward) {
    for (float speed : {5.f, -5.f}) {
        Runtime::Get().Reset();
        FlatGround();
        TestCar car = CarAtRest();
        car.Body->SetVelocity(Vector3(0.f, 0.f, speed));
        // Gives the wheels 0.4 s to be dragged from standstill up to rolling speed by the road.
        Steps(20);
        for (WheelCollider* wheel : car.Wheels) {
            // Uses the car's present speed and not the starting 5 m/s, because spinning up the
            // wheels costs the body some momentum. At 5 m/s and radius 0.35 this is 14.29 rad/s,
            // or about 136 rpm.
            const float rollingRpm = car.ForwardSpeed() / wheel->Radius() / RadPerSecondPerRpm;
            EXPECT_NEAR(wheel->Rpm(), rollingRpm, 0.01f * std::fabs(rollingRpm)) << speed;
            EXPECT_EQ(wheel->Rpm() > 0, speed > 0);
        }
    }
}

TEST_F(WheelColliderTest, MotorTorqueSpinsAWheelInTheAir) {
    // I dw/dt = T - c w, so w(t) = T / c (1 - exp(-c t / I)).
    for (float torque : {100.f, -40.f}) {
        Runtime::Get().Reset();
        WheelCollider& wheel = WheelInTheAir();
        wheel.SetMotorTorque(torque);
        Steps(50);
        const float c = wheel.WheelDampingRate();
        // With damping 0.25, inertia 1.225 and torque 100 the limit is 400 rad/s, and after 1 s
        // the wheel has reached 400 * (1 - exp(-0.204)) = 73.8 rad/s. The formula keeps the sign
        // of the torque, so the negative case needs no branch.
        const float expected = torque / c * (1.f - std::exp(-c * 1.f / Inertia(wheel)));
        EXPECT_FALSE(wheel.IsGrounded());
        // The half percent leaves room for the difference between stepwise integration and the
        // exact exponential.
        EXPECT_NEAR(Omega(wheel), expected, 0.005f * std::fabs(expected)) << torque;
    }
}

TEST_F(WheelColliderTest, BrakeStopsTheSpinAndNeverReversesIt) {
    for (float spinUp : {200.f, -200.f}) {
        Runtime::Get().Reset();
        WheelCollider& wheel = WheelInTheAir();
        wheel.SetMotorTorque(spinUp);
        // Half a second of spin-up. At inertia 1.225 and damping 0.25 it leaves about 77.6 rad/s,
        // which a brake of 60 takes away in roughly 1.4 s, well inside the 100 steps that follow.
        Steps(25);
        wheel.SetMotorTorque(0);
        wheel.SetBrakeTorque(60);
        // Multiplying the spin by this sign makes the original direction positive, so one check
        // catches a reversal in both runs.
        const float sign = spinUp > 0 ? 1.f : -1.f;
        float previous = std::fabs(Omega(wheel));
        bool stopped = false;
        for (int i = 0; i < 100; ++i) {
            Steps(1);
            const float omega = Omega(wheel);
            EXPECT_GE(omega * sign, 0.f) << "reversed at step " << i;
            EXPECT_LE(std::fabs(omega), previous) << i;
            // Each step is compared with the one before it, so the spin has to fall steadily and
            // not just end up at zero.
            previous = std::fabs(omega);
            // The comparison is exact on purpose: the brake has to land on zero itself, not hover
            // around it with a small remainder. Once set, the flag stays set, and each later step
            // must read zero as well.
            if (omega == 0) stopped = true;
            if (stopped) {
                EXPECT_EQ(omega, 0.f) << "restarted at step " << i;
            }
        }
        EXPECT_TRUE(stopped);
    }
    // A brake stronger than the motor holds the wheel still; a weaker one only slows it.
    struct Case {
        float Motor, Brake, Expected; // expected spin after 1 s, rad/s
    };
    Runtime::Get().Reset();
    WheelCollider& probe = WheelInTheAir();
    // Copied into plain floats because the loop below resets the world the probe belongs to.
    const float inertia = Inertia(probe), c = probe.WheelDampingRate();
    // When the motor wins, the net torque is the difference: 150 - 100 = 50, so with damping 0.25
    // and inertia 1.225 the spin after 1 s is 200 * 0.1846 = 36.9 rad/s. When the brake wins, the
    // expected spin is zero for both motor directions.
    for (const Case& k : {Case{100, 150, 0}, Case{-100, 150, 0},
                          Case{150, 100, 50 / c * (1 - std::exp(-c / inertia))},
                          Case{-150, 100, -50 / c * (1 - std::exp(-c / inertia))}}) {
        Runtime::Get().Reset();
        WheelCollider& wheel = WheelInTheAir();
        wheel.SetMotorTorque(k.Motor);
        wheel.SetBrakeTorque(k.Brake);
        Steps(50);
        // The fixed 1e-6 matters for the cases that expect zero, where the relative tolerance
        // vanishes.
        EXPECT_NEAR(Omega(wheel), k.Expected, 0.01f * std::fabs(k.Expected) + 1e-6f) << k.Motor << " " << k.Brake;
    }
}

TEST_F(WheelColliderTest, TinyTorquesAreHarmless) {
    struct Case {
        const char* Name;
        float Torque;
        int Wheels; // how many wheels get it, from the front left
    };
    for (const Case& c : {Case{"1e-7 on every wheel", 1e-7f, 4}, Case{"-0.001 on one wheel", -0.001f, 1}}) {
        Runtime::Get().Reset();
        FlatGround();
        TestCar car = CarAtRest();
        // One second to settle on the springs, so that leftover settling motion is not counted as
        // travel caused by the torque.
        Steps(50);
        const Vector3 start = car.Position();
        for (int i = 0; i < c.Wheels; ++i) car.Wheels[i]->SetMotorTorque(c.Torque);
        Steps(500);
        // What the torque alone would do in 10 s: x = a t^2 / 2.
        const float mass = car.Config.Mass + 4.f * car.WheelInertia() / (car.Config.Radius * car.Config.Radius);
        // Force is torque / radius, and t^2 is 10 * 10 = 100. For -0.001 on one wheel, with radius
        // 0.35 and 1240 kg in total, that gives about -0.000115 m.
        const float predicted = 0.5f * c.Torque * static_cast<float>(c.Wheels) / car.Config.Radius / mass * 100.f;
        const float moved = car.Position().z - start.z;
        // For the 1e-7 case the predicted travel is far below 1e-5, so the fixed part of the
        // tolerance decides and the test amounts to asking that the car stays where it is.
        EXPECT_NEAR(moved, predicted, 0.2f * std::fabs(predicted) + 1e-5f) << c.Name;
        // A torque on a single front wheel acts off the centre line, so sideways drift is checked
        // as well.
        EXPECT_LT(std::fabs(car.Position().x - start.x), 1e-5f) << c.Name;
        for (WheelCollider* wheel : car.Wheels) EXPECT_LT(std::fabs(wheel->Rpm()), 0.01f) << c.Name;
        EXPECT_EQ(Logged.Errors(), 0) << c.Name;
    }
}

TEST_F(WheelColliderTest, SuspensionTravelsFromCenterMinusDistanceUpToCenter) {
    struct Case {
        const char* Name;
        float Mass;         // kg of the car body
        bool OnTheGround;
    };
    const Vector3 centre(0.f, 0.1f, 0.f);
    // Starts below any possible travel, so the first car on the ground passes the comparison
    // further down.
    float previous = -1e9f;
    for (const Case& c : {Case{"in the air", 1200, false}, Case{"light", 300, true}, Case{"test car", 1200, true},
                          Case{"heavy", 3000, true}, Case{"overloaded", 30000, true}}) {
        Runtime::Get().Reset();
        if (c.OnTheGround) FlatGround();
        TestCarConfig config;
        config.Mass = c.Mass;
        // The start height comes from a default car and not from the one under test, so it is the
        // same for each mass.
        TestCar standard;
        TestCar car = MakeCar(Vector3(0.f, standard.RestHeight() + (c.OnTheGround ? 0.05f : 20.f), 0.f),
                              math::Identity(), config);
        for (WheelCollider* wheel : car.Wheels) wheel->SetCenter(centre);
        // The airborne car is made weightless so that it does not fall during the 3 s of stepping.
        car.Body->SetUseGravity(c.OnTheGround);
        Steps(150);
        Vector3 position;
        Quaternion rotation;
        car.FrontLeft().GetWorldPose(position, rotation);
        // In the mount's own space the height reads directly on the travel scale. With the centre
        // at 0.1 and a travel of 0.3 it would have to lie between -0.2 and 0.1.
        const float local = car.FrontLeft().GetTransform().InverseTransformPoint(position).y;
        EXPECT_GE(local, centre.y - car.Config.SuspensionDistance - 1e-5f) << c.Name;
        EXPECT_LE(local, centre.y + 1e-5f) << c.Name;
        // With no road in reach the suspension must hang at full droop. The continue keeps this
        // case out of the mass comparison, which makes sense only for loaded springs.
        if (!c.OnTheGround) {
            EXPECT_NEAR(local, centre.y - car.Config.SuspensionDistance, 1e-5f) << c.Name;
            continue;
        }
        // At 25 times the test car's mass the spring cannot carry the load, so the wheel must stop
        // at the top of its travel and not be pushed past it.
        if (c.Mass == 30000) {
            EXPECT_NEAR(local, centre.y, 1e-5f) << c.Name;
        }
        // This relies on the cases being listed in order of rising mass; a lighter car added at
        // the end would fail it.
        EXPECT_GE(local, previous - 1e-6f) << c.Name << ": heavier cars compress further";
        previous = local;
    }
}

TEST_F(WheelColliderTest, GroundHitDescribesTheContact) {
    SceneObject& road = FlatGround();
    TestCar car = CarAtRest();
    car.Steer(30);
    Steps(5);
    WheelHit hit;
    // Must be an ASSERT, because the checks below read the hit and mean nothing without a contact.
    ASSERT_TRUE(car.FrontLeft().GetGroundHit(hit));
    // Straight below the top of the travel, on the road.
    const Transform& mount = car.FrontLeft().GetTransform();
    const Vector3 down = hit.Point - mount.TransformPoint(car.FrontLeft().Center());
    // The cross product of two parallel vectors is zero, so this measures how far the contact
    // strays sideways from the mount's vertical axis.
    EXPECT_LT(glm::length(glm::cross(down, mount.Up())), 1e-4f);
    EXPECT_NEAR(hit.Point.y, 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(hit.Normal - Vector3(0, 1, 0)), 0.f, 1e-5f);
    const float steer = 30.f * math::Deg2Rad;
    // A positive angle steers to the right, from +z towards +x: 30 degrees gives forward (0.5, 0,
    // 0.866) and sideways (0.866, 0, -0.5).
    EXPECT_NEAR(glm::length(hit.ForwardDir - Vector3(std::sin(steer), 0.f, std::cos(steer))), 0.f, 1e-3f);
    EXPECT_NEAR(glm::length(hit.SidewaysDir - Vector3(std::cos(steer), 0.f, -std::sin(steer))), 0.f, 1e-3f);
    EXPECT_NEAR(glm::dot(hit.ForwardDir, hit.SidewaysDir), 0.f, 1e-6f);
    // At rest each wheel carries a quarter of the body's weight: 1200 * 9.81 / 4 = 2943 N, checked
    // to within 1 percent.
    EXPECT_NEAR(hit.Force, car.Config.Mass * Gravity / 4.f, 0.01f * car.Config.Mass * Gravity / 4.f);
    EXPECT_EQ(hit.Collider, road.GetComponent<Collider>());
    // Rolling straight ahead with the front wheels turned right, their contact slides left.
    car.Body->SetVelocity(Vector3(0.f, 0.f, 2.f));
    Steps(1);
    ASSERT_TRUE(car.FrontLeft().GetGroundHit(hit));
    // The velocity (0, 0, 2) projected on the sideways direction (0.866, 0, -0.5) gives -1 m/s,
    // hence the negative sign.
    EXPECT_LT(hit.SidewaysSlip, 0.f);
    // Slips are those of the definitions.
    Runtime::Get().Reset();
    FlatGround();
    TestCar locked = CarAtRest();
    // Large enough to lock the wheels within the single step that follows, although the car is
    // moving at 10 m/s.
    locked.Brake(1e5f);
    locked.Body->SetVelocity(Vector3(0.3f, 0.f, 10.f));
    Steps(1);
    ASSERT_TRUE(locked.RearRight().GetGroundHit(hit));
    // The car faces +z, so its world x velocity is its sideways speed. With the starting values
    // the expected angle is atan(0.3 / 10) = 0.03 rad.
    const float vx = locked.ForwardSpeed(), vy = locked.Velocity().x;
    // A locked rim has no speed of its own, so the slip is (0 - v) / v = -1 whatever the car's
    // speed.
    EXPECT_FLOAT_EQ(hit.ForwardSlip, -1.f);
    EXPECT_NEAR(hit.SidewaysSlip, std::atan(vy / vx), 0.02f);
    locked.Body->SetVelocity(Vector3(0.f));
    Steps(100);
    ASSERT_TRUE(locked.RearRight().GetGroundHit(hit));
    EXPECT_NEAR(hit.ForwardSlip, 0.f, 1e-4f); // a standing wheel measures against the floor speed
    EXPECT_NEAR(hit.SidewaysSlip, 0.f, 1e-4f);
}

TEST_F(WheelColliderTest, WorldPoseTurnsWithSteerAndSpin) {
    FlatGround();
    TestCar car = CarAtRest();
    car.Steer(30);
    Steps(2);
    Vector3 position;
    Quaternion rotation;
    car.FrontLeft().GetWorldPose(position, rotation);
    const float steer = 30.f * math::Deg2Rad;
    // The pose's x axis is the axle. Spin turns about it and leaves it where it is, so this check
    // sees the steering alone.
    EXPECT_NEAR(glm::length(rotation * Vector3(1, 0, 0) - Vector3(std::cos(steer), 0.f, -std::sin(steer))), 0.f, 1e-4f);
    EXPECT_NEAR(position.y, car.Config.Radius, 1e-3f); // the centre sits a radius above the road
    // Rolling straight by a known distance turns the wheel by distance / radius.
    Runtime::Get().Reset();
    FlatGround();
    TestCar rolling = CarAtRest();
    rolling.Body->SetVelocity(Vector3(0.f, 0.f, 1.f));
    const float z0 = rolling.Position().z;
    Steps(20);
    rolling.FrontRight().GetWorldPose(position, rotation);
    // Taking the mount's rotation out leaves only what the wheel adds, and with no steering that
    // is pure spin.
    const Quaternion spin = glm::inverse(rolling.FrontRight().GetTransform().Rotation()) * rotation;
    // About 0.4 m in 0.4 s: at radius 0.35 that is 1.143 rad, or 65.5 degrees. Repeat folds longer
    // distances back into one turn.
    const float turned = math::Repeat((rolling.Position().z - z0) / rolling.Config.Radius * math::Rad2Deg, 360.f);
    const Quaternion expected = math::AngleAxis(turned, Vector3(1, 0, 0));
    // Two degrees leave room for the start, when the wheel still has to catch up with the road.
    EXPECT_LT(math::Angle(spin, expected), 2.f);
}

TEST_F(WheelColliderTest, RayIgnoresItsOwnBodyTriggersAndTheIgnoreLayer) {
    SceneObject& road = FlatGround();
    TestCar clear = CarAtRest();
    Steps(100);
    // Reference height of a car with nothing extra around it, measured in its own world and kept
    // across the reset.
    const float restHeight = clear.Position().y;
    Runtime::Get().Reset();
    SceneObject& road2 = FlatGround();
    TestCar car = CarAtRest();
    car.Body->SetCenterOfMass(Vector3(0.f)); // the extra colliders must not move it
    // A plate of the car's own body right under the front left wheel.
    SceneObject& plate = CurrentScene().CreateObject("Plate", &car.Root->GetTransform());
    // Local to the body, at the x and z of the front left wheel, so the plate moves with the car
    // and stays in the ray's path.
    plate.GetTransform().SetLocalPosition(Vector3(-0.8f, -0.45f, 1.4f));
    plate.AddComponent<BoxCollider>().SetSize(Vector3(0.3f, 0.02f, 0.3f));
    // A trigger round the whole car, on its body.
    SceneObject& detector = CurrentScene().CreateObject("Detector", &car.Root->GetTransform());
    BoxCollider& detectorBox = detector.AddComponent<BoxCollider>();
    detectorBox.SetSize(Vector3(3.f, 3.f, 6.f));
    detectorBox.SetIsTrigger(true);
    // A static trigger under the rear right wheel, and a static box on the ignore layer under
    // the rear left one.
    SceneObject& zone = CurrentScene().CreateObject("Zone");
    // A 1 m cube centred at 0.2 spans heights from -0.3 to 0.7 and so reaches through the road
    // surface. A ray that counted triggers would meet it before the road.
    zone.GetTransform().SetPosition(Vector3(0.8f, 0.2f, -1.4f));
    BoxCollider& zoneBox = zone.AddComponent<BoxCollider>();
    zoneBox.SetSize(Vector3(1.f));
    zoneBox.SetIsTrigger(true);
    SceneObject& hidden = CurrentScene().CreateObject("Hidden");
    hidden.SetLayer(2);
    hidden.GetTransform().SetPosition(Vector3(-0.8f, 0.1f, -1.4f));
    hidden.AddComponent<BoxCollider>().SetSize(Vector3(0.4f, 0.2f, 0.4f));
    Steps(100);
    // A wheel resting on one of the extra colliders would lift its corner and change this height,
    // so the check backs up the collider comparison below.
    EXPECT_NEAR(car.Position().y, restHeight, 1e-3f);
    for (WheelCollider* wheel : car.Wheels) {
        WheelHit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit)) << wheel->GetObject().Name;
        EXPECT_EQ(hit.Collider, road2.GetComponent<Collider>()) << wheel->GetObject().Name;
    }
    (void)road;
}

TEST_F(WheelColliderTest, DisabledWheelAppliesNoForceAndIsNotGrounded) {
    FlatGround();
    TestCar car = CarAtRest();
    Steps(50);
    const float rest = car.Position().y;
    car.FrontLeft().SetEnabled(false);
    Steps(1);
    EXPECT_FALSE(car.FrontLeft().IsGrounded());
    WheelHit hit;
    // A nonzero value set beforehand shows that a failed query clears the hit and does not leave
    // old contents in it.
    hit.Force = 123;
    EXPECT_FALSE(car.FrontLeft().GetGroundHit(hit));
    EXPECT_EQ(hit.Force, 0.f);
    EXPECT_EQ(hit.Collider, nullptr);
    for (WheelCollider* wheel : car.Wheels) wheel->SetEnabled(false);
    Steps(150);
    // With no wheel pushing, the body lies on its box.
    EXPECT_NEAR(car.Position().y, car.Config.BodySize.y / 2.f, 0.02f);
    for (WheelCollider* wheel : car.Wheels) EXPECT_FALSE(wheel->IsGrounded());
    for (WheelCollider* wheel : car.Wheels) wheel->SetEnabled(true);
    Steps(150);
    // Enabling the wheels again has to lift the car from its belly back to the old height, so they
    // must work from a fully lowered body too.
    EXPECT_NEAR(car.Position().y, rest, 1e-3f);
    for (WheelCollider* wheel : car.Wheels) EXPECT_TRUE(wheel->IsGrounded());
}

TEST_F(WheelColliderTest, AWheelWithoutABodyDoesNothingButSpin) {
    FlatGround();
    SceneObject& loose = CurrentScene().CreateObject("Loose");
    // Only 0.3 m above the road, which is nearer than a 0.35 radius, so the missing contact is due
    // to the missing body and not to the height.
    loose.GetTransform().SetPosition(Vector3(0.f, 0.3f, 0.f));
    WheelCollider& wheel = loose.AddComponent<WheelCollider>();
    wheel.SetMotorTorque(10);
    Steps(10);
    EXPECT_EQ(wheel.AttachedRigidbody(), nullptr);
    EXPECT_FALSE(wheel.IsGrounded());
    EXPECT_GT(wheel.Rpm(), 0.f);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(WheelColliderTest, SprungMassesBalanceAboutTheCentreOfMass) {
    // Four wheels at (+-0.8, z = +-1.4): a shift d along z puts (a + d) / 4a of the mass on
    // each front wheel's side, (a - d) / 4a on each rear one.
    FlatGround();
    TestCar car = CarAtRest();
    Steps(1);
    // With the centre of mass in the middle, each wheel gets 1200 / 4 = 300 kg.
    for (WheelCollider* wheel : car.Wheels) EXPECT_NEAR(wheel->SprungMass(), 300.f, 1e-2f);
    EXPECT_EQ(car.FrontLeft().AttachedRigidbody(), car.Body);
    car.Body->SetCenterOfMass(Vector3(0.f, 0.f, 0.7f));
    Steps(1);
    // With d = 0.7 and a = 1.4 each front wheel gets 2.1 / 5.6 of 1200 = 450 kg and each rear one
    // 150 kg; twice 450 plus twice 150 is 1200 again.
    EXPECT_NEAR(car.FrontLeft().SprungMass(), 1200.f * 2.1f / 5.6f, 0.5f);
    EXPECT_NEAR(car.RearRight().SprungMass(), 1200.f * 0.7f / 5.6f, 0.5f);
    car.Body->SetCenterOfMass(Vector3(0.4f, 0.f, 0.f));
    Steps(1);
    // The same rule across the car, with a = 0.8 and d = 0.4: 1.2 / 3.2 gives 450 kg on the right
    // and 0.4 / 3.2 gives 150 kg on the left.
    EXPECT_NEAR(car.FrontRight().SprungMass(), 1200.f * 1.2f / 3.2f, 0.5f);
    EXPECT_NEAR(car.FrontLeft().SprungMass(), 1200.f * 0.4f / 3.2f, 0.5f);
    // Outside the wheels the far side carries nothing; the shares still sum to the mass.
    car.Body->SetCenterOfMass(Vector3(0.f, 0.f, 3.f));
    Steps(1);
    float total = 0;
    for (WheelCollider* wheel : car.Wheels) total += wheel->SprungMass();
    EXPECT_NEAR(total, 1200.f, 0.5f);
    EXPECT_NEAR(car.RearLeft().SprungMass(), 0.f, 1e-3f);
    // Two wheels in a line (a bike) share by the lever rule.
    Runtime::Get().Reset();
    FlatGround();
    TestCar bike = CarAtRest();
    bike.Body->SetCenterOfMass(Vector3(0.f, 0.f, 0.35f));
    // Disabled wheels take no share, which leaves one wheel in front and one behind; moving those
    // two to x = 0 puts them in line with the centre of mass.
    bike.FrontLeft().SetEnabled(false);
    bike.RearLeft().SetEnabled(false);
    bike.FrontRight().GetTransform().SetLocalPosition(Vector3(0.f, -0.2f, 1.4f));
    bike.RearRight().GetTransform().SetLocalPosition(Vector3(0.f, -0.2f, -1.4f));
    Steps(1);
    // The front is 1.4 + 0.35 = 1.75 m from the rear wheel's mirror point on a 2.8 m wheelbase, so
    // it carries 750 kg and the rear 450 kg.
    EXPECT_NEAR(bike.FrontRight().SprungMass(), 1200.f * 1.75f / 2.8f, 0.5f);
    EXPECT_NEAR(bike.RearRight().SprungMass(), 1200.f * 1.05f / 2.8f, 0.5f);
}

TEST_F(WheelColliderTest, InputsWrittenInAFixedHookActInThatStep) {
    FlatGround();
    TestCar car = CarAtRest();
    Steps(50);
    // Torque: the car moves in the very step whose hook asked for it.
    int step = 0;
    car.Root->AddComponent<FixedHook>([&] {
        // Only the first step writes the torque, and the test runs just one step, so a torque that
        // took effect a step late would show no gain in speed at all.
        if (++step == 1) car.Drive(400, false, true);
    });
    const float before = car.ForwardSpeed();
    Steps(1);
    const float mass = car.Config.Mass + 4.f * car.WheelInertia() / (car.Config.Radius * car.Config.Radius);
    // Two driven wheels of 400 each: at radius 0.35 and 1240 kg that is 1.84 m/s^2, or 0.037 m/s
    // in one step of 0.02 s.
    const float expected = 2.f * 400.f / car.Config.Radius / mass * 0.02f;
    // Only 30 percent is asked for, since part of the first step's torque goes into spinning the
    // wheel up before the tyre grips fully.
    EXPECT_GT(car.ForwardSpeed() - before, 0.3f * expected);
    // Stiffness: a sideways slide meets no sideways grip in the step that removed it.
    Runtime::Get().Reset();
    FlatGround();
    TestCar sliding = CarAtRest();
    Steps(10);
    sliding.Body->SetVelocity(Vector3(2.f, 0.f, 0.f));
    bool removed = false;
    sliding.Root->AddComponent<FixedHook>([&] {
        if (removed) return;
        removed = true;
        for (WheelCollider* wheel : sliding.Wheels) {
            WheelFrictionCurve curve = wheel->SidewaysFriction();
            // The rest of the curve is kept as read, so the zero stiffness is the one thing that
            // can take the grip away.
            curve.Stiffness = 0;
            wheel->SetSidewaysFriction(curve);
        }
    });
    Steps(1);
    // Had the old grip still acted, a friction coefficient near 1 would have taken about 9.81 *
    // 0.02 = 0.2 m/s off the slide, far more than the tolerance.
    EXPECT_NEAR(sliding.Velocity().x, 2.f, 1e-3f);
}

TEST_F(WheelColliderTest, TheGroundBodyFeelsTheWheelsPush) {
    // A weightless platform floating under the car is pushed down by exactly the wheel forces.
    SceneObject& platform = Box("Platform", Vector3(0.f, -0.5f, 0.f), Vector3(10.f, 1.f, 10.f), 5000.f);
    Rigidbody& body = *platform.GetComponent<Rigidbody>();
    body.SetUseGravity(false);
    TestCar car = CarAtRest();
    // With gravity off for both bodies, the wheel forces are the only cause of vertical speed. One
    // step is enough, and after it the two start to drift apart.
    car.Body->SetUseGravity(false);
    Steps(1);
    float load = 0;
    for (WheelCollider* wheel : car.Wheels) {
        WheelHit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        EXPECT_EQ(hit.Collider, platform.GetComponent<Collider>());
        load += hit.Force;
    }
    EXPECT_GT(load, 0.f);
    // Speed gained is force * time / mass. A load of 11772 N would push the 5000 kg platform down
    // at 0.047 m/s and the 1200 kg car up at 0.196 m/s, equal and opposite momentum.
    EXPECT_NEAR(body.Velocity().y, -load / 5000.f * 0.02f, 1e-4f);
    EXPECT_NEAR(car.Velocity().y, load / car.Config.Mass * 0.02f, 1e-4f);
}

TEST_F(WheelColliderTest, SettingsAreValidatedWithOneErrorLineEach) {
    struct Case {
        const char* Name;
        std::function<void(WheelCollider&)> Write;
        std::string Line;
        std::function<bool(const WheelCollider&)> Safe;
    };
    // As a constexpr read by value it can be used in the lambdas below without being captured.
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    // The replacement depends on the rule broken: a target position of 1.5 goes to the nearest
    // bound, 1, while a spring of -1 goes to a stock value, 35000. The asymptote is judged against
    // the same curve's extremum, so 0.1 fails beside 0.2 although it is positive.
    const Case cases[] = {
        {"zero radius", [](WheelCollider& w) { w.SetRadius(0); }, "Radius 0 must be above 0; using 0.35",
         [](const WheelCollider& w) { return w.Radius() == 0.35f; }},
        {"negative radius", [](WheelCollider& w) { w.SetRadius(-1); }, "Radius -1 must be above 0; using 0.35",
         [](const WheelCollider& w) { return w.Radius() == 0.35f; }},
        {"zero mass", [](WheelCollider& w) { w.SetMass(0); }, "Mass 0 must be above 0; using 20",
         [](const WheelCollider& w) { return w.Mass() == 20.f; }},
        {"negative mass", [](WheelCollider& w) { w.SetMass(-5); }, "Mass -5 must be above 0; using 20",
         [](const WheelCollider& w) { return w.Mass() == 20.f; }},
        {"negative travel", [](WheelCollider& w) { w.SetSuspensionDistance(-0.1f); },
         "SuspensionDistance -0.1 must be 0 or more; using 0.3",
         [](const WheelCollider& w) { return w.SuspensionDistance() == 0.3f; }},
        {"target beyond the travel", [](WheelCollider& w) { w.SetSuspensionSpring({35000, 4500, 1.5f}); },
         "SuspensionSpring.TargetPosition 1.5 must be within 0..1; using 1",
         [](const WheelCollider& w) { return w.SuspensionSpring().TargetPosition == 1.f; }},
        {"negative spring", [](WheelCollider& w) { w.SetSuspensionSpring({-1, 4500, 0.5f}); },
         "SuspensionSpring.Spring -1 must be 0 or more; using 35000",
         [](const WheelCollider& w) { return w.SuspensionSpring().Spring == 35000.f; }},
        {"forward extremum slip 0",
         [](WheelCollider& w) { w.SetForwardFriction({0.f, 1.f, 0.8f, 0.5f, 1.f}); },
         "ForwardFriction.ExtremumSlip 0 must be above 0; using 0.4",
         [](const WheelCollider& w) { return w.ForwardFriction().ExtremumSlip == 0.4f; }},
        {"sideways asymptote before extremum",
         [](WheelCollider& w) { w.SetSidewaysFriction({0.2f, 1.f, 0.1f, 0.75f, 1.f}); },
         "SidewaysFriction.AsymptoteSlip 0.1 must be above ExtremumSlip; using 0.5",
         [](const WheelCollider& w) { return w.SidewaysFriction().AsymptoteSlip == 0.5f; }},
        {"negative damping rate", [](WheelCollider& w) { w.SetWheelDampingRate(-1); },
         "WheelDampingRate -1 must be 0 or more; using 0.25",
         [](const WheelCollider& w) { return w.WheelDampingRate() == 0.25f; }},
        {"NaN motor torque", [](WheelCollider& w) { w.SetMotorTorque(NaN); }, "MotorTorque nan is not finite; using 0",
         [](const WheelCollider& w) { return w.MotorTorque() == 0.f; }},
        {"negative brake", [](WheelCollider& w) { w.SetBrakeTorque(-10); }, "BrakeTorque -10 must be 0 or more; using 0",
         [](const WheelCollider& w) { return w.BrakeTorque() == 0.f; }},
        {"infinite steer", [](WheelCollider& w) { w.SetSteerAngle(std::numeric_limits<float>::infinity()); },
         "SteerAngle inf is not finite; using 0", [](const WheelCollider& w) { return w.SteerAngle() == 0.f; }},
        {"no sub-steps", [](WheelCollider& w) { w.ConfigureVehicleSubsteps(40, 0, 20); },
         "sub-steps below the threshold 0 must be within 1..1000; using 1",
         [](const WheelCollider& w) { return w.SubstepsBelowThreshold() == 1 && w.SubstepsAboveThreshold() == 20; }},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        Logged.Clear();
        FlatGround();
        TestCar car = CarAtRest();
        // Written every step, as game code does: still one line.
        car.Root->AddComponent<FixedHook>([&] { c.Write(car.FrontLeft()); });
        Steps(20);
        // The total and the exact text are both counted, so neither a second message nor a
        // differently worded one can slip through.
        EXPECT_EQ(Logged.Errors(), 1) << c.Name;
        EXPECT_EQ(Logged.Count(LogLevel::Error, "WheelCollider 'FrontLeft': " + c.Line), 1) << c.Name;
        // Read after the last rejected write, so the replacement has to hold while the bad value
        // keeps coming in.
        EXPECT_TRUE(c.Safe(car.FrontLeft())) << c.Name;
        EXPECT_TRUE(IsFinite(car.Position()) && IsFinite(car.Velocity())) << c.Name;
    }
    // Sub-step settings are read back as given.
    Runtime::Get().Reset();
    FlatGround();
    TestCar car = CarAtRest();
    car.FrontLeft().ConfigureVehicleSubsteps(40, 100, 20);
    EXPECT_EQ(car.FrontLeft().SubstepSpeedThreshold(), 40.f);
    EXPECT_EQ(car.FrontLeft().SubstepsBelowThreshold(), 100);
    EXPECT_EQ(car.FrontLeft().SubstepsAboveThreshold(), 20);
}

TEST_F(WheelColliderTest, CombinedForcesStayInsideTheFrictionEllipse) {
    // Whatever the tyres do together, the ground cannot push the car harder along itself than
    // the curves' peak times the loads: each step's horizontal acceleration times the mass
    // stays below peak * (sum of that step's loads).
    struct Case {
        const char* Name;
        Vector3 Velocity;
        float Motor, Brake, Steer;
    };
    const Case cases[] = {
        {"sliding sideways with the wheels spinning", {8.f, 0.f, 2.f}, 2000, 0, 0},
        {"sliding sideways with the wheels locked", {8.f, 0.f, 2.f}, 0, 1e5f, 0},
        {"full throttle in a sharp turn", {0.f, 0.f, 15.f}, 3000, 0, 30},
        {"braking hard in a sharp turn", {0.f, 0.f, 15.f}, 0, 2000, -25},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        FlatGround();
        TestCar car = CarAtRest();
        Steps(5);
        // The speed is set after the car has settled, so the tyres carry load from the first
        // measured step.
        car.Body->SetVelocity(c.Velocity);
        car.Drive(c.Motor);
        car.Brake(c.Brake);
        car.Steer(c.Steer);
        // The larger of the two peaks bounds the ellipse in each direction, so the test needs no
        // knowledge of how the forces split between forward and sideways.
        const float peak = std::max(car.Config.Forward.PeakValue(), car.Config.Sideways.PeakValue());
        float worst = 0;
        for (int i = 0; i < 50; ++i) {
            const Vector3 before = car.Velocity();
            Steps(1);
            float loads = 0;
            for (WheelCollider* wheel : car.Wheels) {
                WheelHit hit;
                // A wheel that has lifted off adds no load and so no allowance for friction.
                if (wheel->GetGroundHit(hit)) loads += hit.Force;
            }
            Vector3 change = (car.Velocity() - before) / 0.02f;
            // Spring forces and gravity act vertically and are not limited by friction, so they
            // are left out.
            change.y = 0;
            // A share of 1 means the whole limit is in use: 1200 kg at 9.81 m/s^2 with a peak of 1
            // and loads of 11772 N. Steps with no wheel on the ground are skipped, which also
            // avoids dividing by zero.
            if (loads > 0) worst = std::max(worst, car.Config.Mass * glm::length(change) / (peak * loads));
        }
        std::printf("%s: largest share of the friction limit %.4f\n", c.Name, worst);
        EXPECT_LE(worst, 1.01f) << c.Name;
        EXPECT_GT(worst, 0.3f) << c.Name; // the tyres did work hard
    }
}

// Every number a car can show: its body, every wheel's spin, hit and pose.
bool CarIsFinite(const TestCar& car) {
    bool finite = IsFinite(car.Position()) && IsFinite(car.Velocity()) && IsFinite(car.Body->AngularVelocity()) &&
                  IsFinite(car.Body->Rotation());
    for (WheelCollider* wheel : car.Wheels) {
        WheelHit hit;
        // The result is ignored on purpose: a wheel in the air must still hand back a hit made of
        // finite numbers.
        wheel->GetGroundHit(hit);
        Vector3 position;
        Quaternion rotation;
        wheel->GetWorldPose(position, rotation);
        finite = finite && std::isfinite(wheel->Rpm()) && IsFinite(hit.Point) && IsFinite(hit.Normal) &&
                 std::isfinite(hit.Force) && std::isfinite(hit.ForwardSlip) && std::isfinite(hit.SidewaysSlip) &&
                 IsFinite(position) && IsFinite(rotation) && std::isfinite(wheel->SprungMass());
    }
    return finite;
}

TEST_F(WheelColliderTest, ExtremeInputsKeepEverythingFinite) {
    struct Case {
        const char* Name;
        std::function<void(TestCar&)> Setup;
        int ErrorLines;
        const char* Setting; // named by the error line
    };
    const Case cases[] = {
        {"motor torque 1e6", [](TestCar& car) { car.Drive(1e6f); }, 0, ""},
        {"motor torque -1e6 with brakes", [](TestCar& car) { car.Drive(-1e6f); car.Brake(1e6f); }, 0, ""},
        {"zero radius", [](TestCar& car) { car.FrontLeft().SetRadius(0); }, 1, "Radius"},
        {"negative radius", [](TestCar& car) { car.RearRight().SetRadius(-0.3f); }, 1, "Radius"},
        {"zero mass", [](TestCar& car) { car.FrontRight().SetMass(0); car.Drive(500); }, 1, "Mass"},
        {"negative mass", [](TestCar& car) { car.RearLeft().SetMass(-20); car.Drive(500); }, 1, "Mass"},
        {"steer 90 degrees", [](TestCar& car) { car.Steer(90); car.Drive(800); }, 0, ""},
        {"drop from 50 m",
         [](TestCar& car) { car.Body->SetPosition(car.Position() + Vector3(0.f, 50.f, 0.f)); }, 0, ""},
        {"started inside a wall",
         [this](TestCar& car) {
             SceneObject& wall = CurrentScene().CreateObject("Wall");
             // The wall is 1 m wide and centred 0.4 m to the left, so it covers x from -0.9 to 0.1
             // around the wheel's mount. The mount therefore starts inside it, and the ray begins
             // within solid geometry.
             wall.GetTransform().SetPosition(car.FrontLeft().GetTransform().Position() + Vector3(-0.4f, 0.f, 0.f));
             wall.AddComponent<BoxCollider>().SetSize(Vector3(1.f, 3.f, 1.f));
             car.Drive(300);
         },
         0, ""},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        Logged.Clear();
        FlatGround();
        TestCar car = CarAtRest();
        c.Setup(car);
        bool finite = true;
        // Checked after each step and stopped at the first bad number, so a value that turns
        // infinite and later recovers is caught too.
        for (int i = 0; i < 500 && finite; ++i) {
            Steps(1);
            finite = CarIsFinite(car);
        }
        EXPECT_TRUE(finite) << c.Name;
        EXPECT_EQ(Logged.Errors(), c.ErrorLines) << c.Name;
        if (c.ErrorLines > 0) {
            EXPECT_EQ(Logged.CountContaining(LogLevel::Error, c.Setting), 1) << c.Name;
        }
        for (WheelCollider* wheel : car.Wheels) {
            // Rim speed is spin times radius, and the wheel caps it at MaxRimSpeed; the extra 0.01
            // percent covers rounding in the trip through rpm.
            EXPECT_LE(std::fabs(wheel->Rpm()) * RadPerSecondPerRpm * wheel->Radius(), WheelCollider::MaxRimSpeed * 1.0001f)
                << c.Name;
        }
        std::printf("%s: after 10 s at (%.2f, %.2f, %.2f), %.2f m/s\n", c.Name, car.Position().x, car.Position().y,
                    car.Position().z, glm::length(car.Velocity()));
    }
}

TEST_F(WheelColliderTest, TwoIdenticalRunsGiveIdenticalResults) {
    Vector3 ends[2];
    float rpms[2];
    for (int run = 0; run < 2; ++run) {
        Runtime::Get().Reset();
        FlatGround();
        TestCar car = CarAtRest();
        car.Drive(300);
        car.Steer(10);
        Steps(200);
        ends[run] = car.Position();
        rpms[run] = car.FrontLeft().Rpm();
    }
    // Compared without a tolerance: the same inputs must give the same bits, so any state that
    // survives Reset or any dependence on a varying order would show up here.
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(rpms[0], rpms[1]);
}

} // namespace
} // namespace engine::test
