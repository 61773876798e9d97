/*
 * Parses the arguments and hands them to Game::Run, whose result becomes the exit code. Bad
 * arguments print the error and the usage to stderr and exit with 2, while --help prints the usage
 * to stdout and exits with 0.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "apps/wheelhouse/CommandLine.h"
#include "apps/wheelhouse/Game.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const auto options = wheelhouse::CommandLine::Parse(arguments, error);
    if (!options) {
        std::fprintf(stderr, "wheelhouse: %s\n%s\n", error.c_str(), wheelhouse::CommandLine::Usage());
        return 2;
    }
    if (options->Help) {
        std::printf("%s\n", wheelhouse::CommandLine::Usage());
        return 0;
    }
    return wheelhouse::Game::Run(*options);
}
