#pragma once
// Runs the executable's own loop (wheelhouse::Game::Run) inside a test, for a player that
// must see the game to answer it: `afterStep` runs after every fixed step. The game's state is
// process-wide and the loop leaves it behind, so it runs once per process (CTest starts each
// test in a process of its own); a second run in one process is refused, and the test skips.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "apps/wheelhouse/CommandLine.h"
#include "apps/wheelhouse/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace apptest {

struct InProcessRun {
    bool Ran = false;   // false: refused (the game ran in this process before)
    int ExitCode = -1;
    long long Errors = 0; // error lines the run logged
};

inline InProcessRun RunGameHere(const std::vector<std::string>& arguments, const std::string& preferencesHome,
                                std::function<void()> afterStep) {
    static bool used = false;
    InProcessRun run;
    if (used) return run;
    used = true;
    ::setenv("XDG_DATA_HOME", preferencesHome.c_str(), 1);
    engine::Runtime::Get().AfterFixedStep().Subscribe(std::move(afterStep));
    std::string error;
    const auto options = wheelhouse::CommandLine::Parse(arguments, error);
    if (!options) {
        ADD_FAILURE() << error;
        return run;
    }
    const long long errorsBefore = engine::Log::ErrorCount();
    run.Ran = true;
    run.ExitCode = wheelhouse::Game::Run(*options);
    run.Errors = engine::Log::ErrorCount() - errorsBefore;
    return run;
}

// Ends the run as closing its window does.
inline void CloseTheGame() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

} // namespace apptest
