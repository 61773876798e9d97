#pragma once
// Registers every component and asset type of the game (vehicles, damage, player, camera,
// sounds, game flow) with the data layer; content can use any of them.
namespace game {

void RegisterGameTypes();

} // namespace game
