/*
 * Exercises the car input from both ends: keys, buttons, axes, mouse and fingers are injected,
 * frames are run, and the tests read either the input's own values or their effect on a spawned
 * car. BoundInput binds an input to a car and chooses between named bindings and fixed keys. Held
 * buttons and axes stay as injected until they are changed, so a press needs a frame to be noticed
 * and then an explicit release. Two tests switch to mobile mode to follow touches instead.
 */
#include "game/player/CarControllerInput.h"

#include <functional>

#include <gtest/gtest.h>

#include <functional>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/damage/VehicleDamageController.h"
#include "game/core/TrailerController.h"
#include "game/fx/CarLighting.h"
#include "game/player/InputHelper.h"
#include "tests/game/player/PlayerFixture.h"

namespace {

using engine::InputSystem;
using engine::KeyCode;
using engine::Vector3;

class CarControllerInputTest : public playertest::PlayerFixture {
protected:
    // The content car bound to an input on its own object (named bindings, as in the template).
    game::CarControllerInput& BoundInput(game::CarController& car, bool namedBindings = true) {
        engine::SceneObject& holder = CurrentScene().CreateObject("Input");
        auto& input = holder.AddComponent<game::CarControllerInput>();
        input.UseBindingsFromInputManager = namedBindings;
        // EXPECT rather than ASSERT, because a fatal GoogleTest assertion returns without a value
        // and so cannot be used in a function that returns one.
        EXPECT_TRUE(input.Initialize(&car));
        return input;
    }
};

TEST_F(CarControllerInputTest, SteeringFollowsItsTargetAtTheChangeSpeed) {
    Runway();
    game::CarControllerInput& input = BoundInput(SpawnCar());
    // A held mouse button leaves the driving values to the on-screen controls.
    InputSystem::InjectMouseButton(engine::MouseButton::Left, true);
    input.SetSteer(1.f);
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        Frames(1, Step);
        seen.push_back(input.Horizontal());
    }
    // Ten per second over a 0.02 s step moves the steering 0.2 a frame, so it reaches 1 on the
    // fifth frame and the sixth must not overshoot.
    EXPECT_NEAR(seen[0], 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(seen[4], 1.f); // 0.1 s at 10 per second
    EXPECT_FLOAT_EQ(seen[5], 1.f);
    input.SetSteer(0.f);
    Frames(2, Step);
    EXPECT_NEAR(input.Horizontal(), 0.6f, 1e-5f);
}

TEST_F(CarControllerInputTest, FixedKeysSplitTheVerticalAxisAndAHeldButtonOrAFingerFreezesThem) {
    Runway();
    game::CarControllerInput& input = BoundInput(SpawnCar(), false);
    struct Case {
        const char* Name;
        std::function<void(bool)> Hold;
    };
    const Case cases[] = {
        {"the left mouse button", [](bool down) { InputSystem::InjectMouseButton(engine::MouseButton::Left, down); }},
        {"a finger", [](bool down) { InputSystem::InjectTouch(7, down ? engine::TouchAction::Down : engine::TouchAction::Up, {400, 300}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Negative values go to the brake as a positive amount and leave the throttle at 0; in the
        // second round this also has to replace the 0.7 left by the first.
        InputSystem::HoldAxis("Vertical", -0.4f);
        Frames(1, Step);
        EXPECT_FLOAT_EQ(input.Acceleration(), 0.f);
        EXPECT_NEAR(input.BrakeReverse(), 0.4f, 1e-5f);

        InputSystem::HoldAxis("Vertical", 0.7f);
        // The new axis value and the hold arrive before the same frame, so the 0.7 must not get
        // through even once.
        c.Hold(true);
        Frames(3, Step);
        EXPECT_NEAR(input.BrakeReverse(), 0.4f, 1e-5f); // unchanged while held
        EXPECT_FLOAT_EQ(input.Acceleration(), 0.f);
        c.Hold(false);
        Frames(2, Step); // a lifted finger is listed for one more frame
        EXPECT_NEAR(input.Acceleration(), 0.7f, 1e-5f);
        EXPECT_FLOAT_EQ(input.BrakeReverse(), 0.f);
    }
}

TEST_F(CarControllerInputTest, DpadCountsOnlyFullDeflectionsAndOnlyOnce) {
    Runway();
    game::CarControllerInput& input = BoundInput(SpawnCar());
    struct Case {
        float Y;
        bool UpDown;
    };
    // 0.9 counts as centred; a held direction fires once.
    const Case cases[] = {{0.9f, false}, {1.f, true}, {1.f, false}, {0.f, false}, {1.f, true}, {-1.f, false}};
    // The rows run on one input and build on each other: the 0 in the fourth row ends the held
    // press, which is why the 1 in the fifth fires again.
    for (const Case& c : cases) {
        InputSystem::HoldAxis("DpadY", c.Y);
        Frames(1, Step);
        EXPECT_EQ(input.DpadUpDown, c.UpDown) << c.Y;
    }
    EXPECT_FALSE(input.DpadDownDown); // +1 straight to -1 is not a new press
}

TEST_F(CarControllerInputTest, BindingMakesTheInputTheDriverAndItsKeysCommandTheCar) {
    Runway();
    game::CarController& car = SpawnCar();
    game::CarControllerInput& input = BoundInput(car);
    EXPECT_EQ(car.CarControl.Get(), &input);

    InputSystem::HoldAxis("Acceleration", 1.f);
    Run(3.f);
    EXPECT_GT(car.CurrentSpeed, 5.f);
    InputSystem::ReleaseAxis("Acceleration");

    // Read after the drive and just before the reset, since the car has moved; the tolerance of
    // 0.2 leaves room for the motion of the one frame that follows.
    const float height = car.GetTransform().Position().y;
    InputSystem::HoldButton("ResetCar", true);
    Frames(1, Step);
    InputSystem::HoldButton("ResetCar", false);
    EXPECT_NEAR(car.GetTransform().Position().y, height + 2.f, 0.2f);

    int views = 0;
    input.OnChangeViewAction.Subscribe([&] { ++views; });
    Tap(KeyCode::C);
    EXPECT_EQ(views, 1);

    input.Uninitialize();
    EXPECT_EQ(car.CarControl.Get(), nullptr);
    EXPECT_FALSE(input.GetObject().ActiveSelf());
}

TEST_F(CarControllerInputTest, BindingWithoutACarIsAnError) {
    engine::SceneObject& holder = CurrentScene().CreateObject("Input");
    auto& input = holder.AddComponent<game::CarControllerInput>();
    EXPECT_FALSE(input.Initialize(nullptr));
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "Error initialize player: Car is null"), 1);
    EXPECT_FALSE(input.IsInitialized);
}

TEST_F(CarControllerInputTest, SceneHotkeysNeedAGameController) {
    Runway();
    BoundInput(SpawnCar());
    // Nothing here adds a game controller, so both hotkeys must be ignored without an error and
    // the time scale must stay exactly as it was.
    const float scale = engine::Time::TimeScale();
    Tap(KeyCode::Equals);
    Tap(KeyCode::F3);
    EXPECT_EQ(engine::Time::TimeScale(), scale);
    EXPECT_EQ(Logged.Errors(), 0);
}

// The light commands reach the bound car's lighting from the named buttons (the template's
// mode), the d-pad and the fixed keys alike.
TEST_F(CarControllerInputTest, LightCommandsSwitchTheBoundCarsLighting) {
    Runway();
    game::CarController& car = SpawnCar();
    game::CarControllerInput& named = BoundInput(car);
    Frames(1, Step);
    game::CarLighting* lighting = car.GetComponent<game::CarLighting>();
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(named.CarLighting.Get(), lighting);
    struct Case {
        const char* Name;
        std::function<void()> Press;
        bool MainOn;
        game::TurnsStates Turns;
    };
    // Builds the press for a table row to run later. The name is captured by value because the
    // returned lambda outlives this call, and the second frame lets the release be seen, so that a
    // later press of the same button counts as new.
    const auto button = [this](const char* name) {
        return [this, name] {
            InputSystem::HoldButton(name, true);
            Frames(1, Step);
            InputSystem::HoldButton(name, false);
            Frames(1, Step);
        };
    };
    const auto dpad = [this](const char* axis, float value) {
        return [this, axis, value] {
            InputSystem::HoldAxis(axis, value);
            Frames(1, Step);
            InputSystem::HoldAxis(axis, 0.f);
            Frames(1, Step);
        };
    };
    // The rows are one sequence, not separate cases, because the lighting keeps its state between
    // them. The hazard replaces the left signal, the right signal replaces the hazard, and a
    // second right switches the signals off. Reordering the rows changes the expected states.
    const Case cases[] = {
        {"lights on", button("SwitchLights"), true, game::TurnsStates::Off},
        {"left signal", button("SwitchLeftTurnLights"), true, game::TurnsStates::Left},
        {"hazard over it", button("SwitchAlarm"), true, game::TurnsStates::Alarm},
        {"right signal from the d-pad", dpad("DpadX", 1.f), true, game::TurnsStates::Right},
        {"right again: off", button("SwitchRightTurnLights"), true, game::TurnsStates::Off},
        {"hazard from the d-pad", dpad("DpadY", -1.f), true, game::TurnsStates::Alarm},
        {"lights off", button("SwitchLights"), false, game::TurnsStates::Alarm},
    };
    for (const Case& c : cases) {
        c.Press();
        EXPECT_EQ(lighting->MainLightsIsOn, c.MainOn) << c.Name;
        EXPECT_EQ(lighting->MainLights[0]->LightIsOn(), c.MainOn) << c.Name;
        EXPECT_EQ(lighting->CurrentTurnsState, c.Turns) << c.Name;
    }

    // The fixed keys of the other mode: L, Q, E and X.
    named.Uninitialize();
    EXPECT_EQ(named.CarLighting.Get(), nullptr);
    // The first input is unbound by now, so the keys are answered by this one alone. The table
    // left the main lights off, which is why one tap of L turns them on.
    game::CarControllerInput& keys = BoundInput(car, false);
    Tap(KeyCode::L);
    EXPECT_TRUE(lighting->MainLightsIsOn);
    Tap(KeyCode::Q);
    EXPECT_EQ(lighting->CurrentTurnsState, game::TurnsStates::Left);
    Tap(KeyCode::E);
    EXPECT_EQ(lighting->CurrentTurnsState, game::TurnsStates::Right);
    Tap(KeyCode::X);
    EXPECT_EQ(lighting->CurrentTurnsState, game::TurnsStates::Alarm);

    // A car without a lighting: the commands do nothing.
    CurrentScene().Destroy(*lighting);
    Frames(1, Step);
    // Binding the same car again looks the lighting up anew, now that the old one is destroyed and
    // a frame has passed.
    keys.Initialize(&car);
    EXPECT_EQ(keys.CarLighting.Get(), nullptr);
    Tap(KeyCode::L);
    EXPECT_EQ(Logged.Errors(), 0);
}

// The hitch command: the named button or the d-pad pushed up, once even when both come in the
// same frame.
TEST_F(CarControllerInputTest, TheTrailerCommandHitchesAndLetsGo) {
    Runway();
    game::CarController& car = SpawnCar();
    engine::SceneObject* root = engine::Instantiate(engine::Resources::Load<engine::Prefab>("prefabs/BoxTrailer"));
    ASSERT_NE(root, nullptr);
    const auto& trailer = *root->GetComponent<game::TrailerController>();
    // Solves for the trailer position that puts its connector 0.6 behind the car's, taking the car
    // to stand at z = 0. With connectors at, say, -2 on the car and 5 on the trailer it gives
    // -7.6, and -7.6 + 5 = -2.6.
    const float behind = car.TrailerConnectorPosition->LocalPosition().z - 0.6f -
                         trailer.TrailerConnectorPosition->LocalPosition().z;
    root->GetTransform().SetPosition({0, 0.05f, behind});
    BoundInput(car);
    Run(1.f);
    int connections = 0;
    car.OnConnectTrailer.Subscribe([&] { ++connections; });
    InputSystem::HoldButton("ConnectTrailer", true);
    Frames(1, Step);
    InputSystem::HoldButton("ConnectTrailer", false);
    EXPECT_EQ(car.ConnectedTrailer.Get(), &trailer);
    InputSystem::HoldAxis("DpadY", 1.f);
    InputSystem::HoldButton("ConnectTrailer", true);
    Frames(1, Step);
    // The event is raised for hitching and for letting go, so 2 means one of each. Were the button
    // and the d-pad counted separately, the trailer would be let go and hitched again and the
    // count would be 3.
    EXPECT_EQ(connections, 2);
    EXPECT_EQ(car.ConnectedTrailer.Get(), nullptr);
    InputSystem::HoldButton("ConnectTrailer", false);
    InputSystem::HoldAxis("DpadY", 0.f);
    // Both controls are seen released for a frame, so the key below starts a new press.
    Frames(1, Step);
    Tap(KeyCode::T); // the key of the named button
    EXPECT_EQ(car.ConnectedTrailer.Get(), &trailer);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(CarControllerInputTest, NearestTouchPrefersTheLowerIndexOnATie) {
    game::GameSettings::SetMobileOverride(true);
    InputSystem::InjectTouch(1, engine::TouchAction::Down, {100, 100});
    InputSystem::InjectTouch(2, engine::TouchAction::Down, {300, 100});
    Frames(1, Step);
    // Both fingers are 100 pixels from this point, so the first one wins; the next point is about
    // 14 pixels from the second finger.
    EXPECT_EQ(game::InputHelper::GetNearestTouchPosition({200, 100}), engine::Vector2(100, 100));
    EXPECT_EQ(game::InputHelper::GetNearestTouchPosition({290, 90}), engine::Vector2(300, 100));
    game::GameSettings::SetMobileOverride(false);
    // The two fingers are still down, but outside mobile mode the mouse position is the answer.
    InputSystem::InjectMouseMotion({5, 6}, {0, 0});
    Frames(1, Step);
    EXPECT_EQ(game::InputHelper::GetNearestTouchPosition({200, 100}), engine::Vector2(5, 6));
}

TEST_F(CarControllerInputTest, AFingerOnAnOnScreenControlLeavesTheCameraAFingerOnFreeScreenTurnsIt) {
    game::GameSettings::SetMobileOverride(true);
    Runway();
    game::CarControllerInput& input = BoundInput(SpawnCar());
    // An on-screen control over the bottom-left 200 x 200 pixels of the screen.
    engine::SceneObject& canvas = CurrentScene().CreateObject("Controls");
    // A reference resolution equal to the screen makes one canvas unit one pixel, so the pedal's
    // size below is also its size on the screen.
    canvas.AddComponent<engine::Canvas>().ReferenceResolution = engine::UiSystem::ScreenSize();
    engine::SceneObject& pedal = CurrentScene().CreateObject("Pedal", &canvas.GetTransform());
    auto& rect = pedal.AddComponent<engine::RectTransform>();
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0, 0});
    rect.SetSizeDelta({200, 200});
    pedal.AddComponent<engine::Image>();
    Frames(1, Step);
    // Asserted before a finger is injected: if the pedal were not hit, the touch checks would
    // prove nothing.
    ASSERT_TRUE(game::CarControllerInput::IsPointerOverUIObject({100, 100, 0}));
    ASSERT_FALSE(game::CarControllerInput::IsPointerOverUIObject({800, 400, 0}));
    const auto finger = [](int id, engine::TouchAction action, engine::Vector2 at) {
        InputSystem::InjectTouch(id, action, at);
    };

    // The first finger on the control never becomes the camera's finger.
    finger(10, engine::TouchAction::Down, {100, 100});
    Frames(1, Step);
    EXPECT_FALSE(input.ManualCameraRotation);
    EXPECT_EQ(input.RotateTouchId, -1);
    // A second one on free screen while the first holds the control turns it.
    finger(11, engine::TouchAction::Down, {800, 400});
    Frames(1, Step);
    EXPECT_TRUE(input.ManualCameraRotation);
    // The id is the touch's slot, not the injected finger number: finger 10 still holds slot 0, so
    // finger 11 has slot 1.
    EXPECT_EQ(input.RotateTouchId, 1);
    finger(11, engine::TouchAction::Move, {830, 390});
    Frames(1, Step);
    EXPECT_EQ(input.ViewDelta, engine::Vector2(30, -10));
    // Lifted, the rotation stops: the finger left is on the control.
    finger(11, engine::TouchAction::Up, {830, 390});
    Frames(2, Step);
    EXPECT_FALSE(input.ManualCameraRotation);
    EXPECT_EQ(input.RotateTouchId, -1);
    // With the control let go too, a finger on free screen turns it at once.
    finger(10, engine::TouchAction::Up, {100, 100});
    Frames(2, Step);
    finger(12, engine::TouchAction::Down, {600, 500});
    Frames(1, Step);
    EXPECT_TRUE(input.ManualCameraRotation);
    EXPECT_EQ(input.RotateTouchId, 0);
}

TEST_F(CarControllerInputTest, GearAndRestoreCommandsComeFromTheFixedKeysOrTheNamedButtons) {
    Runway();
    game::CarController& car = SpawnCar();
    car.Gearbox.AutomaticGearBox = false; // the gears stay where the commands put them
    Frames(1, Step);
    struct Case {
        const char* Name;
        bool Named;
        KeyCode Key;        // fixed-key mode
        const char* Button; // named-binding mode
        int GearAfter;      // from second gear; 0 for the restore
    };
    const Case cases[] = {
        {"next gear key", false, KeyCode::LeftShift, nullptr, 3},
        {"previous gear key", false, KeyCode::RightShift, nullptr, 1},
        {"next gear button", true, KeyCode::None, "NextGear", 3},
        {"previous gear button", true, KeyCode::None, "PrevGear", 1},
        {"restore key", false, KeyCode::F2, nullptr, 0},
        {"restore button", true, KeyCode::None, "RestoreCar", 0},
    };
    auto* damage = car.GetComponent<game::VehicleDamageController>();
    ASSERT_NE(damage, nullptr);
    // The variable shares its name with the namespace, but a name before :: is looked up among
    // namespaces and types only, so engine::SceneObject below still compiles.
    game::DamageableObject& engine = *car.EngineDamageableObject;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        engine::SceneObject& holder = CurrentScene().CreateObject("Input");
        auto& input = holder.AddComponent<game::CarControllerInput>();
        input.UseBindingsFromInputManager = c.Named;
        ASSERT_TRUE(input.Initialize(&car));
        // The car is shared by the rows, so gear, gear timer and engine health are set afresh. The
        // half health gives a restore something to repair, and the gear rows check that their
        // command does not start one.
        car.SetCurrentGear(2);
        car.ChangeGearTimer = 0;
        engine.SetDamage(engine.InitHealth * 0.5f);
        if (c.Named) {
            InputSystem::HoldButton(c.Button, true);
            Frames(1, Step);
            InputSystem::HoldButton(c.Button, false);
            Frames(1, Step);
        } else {
            Tap(c.Key);
        }
        if (c.GearAfter != 0) {
            EXPECT_EQ(car.CurrentGear(), c.GearAfter);
            EXPECT_FALSE(damage->IsRestoring());
        } else {
            EXPECT_EQ(car.CurrentGear(), 2);
            EXPECT_TRUE(damage->IsRestoring());
            // The repair takes time: up to 3 s are simulated, and the health check afterwards
            // fails if the engine is not whole by then.
            RunUntil([&] { return !damage->IsRestoring(); }, 3.f);
            EXPECT_FLOAT_EQ(engine.HealthPercent, 1.f);
        }
        input.Uninitialize();
        CurrentScene().Destroy(holder);
        Frames(1, Step);
        // The gear rows leave the engine at half health, so it is repaired directly before the
        // next row.
        engine.RestoreObject();
    }
}

} // namespace
