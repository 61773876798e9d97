/*
 * Gives the engine's type registry a name for each of the player-side components: driver inputs,
 * the player root, on-screen controls and the walker. One function does it all, and its work is
 * done once however often it is called.
 */
#include "game/player/PlayerTypes.h"

#include "engine/data/TypeRegistry.h"
#include "game/player/AccelerometerControls.h"
#include "game/player/ButtonControls.h"
#include "game/player/ButtonCustom.h"
#include "game/player/AssignTargetVehicle.h"
#include "game/player/CarControllerInput.h"
#include "game/player/CharacterInput.h"
#include "game/player/InitializePlayer.h"
#include "game/player/MobileButtonsPanel.h"
#include "game/player/MobileStickUI.h"
#include "game/player/MobileUI.h"
#include "game/player/PlayerController.h"
#include "game/player/ScriptedCarControl.h"
#include "game/player/SteerWheelControls.h"
#include "game/player/SteerWheelUI.h"
#include "game/player/SimpleCharacterController.h"
#include "game/player/SpawnPlayerController.h"

namespace game {

void RegisterPlayerTypes() {
    // A local static is initialised once, even when several threads arrive together, so later
    // calls skip the lambda. If a registration threw, the static would stay uninitialised and the
    // next call would run the whole list again.
    static const bool registered = [] {
        // The string is passed separately from the class, so renaming a class in C++ does not
        // change its registered name.
        engine::TypeRegistry::RegisterComponent<ScriptedCarControl>("ScriptedCarControl");
        engine::TypeRegistry::RegisterComponent<InitializePlayer>("InitializePlayer");
        engine::TypeRegistry::RegisterComponent<CarControllerInput>("CarControllerInput");
        // Its Reflect runs InitializePlayer's first, so the base fields are described for both
        // types.
        engine::TypeRegistry::RegisterComponent<PlayerController>("PlayerController");
        engine::TypeRegistry::RegisterComponent<CharacterInput>("CharacterInput");
        // The phone's on-screen controls.
        engine::TypeRegistry::RegisterComponent<ButtonCustom>("ButtonCustom");
        engine::TypeRegistry::RegisterComponent<ButtonControls>("ButtonControls");
        engine::TypeRegistry::RegisterComponent<SteerWheelUI>("SteerWheelUI");
        engine::TypeRegistry::RegisterComponent<SteerWheelControls>("SteerWheelControls");
        engine::TypeRegistry::RegisterComponent<AccelerometerControls>("AccelerometerControls");
        engine::TypeRegistry::RegisterComponent<MobileStickUI>("MobileStickUI");
        engine::TypeRegistry::RegisterComponent<MobileButtonsPanel>("MobileButtonsPanel");
        engine::TypeRegistry::RegisterComponent<MobileUI>("MobileUI");
        engine::TypeRegistry::RegisterComponent<SimpleCharacterController>("SimpleCharacterController");
        engine::TypeRegistry::RegisterComponent<AssignTargetVehicle>("AssignTargetVehicle");
        engine::TypeRegistry::RegisterComponent<SpawnPlayerController>("SpawnPlayerController");
        // The value carries no information; it only gives the static something to be initialised
        // with.
        return true;
    }();
    (void)registered;
}

} // namespace game
