#pragma once
// A small car of the test's own, so that the rules of the engine, the gearbox, the aids and the
// wheels are checked against values written here rather than the content vehicles' tuning:
//   1,000 kg, a 1.6 x 0.5 x 3.6 m body, four wheels 0.3 m in radius on 0.2 m of travel (the
//   front ones steer and carry a hub on the left, the rear ones drive and hold the hand brake,
//   each axle's pair linked for an anti-roll bar of 0);
//   400 N m shared by the two drive wheels, a torque factor of 1 at every rpm, idle 1,000, top
//   6,000, limiter at 5,500 down to 5,000 for 0.1 s, turbo and one second of boost; three gears
//   (3, 2, 1) on a final drive of 4, reverse 3;
//   steering up to 30 degrees with no speed limit and rate curves so steep that the steer angle
//   reaches its target in one step; the yaw-help curves are 0 until a test sets them.
// The engine runs from the start. The driver is a HeldControl whose values the test writes.
// Rule tests switch the car's own step off (`Rig`) and call it themselves (`CarStep`), so that
// each step sees exactly the state the test wrote.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/CarController.h"
#include "game/core/Wheel.h"
#include "game/damage/DamageableObject.h"
#include "game/player/ICarControl.h"
#include "tests/game/core/DrivingFixture.h"

namespace gametest {

// A driver whose six values are what the test last wrote.
class HeldControl : public engine::Component, public game::ICarControl {
public:
    float Throttle = 0, Brake = 0, Steer = 0, PitchInput = 0;
    bool HandBrakeHeld = false, BoostHeld = false;

    float Acceleration() const override { return Throttle; }
    float BrakeReverse() const override { return Brake; }
    float Horizontal() const override { return Steer; }
    float Pitch() const override { return PitchInput; }
    bool HandBrake() const override { return HandBrakeHeld; }
    bool Boost() const override { return BoostHeld; }
};

// Runs `Apply` in every fixed step, after the components added before it.
class FixedStepHook : public engine::Component {
public:
    std::function<void()> Apply;
    void OnFixedUpdate() override {
        if (Apply) Apply();
    }
};

class KartFixture : public DrivingFixture {
protected:
    // The kart's node in a scene document, a root named `name`.
    static engine::Json KartNode(const std::string& name, const engine::Vector3& position) {
        const auto flat = [](float value) {
            return engine::Json{{"keys", engine::Json::array({engine::Json::array({0, value, 0, 0}),
                                                              engine::Json::array({1, value, 0, 0})})}};
        };
        const std::string root = "#" + name + "/";
        engine::Json car = engine::Json::parse(R"({"type": "CarController", "StartEngineInAwake": true,
            "Engine": {"MaxMotorTorque": 400, "MaxRPM": 6000, "MinRPM": 1000,
                       "RPMEngineToRPMWheelsFast": 10, "RPMEngineToRPMWheelsSlow": 5, "SpeedLimit": 0,
                       "CutOffRPM": 5500, "TargetCutOffRPM": 5000, "CutOffTime": 0.1,
                       "EnableTurbo": true, "TurboIncreaseSpeed": 2, "TurboDecreaseSpeed": 8, "TurboAdditionalTorque": 0.5,
                       "EnableBoost": true, "BoostAmount": 1, "BoostAdditionalPower": 1, "ProbabilityBackfire": 0,
                       "RPMToNextGear": 5000, "RPMToPrevGearDiff": 500},
            "Gearbox": {"ChangeUpGearTime": 0.3, "ChangeDownGearTime": 0.2, "AutomaticGearBox": true,
                        "GearsRatio": [3, 2, 1], "MainRatio": 4, "HasRGear": true, "ReversGearRatio": 3},
            "Steer": {"MaxSteerAngle": 30, "EnableSteerLimit": false, "MaxVelocityAngleForHelp": 120,
                      "MinSpeedForHelp": 1.5, "HelpDriftIntensity": 0.8, "MaxSpeedForMaxAngularHelp": 20,
                      "DriftLimitAngle": 0, "ABS": 0, "TCS": 0}})");
        car["COM"] = root + "COM";
        car["EngineDamageableObject"] = root + "Engine";
        car["Wheels"] = {root + "Wheel FL", root + "Wheel FR", root + "Wheel RL", root + "Wheel RR"};
        car["Engine"]["MotorTorqueFromRpmCurve"] = flat(1.f);
        car["Steer"]["SteerLimitCurve"] = flat(1.f);
        car["Steer"]["SteerChangeSpeedToVelocity"] = flat(3000.f);
        car["Steer"]["SteerChangeSpeedFromVelocity"] = flat(3000.f);
        car["Steer"]["HandBrakeAngularHelpCurve"] = flat(0.f);
        car["Steer"]["DriftResistanceCurve"] = flat(0.f);

        engine::Json kart = {{"name", name}, {"position", {position.x, position.y, position.z}}};
        kart["components"] = engine::Json::array({engine::Json::parse(R"({"type": "Rigidbody", "Mass": 1000})"),
                                                  engine::Json::parse(R"({"type": "BoxCollider", "Center": [0, 0.6, 0], "Size": [1.6, 0.5, 3.6]})"),
                                                  car});
        kart["children"] = engine::Json::array({
            engine::Json::parse(R"({"name": "COM", "position": [0, 0.3, 0]})"),
            engine::Json::parse(R"({"name": "Engine", "components": [{"type": "DamageableObject", "Health": 100}]})"),
            engine::Json::parse(R"({"name": "Body", "position": [0, 0.6, 0], "scale": [1.6, 0.5, 3.6],
                "components": [{"type": "MeshFilter", "SharedMesh": "meshes/Box"}, {"type": "MeshRenderer"}]})"),
            WheelNode(root, "Wheel FL", -0.8f, 1.3f, true, "Wheel FR"), WheelNode(root, "Wheel FR", 0.8f, 1.3f, true, "Wheel FL"),
            WheelNode(root, "Wheel RL", -0.8f, -1.3f, false, "Wheel RR"), WheelNode(root, "Wheel RR", 0.8f, -1.3f, false, "Wheel RL"),
        });
        return kart;
    }

    // Loads a kart at `position` (facing +Z) with its HeldControl; `tune` edits the document
    // first (kart["components"][2] is the CarController). The last one loaded is Car().
    game::CarController& Kart(const std::function<void(engine::Json& kart)>& tune = {},
                              const engine::Vector3& position = engine::Vector3(0, 0.05f, 0),
                              const std::string& name = "Kart") {
        engine::Json kart = KartNode(name, position);
        if (tune) tune(kart);
        LoadObjects(kart.dump());
        engine::SceneObject* object = CurrentScene().Find(name);
        EXPECT_NE(object, nullptr);
        _Kart = object->GetComponent<game::CarController>();
        _Pedals = &object->AddComponent<HeldControl>();
        _Kart->CarControl = _Pedals;
        return *_Kart;
    }

    game::CarController& Car() { return *_Kart; }
    HeldControl& Pedals() { return *_Pedals; }
    game::Wheel& Wheel(int index) { return *Car().Wheels[static_cast<std::size_t>(index)]; }
    game::DamageableObject& EnginePart() { return *Car().EngineDamageableObject; }
    static constexpr int FrontLeft = 0, FrontRight = 1, RearLeft = 2, RearRight = 3;

    // The kart standing on a runway, settled, with its own step switched off: only `CarStep`
    // runs the car's rules from here on (the wheels and the physics still run in frames).
    game::CarController& Rig(const std::function<void(engine::Json& kart)>& tune = {}) {
        Runway();
        game::CarController& car = Kart(tune);
        Run(1.f);
        car.SetEnabled(false);
        return car;
    }
    // One physics step of the car's rules alone, on the state as it stands.
    void CarStep() {
        engine::Time::State().DeltaTime = Step;
        Car().OnFixedUpdate();
    }
    // The body moving at `speed` m/s, `angle` degrees to the right of where it points (the drift
    // angle), turning at `yawRate` rad/s.
    void Move(float speed, float angle = 0.f, float yawRate = 0.f) {
        const engine::Vector3 forward = Car().GetTransform().Forward();
        Car().RB->SetVelocity(engine::math::AngleAxis(angle, engine::Vector3(0, 1, 0)) * forward * speed);
        Car().RB->SetAngularVelocity(engine::Vector3(0, yawRate, 0));
    }
    float YawRate() { return Car().RB->AngularVelocity().y; }

private:
    static engine::Json WheelNode(const std::string& root, const std::string& name, float x, float z, bool front,
                                  const std::string& partner) {
        engine::Json node = engine::Json::parse(R"({"components": [
            {"type": "WheelCollider", "Radius": 0.3, "Mass": 20, "SuspensionDistance": 0.2, "Center": [0, 0, 0],
             "SuspensionSpring": {"Spring": 35000, "Damper": 3500, "TargetPosition": 0.5}, "ForceAppPointDistance": 0.1,
             "ForwardFriction": {"ExtremumSlip": 0.2, "ExtremumValue": 1, "AsymptoteSlip": 0.6, "AsymptoteValue": 0.6, "Stiffness": 1},
             "SidewaysFriction": {"ExtremumSlip": 0.25, "ExtremumValue": 1, "AsymptoteSlip": 0.5, "AsymptoteValue": 0.75, "Stiffness": 1}},
            {"type": "Wheel", "MaxBrakeTorque": 1000, "BrakeSpeed": 10, "AntiRollBar": 0}],
          "children": [{"name": "View", "children": [{"name": "Tyre", "scale": [0.2, 0.6, 0.6],
              "components": [{"type": "MeshFilter", "SharedMesh": "meshes/Wheel"}, {"type": "MeshRenderer"}]}]}]})");
        node["name"] = name;
        node["position"] = {x, 0.3f, z};
        engine::Json& wheel = node["components"][1];
        wheel["SteerPercent"] = front ? 1 : 0;
        wheel["DriveWheel"] = !front;
        wheel["HandBrakeWheel"] = !front;
        wheel["WheelView"] = root + name + "/View";
        wheel["AntiRollWheel"] = root + partner;
        if (name == "Wheel FL") {
            node["children"].push_back(engine::Json::parse(R"({"name": "Hub"})"));
            wheel["WheelHub"] = root + name + "/Hub";
        }
        return node;
    }

    game::CarController* _Kart = nullptr;
    HeldControl* _Pedals = nullptr;
};

} // namespace gametest
