#pragma once
// Registers the audio module's asset and components with the type registry, so content
// files can name them ("AudioSource", "AudioListener"). Safe to call more than once.
namespace engine {

void RegisterAudioTypes();

} // namespace engine
