#pragma once
namespace game {

// Registers the player-side components for loading and cloning; safe to call repeatedly.
void RegisterPlayerTypes();

} // namespace game
