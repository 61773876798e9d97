#pragma once
namespace game {

// Registers the AI paths, triggers, drivers, configuration assets and the race tracker for
// loading and cloning; safe to call repeatedly.
void RegisterAiTypes();

} // namespace game
