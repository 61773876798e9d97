/*
 * Tests the flow of a driving scene: which car the player gets, how the player moves between cars,
 * and how the time scale is changed and shown. Most tests load a small inline scene with a
 * controller object, run one frame so that cars and player are set up, then read the result
 * through the controller's or the player's static instance. The last two make or find the player
 * without any controller. The time scale outlives a runtime reset, so tests that change it put it
 * back to 1.
 */
#include "game/game/GameController.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/data/SceneSerializer.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"
#include "game/player/CarControllerInput.h"
#include "game/player/PlayerController.h"
#include "tests/game/player/PlayerFixture.h"

namespace {

using engine::Vector3;

class GameControllerTest : public playertest::PlayerFixture {
protected:
    void LoadScene(const std::string& objects) {
        // The frame after loading lets the components start; the tests read the chosen car and the
        // player straight after this call.
        LoadObjects(objects, "scenes/Test");
        Frames(1, Step);
    }
    // Dereferences the instance unchecked, so a scene holding a controller must be loaded first.
    game::GameController& Controller() { return *game::GameController::Instance(); }
    // One entry of the object list, not a whole list: tests append cars or a spawn point to it
    // after a comma.
    static constexpr const char* Flow = R"({"name": "Game", "components": [{"type": "GameController"}]})";
};

// Every shipped driving scene is walled in: a ray along the ground outward from its middle,
// at bumper height, meets a barrier before the ground ends.
TEST_F(GameControllerTest, EveryShippedSceneHasABarrierBeforeTheGroundEnds) {
    for (const char* scene : {"scenes/TestTrack", "scenes/EmptyLot", "scenes/CrashTest", "scenes/Town",
                              "scenes/TestTrackNight", "scenes/HitchAndRamps"}) {
        engine::Runtime::Get().Reset();
        ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), scene)) << scene;
        Frames(1, Step);
        engine::PhysicsWorld& world = engine::PhysicsWorld::Of(CurrentScene());
        const engine::SceneObject* ground = CurrentScene().Find("Ground");
        ASSERT_NE(ground, nullptr) << scene;
        // The ground's world scale is taken as its full size, so half of it is the distance from
        // the middle to each edge. This holds for a ground centred on the origin, where the rays
        // start.
        const Vector3 half = ground->GetTransform().LossyScale() * 0.5f;
        for (const Vector3& direction : {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)}) {
            const auto hit = world.Raycast(Vector3(0, 1.f, 0), direction, 1e4f, engine::LayerMask::Default(),
                                           engine::QueryTriggers::Ignore);
            // Beyond whatever stands in between, a barrier must stop the ray before the edge.
            ASSERT_TRUE(hit.has_value()) << scene;
            // The dot product with the absolute direction picks the half size along the ray: for
            // (0, 0, -1) it is half.z. The hit may lie on the edge itself but not past it.
            EXPECT_LE(hit->Distance, glm::dot(glm::abs(direction), half)) << scene;
        }
    }
}

// Covers both ways to change car, the N key and a direct call. Each change must release the old
// car's input and flag as well as set the new one's.
TEST_F(GameControllerTest, ThePlayerDrivesTheFirstCarAndNextCarCyclesThroughThem) {
    Runway();
    LoadScene(std::string(Flow) + R"(,
        {"prefab": "prefabs/Car", "name": "Blue", "position": [0, 0.05, 0]},
        {"prefab": "prefabs/Truck", "name": "Orange", "position": [10, 0.05, 0]})");
    game::GameController& flow = Controller();
    ASSERT_EQ(flow.AllCars.size(), 2u);
    ASSERT_NE(flow.PlayerCar1(), nullptr);
    EXPECT_EQ(flow.PlayerCar1()->GetObject().Name, "Blue");
    EXPECT_TRUE(flow.PlayerCar1()->IsPlayerVehicle);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "Player for Blue is initialized"), 1);
    game::InitializePlayer* player = flow.Player1();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetObject().Name, "PlayerController_Blue");
    auto* input = player->GetComponentInChildren<game::CarControllerInput>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(flow.PlayerCar1()->CarControl.Get(), input);

    game::CarController* blue = flow.PlayerCar1();
    Tap(engine::KeyCode::N);
    EXPECT_EQ(flow.PlayerCar1()->GetObject().Name, "Orange");
    EXPECT_EQ(flow.Player1(), player); // the same player controller moves
    EXPECT_FALSE(blue->IsPlayerVehicle);
    EXPECT_EQ(blue->CarControl.Get(), nullptr);
    EXPECT_EQ(flow.PlayerCar1()->CarControl.Get(), input);
    // With two cars the step after Orange wraps round to Blue.
    flow.SetNextCar();
    EXPECT_EQ(flow.PlayerCar1(), blue);
    // The first line came at load and the second on the return to Blue; the change to Orange in
    // between does not count, as the text names the car.
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "Player for Blue is initialized"), 2);
}

TEST_F(GameControllerTest, WithoutACarTheFirstAvailableVehicleIsPlacedAtTheSpawnPoint) {
    Runway();
    engine::SceneObject* carTemplate = engine::Resources::Load<engine::Prefab>("prefabs/Car")->Root();
    // The empty first entry must be skipped, so the car made is the second one.
    game::B::GameSettings().AvailableVehicles = {nullptr, carTemplate};
    LoadScene(std::string(Flow) + R"(,
        {"name": "Spawn", "tag": "Respawn", "position": [5, 0.1, 20], "rotation": [0, 90, 0]})");
    game::GameController& flow = Controller();
    ASSERT_NE(flow.PlayerCar1(), nullptr);
    EXPECT_EQ(flow.AllCars.size(), 1u);
    EXPECT_EQ(flow.AllVehicles.size(), 1u);
    const Vector3 position = flow.PlayerCar1()->GetTransform().Position();
    // The position is read after a physics step has run, hence a tolerance instead of an exact
    // match.
    EXPECT_NEAR(position.x, 5.f, 0.3f);
    EXPECT_NEAR(position.z, 20.f, 0.3f);
    EXPECT_NEAR(flow.PlayerCar1()->GetTransform().EulerAngles().y, 90.f, 1.f);
    EXPECT_NE(flow.Player1(), nullptr);
}

TEST_F(GameControllerTest, NoCarAnywhereIsOneErrorAndNoPlayer) {
    game::B::GameSettings().AvailableVehicles.clear();
    LoadScene(Flow);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error,
                           "[GameController] No car to drive: the scene has no car and AvailableVehicles has no CarController"),
              1);
    EXPECT_EQ(Controller().Player1(), nullptr);
    EXPECT_EQ(game::PlayerController::Instance(), nullptr);
}

TEST_F(GameControllerTest, TimeScaleStaysBetweenATenthAndTwoAndShowsItself) {
    Runway();
    LoadScene(R"({"name": "Game", "components": [{"type": "GameController", "TimeScaleText": "#Label"}]},
        {"name": "Label", "components": [{"type": "Text"}]},
        {"prefab": "prefabs/Car", "name": "Blue", "position": [0, 0.05, 0]})");
    game::GameController& flow = Controller();
    ASSERT_TRUE(flow.TimeScaleText);
    engine::SceneObject& label = flow.TimeScaleText->GetObject();
    EXPECT_FALSE(label.ActiveSelf());
    // Twelve steps of 0.1 from 1 would reach 2.2, so the last ones are held at 2.
    for (int i = 0; i < 12; ++i) flow.ChangeTimeScale(0.1f);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 2.f);
    // Ten steps down from the limit of 2 come back to 1. Had the surplus above 2 been kept, the
    // result would be 1.2.
    for (int i = 0; i < 10; ++i) flow.ChangeTimeScale(-0.1f);
    EXPECT_NEAR(engine::Time::TimeScale(), 1.f, 1e-5f);
    flow.ChangeTimeScale(-0.1f);
    EXPECT_TRUE(label.ActiveSelf());
    EXPECT_EQ(label.GetComponent<engine::Text>()->GetText(), "Time scale: 0.9");
    // Back at 1 the label hides again; past it, it shows once more.
    flow.ChangeTimeScale(0.1f);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_FALSE(label.ActiveSelf());
    flow.ChangeTimeScale(0.1f);
    EXPECT_TRUE(label.ActiveSelf());
    EXPECT_EQ(label.GetComponent<engine::Text>()->GetText(), "Time scale: 1.1");
    // Twenty steps down from 1.1 would end at -0.9; the scale stops at 0.1 and so never reaches
    // zero or runs backwards.
    for (int i = 0; i < 20; ++i) flow.ChangeTimeScale(-0.1f);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.1f);
    engine::Time::SetTimeScale(1.f);
}

// The time scale is the process's and survives a restart: the new scene's label shows it.
TEST_F(GameControllerTest, AfterARestartInSlowMotionTheTimeScaleLabelStillShows) {
    struct Case {
        float Scale;
        bool Shown;
    };
    for (const Case& c : {Case{0.5f, true}, Case{1.f, false}, Case{1.7f, true}}) {
        engine::Runtime::Get().Reset();
        // Set after the reset and before the load, so the new controller finds the scale already
        // changed when it starts. No call to ChangeTimeScale is made here that could show the
        // label instead.
        engine::Time::SetTimeScale(c.Scale);
        LoadScene(R"({"name": "Game", "components": [{"type": "GameController", "TimeScaleText": "#Label"}]},
            {"name": "Label", "components": [{"type": "Text"}]})");
        Frames(1);
        engine::SceneObject& label = Controller().TimeScaleText->GetObject();
        EXPECT_EQ(label.ActiveSelf(), c.Shown) << c.Scale;
        if (c.Shown) {
            EXPECT_EQ(label.GetComponent<engine::Text>()->GetText(), "Time scale: " + engine::math::FormatGeneral(c.Scale));
        }
    }
    engine::Time::SetTimeScale(1.f);
}

TEST_F(GameControllerTest, ThePlayerIsMadeFromThePlatformsTemplate) {
    Runway();
    // Must come before the load, because the player is made from its template while the scene
    // starts.
    game::GameSettings::SetMobileOverride(true);
    LoadScene(std::string(Flow) + R"(,
        {"prefab": "prefabs/Car", "name": "Blue", "position": [0, 0.05, 0]})");
    game::InitializePlayer* player = Controller().Player1();
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->GetTransform().Find("Mobile Controls"), nullptr);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(GameControllerTest, AScreenSplitForTwoIsRefusedWhileTheSoundHasOneListener) {
    LoadScene(R"({"name": "Game", "components": [{"type": "GameController", "m_SplitScreen": true}]})");
    ASSERT_TRUE(Controller().m_SplitScreen);
    // The field keeps the value from the scene; the refusal shows only in the static query.
    EXPECT_FALSE(game::GameController::SplitScreen());
}

TEST_F(GameControllerTest, APlayerWhoStartedInTheCarCannotLeaveButOneWhoEnteredCan) {
    Runway();
    LoadScene(std::string(Flow) + R"(,
        {"prefab": "prefabs/Car", "name": "Blue", "position": [0, 0.05, 0]})");
    auto* player = game::PlayerController::Instance();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(game::PlayerController::GetOrCreatePlayerController(), player);
    game::CarController* car = player->Car();
    // This player was put in the car at load, so the call leaves the binding as it is.
    player->ExitFromCar();
    EXPECT_TRUE(player->IsInitialized);

    game::CarController* left = nullptr;
    player->OnExitAction.Subscribe([&](game::CarController* exited) { left = exited; });
    // Entering the same car again through this call is what makes the next exit work.
    player->EnterInCar(car);
    Run(1.f);
    player->ExitFromCar();
    EXPECT_EQ(left, car);
    EXPECT_FALSE(car->IsPlayerVehicle);
    EXPECT_FALSE(car->EngineIsOn);
    EXPECT_EQ(car->CarControl.Get(), nullptr);
    EXPECT_FALSE(player->GetObject().ActiveSelf());
}

TEST_F(GameControllerTest, AFailedBindingDestroysThePlayerControllerAndTheNextRequestMakesANewOne) {
    // The Ref lets the test see the destruction: it reads as null once the controller is gone,
    // where a raw pointer would dangle.
    engine::Ref<game::PlayerController> first = game::PlayerController::GetOrCreatePlayerController();
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_FALSE(first->Initialize(nullptr));
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "Error initialize player: Car is null"), 1);
    // The failed controller is looked for only after a frame has run, which gives its destruction
    // time to complete.
    Frames(1, Step);
    EXPECT_EQ(game::PlayerController::Instance(), nullptr);
    EXPECT_EQ(first.Get(), nullptr);
    game::PlayerController* second = game::PlayerController::GetOrCreatePlayerController();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsAlive());
}

TEST_F(GameControllerTest, ACarCanBeEnteredAndLeftThroughItsOwnCommands) {
    Runway();
    // The car is spawned without a controller object, so no player exists until the car's own
    // command makes one.
    game::CarController& car = SpawnCar();
    EXPECT_EQ(game::PlayerController::Instance(), nullptr);
    car.ExitFromCar(); // nobody to leave: nothing happens
    car.EnterInCar();
    game::PlayerController* player = game::PlayerController::Instance();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Car(), &car);
    EXPECT_TRUE(car.IsPlayerVehicle);
    // The listener sits on the car only while it is driven, so the sound is heard from there;
    // leaving takes it off again.
    EXPECT_NE(car.GetComponent<engine::AudioListener>(), nullptr);
    car.ExitFromCar();
    Frames(1, Step);
    EXPECT_FALSE(car.IsPlayerVehicle);
    EXPECT_EQ(car.GetComponent<engine::AudioListener>(), nullptr);
}

} // namespace
