#pragma once
namespace game {

// Registers the camera components for loading and cloning; safe to call repeatedly.
void RegisterCameraTypes();

} // namespace game
