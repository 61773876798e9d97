#pragma once
// Registers the settings assets of game/core with the type registry, so content files can
// name them ("Settings", "GameSettings", "ResourcesSettings", "LayerSettings"). Call before
// the first settings access; calling it again does nothing.
namespace game {

void RegisterCoreTypes();

} // namespace game
