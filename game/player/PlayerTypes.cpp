#include "game/player/PlayerTypes.h"

#include "engine/data/TypeRegistry.h"
#include "game/player/AssignTargetVehicle.h"
#include "game/player/CarControllerInput.h"
#include "game/player/CharacterInput.h"
#include "game/player/InitializePlayer.h"
#include "game/player/PlayerController.h"
#include "game/player/ScriptedCarControl.h"
#include "game/player/SimpleCharacterController.h"

namespace game {

void RegisterPlayerTypes() {
    static const bool registered = [] {
        engine::TypeRegistry::RegisterComponent<ScriptedCarControl>("ScriptedCarControl");
        engine::TypeRegistry::RegisterComponent<InitializePlayer>("InitializePlayer");
        engine::TypeRegistry::RegisterComponent<CarControllerInput>("CarControllerInput");
        engine::TypeRegistry::RegisterComponent<PlayerController>("PlayerController");
        engine::TypeRegistry::RegisterComponent<CharacterInput>("CharacterInput");
        engine::TypeRegistry::RegisterComponent<SimpleCharacterController>("SimpleCharacterController");
        engine::TypeRegistry::RegisterComponent<AssignTargetVehicle>("AssignTargetVehicle");
        return true;
    }();
    (void)registered;
}

} // namespace game
