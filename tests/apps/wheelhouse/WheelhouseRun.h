#pragma once
// Runs the executable as a player or a designer would and collects what it prints.
#include <array>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace apptest {

struct RunResult {
    int ExitCode = -1;
    std::string Output; // standard output and standard error together
};

// Runs the executable with `arguments`, its preferences in the folder `home`.
inline RunResult Run(const std::string& arguments, const std::string& home) {
    const std::string command = "XDG_DATA_HOME='" + home + "' " + std::string(WHEELHOUSE_EXECUTABLE) + " " + arguments + " 2>&1";
    RunResult run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.Output += buffer.data();
    const int status = pclose(pipe);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace apptest
