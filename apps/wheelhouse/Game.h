#pragma once
// The executable's life: set up content and types, load the first scene, run the loop,
// print a summary. Without a display, or with --headless, the loop runs without a window at
// full speed.
#include "apps/wheelhouse/CommandLine.h"

namespace wheelhouse {

class Game {
public:
    // Returns the process exit code: 0 on a normal run, 1 when no scene could be loaded.
    static int Run(const CommandLine& options);
};

} // namespace wheelhouse
