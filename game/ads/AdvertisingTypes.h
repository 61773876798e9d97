#pragma once
// Registers the game's advertising types (the ad manager, the ad-break timer, their
// settings) with the data layer.
namespace game {

void RegisterAdvertisingTypes();

} // namespace game
