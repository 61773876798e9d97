#pragma once
namespace game {

// Registers the sound and effect components (and the audio types they refer to) for loading
// and cloning; safe to call repeatedly.
void RegisterFxTypes();

} // namespace game
