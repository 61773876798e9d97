#include "game/core/TrailerController.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "game/fx/CarLighting.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;
using game::CarController;
using game::TrailerController;

bool AnyLit(const std::vector<engine::Ref<game::LightObject>>& lamps) {
    for (const auto& lamp : lamps) {
        if (lamp && lamp->LightIsOn()) return true;
    }
    return false;
}

class TrailerControllerTest : public gametest::DrivingFixture {
protected:
    // The content car on a runway facing +Z and the box trailer behind it facing the same way,
    // its hitch `gap` m behind the car's.
    void Park(float gap, std::vector<game::ScriptedControlEntry> entries = {}, const char* car = "prefabs/Car",
              const char* trailer = "prefabs/BoxTrailer") {
        // Wide enough for a slalom.
        Strip("Pad", -200.f, 200.f, -50.f, 600.f, game::GroundType::Asphalt);
        _Car = &Spawn(car, Vector3(0, 0.05f, 0), std::move(entries));
        engine::SceneObject* root = engine::Instantiate(engine::Resources::Load<engine::Prefab>(trailer));
        ASSERT_NE(root, nullptr);
        _Trailer = root->GetComponent<TrailerController>();
        ASSERT_NE(_Trailer, nullptr);
        const float carHitch = _Car->TrailerConnectorPosition->LocalPosition().z;
        const float trailerHitch = _Trailer->TrailerConnectorPosition->LocalPosition().z;
        root->GetTransform().SetPosition(Vector3(0, 0.05f, carHitch - gap - trailerHitch));
        _Car->OnConnectTrailer.Subscribe([this] { ++Connections; });
        Run(1.f); // settle on the wheels and the support foot
    }
    // Parks, hitches and runs until the trailer sits on the hitch.
    void Hitched(std::vector<game::ScriptedControlEntry> entries = {}) {
        Park(0.6f, std::move(entries));
        ASSERT_TRUE(Car().CanConnectTrailer);
        Car().TryConnectDisconnectTrailer();
        ASSERT_EQ(Car().ConnectedTrailer.Get(), _Trailer);
        const float settled = RunUntil(
            [this] { return !Trailer().AfterJointCreate && Trailer().ConfigurableJoint->LinearLimit() == 0.f; }, 5.f);
        ASSERT_LT(settled, 5.f) << "reeled in";
    }
    CarController& Car() { return *_Car; }
    TrailerController& Trailer() { return *_Trailer; }
    float Yaw(const engine::Transform& transform) const {
        const Vector3 forward = transform.Forward();
        return std::atan2(forward.x, forward.z) * engine::math::Rad2Deg;
    }

    int Connections = 0;

private:
    CarController* _Car = nullptr;
    TrailerController* _Trailer = nullptr;
};

// Driving the car's tail into the hitch zone puts the trailer in reach; hitching makes a joint
// whose limit starts at the gap and falls geometrically (by 2 x 0.02 of what is left a step)
// to nothing, and the trailer ends on the hitch with its leg up.
TEST_F(TrailerControllerTest, AHitchedTrailerReelsIn) {
    Park(1.f);
    EXPECT_TRUE(Car().CanConnectTrailer);
    EXPECT_EQ(Car().NearestTrailer.Get(), &Trailer());
    const float gap = Trailer().HitchGap(); // 0 while unhitched
    EXPECT_FLOAT_EQ(gap, 0.f);

    Car().TryConnectDisconnectTrailer();
    EXPECT_EQ(Connections, 1);
    ASSERT_NE(Trailer().ConfigurableJoint.Get(), nullptr);
    const float start = Trailer().ConfigurableJoint->LinearLimit();
    EXPECT_NEAR(start, Trailer().HitchGap(), 1e-4f);
    EXPECT_NEAR(start, 1.f, 0.1f) << "the hitch points stood about 1 m apart";
    EXPECT_TRUE(Trailer().AfterJointCreate);

    std::vector<float> limits;
    for (int step = 0; step < 150; ++step) {
        Frames(1, Step);
        limits.push_back(Trailer().ConfigurableJoint->LinearLimit());
    }
    for (const int step : {1, 10, 50}) {
        const float expected = start * std::pow(0.96f, static_cast<float>(step));
        EXPECT_NEAR(limits[static_cast<std::size_t>(step - 1)], expected, 1e-4f) << step;
    }
    // Snapped to 0 once below 1 cm: after 1 cm / 1 m = 0.96^n, n = 113 steps.
    EXPECT_GT(limits[110], 0.f);
    EXPECT_EQ(limits[115], 0.f);
    const float settled = RunUntil([this] { return !Trailer().AfterJointCreate; }, 3.f);
    EXPECT_LT(settled, 3.f);
    EXPECT_LT(Trailer().HitchGap(), TrailerController::SettledDistance);
    // The leg went up at 1 m/s: 0.25 m in 0.25 s, long done.
    EXPECT_NEAR(Trailer().TrailerSupportObject->GetTransform().LocalPosition().y,
                Trailer().ConnectedSupportPosition.y, 1e-5f);
    std::printf("reel-in from %.2f m: settled %.2f s after the limit closed\n", start, settled);
    EXPECT_EQ(Logged.Errors(), 0);
}

// The car tows the box trailer and the truck the flatbed: each hitches, reels in and pulls its
// trailer along.
TEST_F(TrailerControllerTest, EachVehicleTowsItsTrailer) {
    struct Case {
        const char* Car;
        const char* Trailer;
    };
    for (const Case& c : {Case{"prefabs/Car", "prefabs/BoxTrailer"}, Case{"prefabs/Truck", "prefabs/FlatbedTrailer"}}) {
        SCOPED_TRACE(c.Trailer);
        FreshScene();
        Park(0.6f, {}, c.Car, c.Trailer);
        ASSERT_TRUE(Car().CanConnectTrailer);
        Car().TryConnectDisconnectTrailer();
        ASSERT_LT(RunUntil([this] { return Trailer().ConfigurableJoint->LinearLimit() == 0.f; }, 5.f), 5.f);
        const Vector3 start = Trailer().GetTransform().Position();
        Driver().Entries = {Throttle(static_cast<float>(Driver().Elapsed()), 0.6f)};
        Run(6.f);
        EXPECT_EQ(Car().ConnectedTrailer.Get(), &Trailer());
        EXPECT_LT(Trailer().HitchGap(), 0.05f);
        EXPECT_GT(glm::distance(Trailer().GetTransform().Position(), start), 15.f);
        EXPECT_GT(Trailer().GetTransform().Up().y, 0.98f);
        EXPECT_EQ(Logged.Errors(), 0);
    }
}

// The hitch zone is in reach while one of the car's colliders is inside it; leaving it forgets
// the trailer, but not while it is hitched. Out of reach the hitch command does nothing.
TEST_F(TrailerControllerTest, TheHitchZoneIsInReachOnlyWhileTheCarIsInIt) {
    Park(0.6f);
    ASSERT_TRUE(Car().CanConnectTrailer);
    const Vector3 parked = Car().GetTransform().Position();
    Car().GetTransform().SetPosition(parked + Vector3(0, 0, 6));
    Frames(2, Step);
    EXPECT_FALSE(Car().CanConnectTrailer);
    EXPECT_EQ(Car().NearestTrailer.Get(), nullptr);
    Car().TryConnectDisconnectTrailer();
    EXPECT_EQ(Connections, 0);
    EXPECT_EQ(Trailer().ConfigurableJoint.Get(), nullptr);

    Car().GetTransform().SetPosition(parked);
    Frames(2, Step);
    ASSERT_TRUE(Car().CanConnectTrailer);
    Car().TryConnectDisconnectTrailer();
    ASSERT_EQ(Car().ConnectedTrailer.Get(), &Trailer());
    // Hitched, the zone stays remembered even when the car's colliders leave it.
    Car().GetTransform().SetPosition(parked + Vector3(0, 0, 6));
    Trailer().GetTransform().SetPosition(Trailer().GetTransform().Position() + Vector3(0, 0, 6));
    Frames(2, Step);
    EXPECT_EQ(Car().NearestTrailer.Get(), &Trailer());
    EXPECT_EQ(Logged.Errors(), 0);
}

// The support leg heads for its place at 1 m/s, up when hitched, down when let go.
TEST_F(TrailerControllerTest, TheSupportLegMovesAtOneMetrePerSecond) {
    Park(0.6f);
    engine::Transform& leg = Trailer().TrailerSupportObject->GetTransform();
    const float down = Trailer().DisconnectedSupportPosition.y;
    EXPECT_FLOAT_EQ(leg.LocalPosition().y, down);
    Car().TryConnectDisconnectTrailer();
    Frames(5, Step); // 0.1 s
    EXPECT_NEAR(leg.LocalPosition().y, down + 0.1f, 1e-4f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(leg.LocalPosition().y, Trailer().ConnectedSupportPosition.y);
    Car().TryConnectDisconnectTrailer();
    EXPECT_EQ(Trailer().SupportTargetPos, Trailer().DisconnectedSupportPosition);
    Frames(10, Step);
    EXPECT_NEAR(leg.LocalPosition().y, Trailer().ConnectedSupportPosition.y - 0.2f, 1e-4f);
}

// Hitched, the trailer's wheels brake exactly as hard as the car's pedal and roll free of any
// real motor torque (none at all in neutral); unhitched, every wheel holds its full brake.
TEST_F(TrailerControllerTest, TheTrailerBrakesAsTheCarDoesAndParksUnhitched) {
    Hitched();
    struct Case {
        const char* Name;
        bool Hitched;
        int Gear;
        float Brake; // the car's CurrentBrake
        float TrailerBrake;
        float Torque;
    };
    const Case cases[] = {
        {"hitched, rolling in first", true, 1, 0.f, 0.f, 0.0000001f},
        {"hitched, braking half", true, 1, 0.5f, 0.5f, 0.0000001f},
        {"hitched, full brake", true, 1, 1.f, 1.f, 0.0000001f},
        {"hitched, neutral", true, 0, 0.25f, 0.25f, 0.f},
        {"hitched, reverse", true, -1, 0.f, 0.f, 0.0000001f},
        {"unhitched", false, 1, 0.f, 1.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!c.Hitched && Car().ConnectedTrailer) Car().TryConnectDisconnectTrailer();
        // Held after the car's own step, before the trailer's.
        Car().CurrentBrake = c.Brake;
        Car().SetCurrentGear(c.Gear);
        Trailer().OnFixedUpdate();
        for (const auto& wheel : Trailer().Wheels) {
            EXPECT_FLOAT_EQ(wheel->CurrentBrakeTorque, c.TrailerBrake * wheel->MaxBrakeTorque);
            EXPECT_FLOAT_EQ(wheel->WheelCollider->MotorTorque(), c.Torque);
        }
    }
}

// Towed at about 50 km/h through a slalom the trailer stays on the hitch and upright and
// follows the car's heading with a lag; when the car brakes to a stop the trailer stops with it.
TEST_F(TrailerControllerTest, AHitchedTrailerFollowsThroughASlalomAndStopsWithTheCar) {
    Hitched();
    // Up to speed, then four swings of the wheel a second and a half apart, then straight on.
    std::vector<game::ScriptedControlEntry> script;
    const float start = static_cast<float>(Driver().Elapsed());
    script.push_back(Throttle(start + 0.f, 0.7f));
    for (int swing = 0; swing < 4; ++swing) {
        script.push_back(Throttle(start + 5.f + 1.5f * static_cast<float>(swing), 0.35f, swing % 2 ? -0.25f : 0.25f));
    }
    script.push_back(Throttle(start + 11.f, 0.35f));
    Driver().Entries = script;

    float worstGap = 0, worstYawLag = 0, lowestUp = 1, topSpeed = 0, carYawSwing = 0;
    const float initialYaw = Yaw(Car().GetTransform());
    for (float t = 0; t < 12.f; t += Step) {
        Frames(1, Step);
        ASSERT_EQ(Car().ConnectedTrailer.Get(), &Trailer()) << "still hitched at " << t;
        worstGap = std::max(worstGap, Trailer().HitchGap());
        const float lag = std::abs(Yaw(Car().GetTransform()) - Yaw(Trailer().GetTransform()));
        worstYawLag = std::max(worstYawLag, std::min(lag, 360.f - lag));
        lowestUp = std::min(lowestUp, Trailer().GetTransform().Up().y);
        topSpeed = std::max(topSpeed, Car().CurrentSpeed);
        carYawSwing = std::max(carYawSwing, std::abs(Yaw(Car().GetTransform()) - initialYaw));
    }
    // A full stop on the brake pedal (held until the car stands, or it would start reversing).
    const float speed = Car().CurrentSpeed;
    script.push_back(Brake(static_cast<float>(Driver().Elapsed()), 1.f));
    Driver().Entries = script;
    const float stopping = RunUntil([this] { return Car().CurrentSpeed < 0.3f; }, 6.f);
    std::printf("slalom at %.0f km/h: hitch gap at most %.3f m, heading lag at most %.1f deg, trailer up %.3f, "
                "car swung %.0f deg; stopped from %.0f km/h in %.2f s, the trailer at %.2f m/s\n",
                topSpeed * 3.6f, worstGap, worstYawLag, lowestUp, carYawSwing, speed * 3.6f, stopping,
                Trailer().CurrentSpeed);
    EXPECT_GT(topSpeed * 3.6f, 40.f);
    EXPECT_GT(carYawSwing, 10.f) << "a slalom, not a straight line";
    EXPECT_LT(worstGap, 0.1f);
    EXPECT_LT(worstYawLag, 45.f);
    EXPECT_GT(lowestUp, 0.95f);
    EXPECT_LT(stopping, 6.f);
    EXPECT_LT(Trailer().CurrentSpeed, 0.5f) << "stopped with the car";
    EXPECT_EQ(Car().ConnectedTrailer.Get(), &Trailer());
    EXPECT_EQ(Logged.Errors(), 0);
}

// Hitched, the trailer's lamps follow the car's: main lights (the trailer's markers), brake
// lights, turn signals; let go, they all go off.
TEST_F(TrailerControllerTest, AHitchedTrailerShowsTheCarsLights) {
    Hitched();
    Car().StartEngine(); // a car brakes (and shows it) with its engine on
    Driver().Entries = {Brake(static_cast<float>(Driver().Elapsed()) + 1.f, 1.f)};
    game::CarLighting& car = *Car().GetComponent<game::CarLighting>();
    game::CarLighting& trailer = *Trailer().CarLighting;
    EXPECT_EQ(car.AdditionalLighting(), &trailer);
    car.SwitchMainLights();
    EXPECT_TRUE(AnyLit(trailer.MainLights));
    car.TurnsEnable(game::TurnsStates::Left);
    EXPECT_TRUE(AnyLit(trailer.LeftTurnLights));
    EXPECT_FALSE(AnyLit(trailer.RightTurnLights));
    // Standing, the pedal brakes for a step and then engages reverse: the trailer's reversing
    // lights come on too.
    RunUntil([&] { return Car().CurrentBrake > 0.f; }, 2.f);
    EXPECT_TRUE(AnyLit(trailer.BrakeLights)) << "braking";
    RunUntil([&] { return Car().CurrentGear() < 0; }, 1.f);
    Frames(1, Step);
    EXPECT_TRUE(AnyLit(trailer.ReverseLights));

    Car().TryConnectDisconnectTrailer();
    EXPECT_EQ(car.AdditionalLighting(), nullptr);
    for (const auto* group : {&trailer.MainLights, &trailer.BrakeLights, &trailer.LeftTurnLights,
                              &trailer.RightTurnLights, &trailer.ReverseLights}) {
        EXPECT_FALSE(AnyLit(*group));
    }
    // A trailer hitched to a car whose lights are on lights up at once.
    Car().TryConnectDisconnectTrailer();
    EXPECT_TRUE(AnyLit(trailer.MainLights));
    EXPECT_EQ(trailer.CurrentTurnsState, game::TurnsStates::Left);
}

// A violent jerk (the car thrown forward at 25 m/s in one step) breaks the hitch joint; the
// trailer is let go in the next step as if unhitched by hand.
TEST_F(TrailerControllerTest, AViolentJerkBreaksTheJointAndUnhitches) {
    Hitched();
    Run(0.5f);
    ASSERT_TRUE(Trailer().ConfigurableJoint->IsActive());
    Car().RB->SetVelocity(Car().GetTransform().Forward() * 25.f);
    Frames(2, Step);
    EXPECT_EQ(Trailer().ConfigurableJoint.Get(), nullptr) << "the joint broke";
    EXPECT_EQ(Car().ConnectedTrailer.Get(), nullptr);
    EXPECT_EQ(Trailer().ConnectedToCar.Get(), nullptr);
    EXPECT_EQ(Connections, 2) << "hitched, then let go";
    EXPECT_EQ(Trailer().SupportTargetPos, Trailer().DisconnectedSupportPosition);
    for (const auto& wheel : Trailer().Wheels) EXPECT_FLOAT_EQ(wheel->CurrentBrakeTorque, wheel->MaxBrakeTorque);
    EXPECT_LT(Trailer().JointConfig.BrakeForce, game::ConfigurableJointConfig{}.BrakeForce) << "the content's hitch";
    EXPECT_EQ(Logged.Errors(), 0);
}

// Bad content: a trailer without its hitch point gives one error line and cannot be hitched;
// one without a support leg gives its own line and still hitches.
TEST_F(TrailerControllerTest, ATrailerWithoutAHitchPointGivesOneErrorAndStaysPut) {
    struct Case {
        const char* Field;
        const char* Error;
        bool Hitches;
    };
    const Case cases[] = {
        {"TrailerConnectorPosition",
         "[TrailerController] Box Trailer: TrailerConnectorPosition is not set; the trailer cannot be hitched", false},
        {"TrailerSupportObject", "[Box Trailer] trailer without TrailerSupportObject", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        FreshScene();
        Logged.Clear();
        Runway();
        CarController& car = Spawn("prefabs/Car", Vector3(0, 0.05f, 0));
        LoadObjects(std::string(R"({"prefab": "prefabs/BoxTrailer", "name": "Box Trailer", "position": [0, 0.05, -5.2],
            "components": [{"type": "TrailerController", ")") + c.Field + R"(": null}]})");
        Run(1.f);
        EXPECT_EQ(Logged.Errors(), 1);
        EXPECT_EQ(Logged.Count(engine::LogLevel::Error, c.Error), 1);
        ASSERT_TRUE(car.CanConnectTrailer);
        car.TryConnectDisconnectTrailer();
        EXPECT_EQ(car.ConnectedTrailer.Get() != nullptr, c.Hitches);
        Run(1.f);
        EXPECT_EQ(Logged.Errors(), 1);
    }
}

} // namespace
