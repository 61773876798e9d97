#pragma once
namespace game {

// Registers the HUD components (and the engine's UI types the HUD template is made of) for
// loading and cloning; safe to call repeatedly.
void RegisterHudTypes();

} // namespace game
