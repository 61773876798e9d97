/*
 * Overwrites the player's TargetVehicle at creation, even with an unset Vehicle.
 */
#include "game/player/AssignTargetVehicle.h"

namespace game {

void AssignTargetVehicle::OnCreate() {
    if (InitializePlayer* player = Player.Get()) player->TargetVehicle = Vehicle;
}

} // namespace game
