#pragma once
// The ordered list of scenes of the game, from content file "BuildList.json":
//   { "scenes": [ { "name": "Track", "path": "scenes/Track" }, ... ] }
// Index 0 is the scene the game starts with.
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {

struct BuildList {
    // The entries that are sound (bad ones give one error line each); empty when the file
    // is missing or unreadable.
    static std::vector<SceneEntry> Load();
    // Installs the build list and the scene-file loader into the runtime.
    static void InstallInto(Runtime& runtime);
};

} // namespace engine
