/*
 * Loads a scene of two players and two cars, one pair active and one hidden, and checks that the
 * wiring components join each player to the car named beside it. The visible pair is checked after
 * the first frames, the hidden pair only once it has been switched on.
 */
#include "game/player/AssignTargetVehicle.h"

#include <gtest/gtest.h>

#include "game/player/PlayerController.h"
#include "tests/game/player/PlayerFixture.h"

namespace {

class AssignTargetVehicleTest : public playertest::PlayerFixture {};

// Player templates placed as instances cannot name the scene's cars: the scene names both.
// The active player binds at its start; one shown later binds when it first starts.
TEST_F(AssignTargetVehicleTest, PlayersBindToTheCarsTheSceneNamesForThem) {
    Runway();
    LoadObjects(R"({"prefab": "prefabs/PlayerController", "name": "First"},
                   {"prefab": "prefabs/PlayerController", "name": "Second", "active": false},
                   {"name": "Wiring", "components": [
                     {"type": "AssignTargetVehicle", "Player": "#First:PlayerController", "Vehicle": "#Blue"},
                     {"type": "AssignTargetVehicle", "Player": "#Second:PlayerController", "Vehicle": "#Orange"}]},
                   {"prefab": "prefabs/Car", "name": "Blue", "position": [0, 0.05, 0]},
                   {"prefab": "prefabs/Car", "name": "Orange", "position": [6, 0.05, 0], "active": false})");
    Frames(2, Step);
    ASSERT_EQ(Logged.Errors(), 0);
    game::CarController* blue = CurrentScene().Find("Blue")->GetComponent<game::CarController>();
    EXPECT_TRUE(blue->IsPlayerVehicle);
    EXPECT_EQ(CurrentScene().Find("First")->GetComponent<game::PlayerController>()->Car(), blue);

    engine::SceneObject* orange = nullptr;
    engine::SceneObject* second = nullptr;
    // The second pair is still inactive here, so it is picked by name from the scene's root
    // objects instead of through Find.
    for (engine::SceneObject* root : CurrentScene().Roots()) {
        if (root->Name == "Orange") orange = root;
        if (root->Name == "Second") second = root;
    }
    ASSERT_TRUE(orange && second);
    // No frame runs between showing the player and showing its car; the binding is read two frames
    // later.
    second->SetActive(true);
    orange->SetActive(true);
    Frames(2, Step);
    EXPECT_TRUE(orange->GetComponent<game::CarController>()->IsPlayerVehicle);
    EXPECT_EQ(second->GetComponent<game::PlayerController>()->Car(), orange->GetComponent<game::CarController>());
}

} // namespace
