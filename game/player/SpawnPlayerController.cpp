/*
 * Requests the player controller at creation and ignores the returned pointer.
 */
#include "game/player/SpawnPlayerController.h"

#include "game/player/PlayerController.h"

namespace game {

void SpawnPlayerController::OnCreate() { (void)PlayerController::GetOrCreatePlayerController(); }

} // namespace game
