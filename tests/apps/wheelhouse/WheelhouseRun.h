#pragma once
// Runs the executable as a player or a designer would and reads what it prints and records.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace apptest {

struct RunResult {
    int ExitCode = -1;
    std::string Output; // standard output and standard error together
};

// A fresh folder for a run's preferences, never the user's: every run starts from defaults
// unless a test hands the same folder to several runs.
// The folder is emptied first: a process id is reused, and an earlier process's choices must
// not leak into this one.
inline std::string FreshPreferencesHome() {
    static int runs = 0;
    const std::string home =
        testing::TempDir() + "wheelhouse-preferences-" + std::to_string(::getpid()) + "-" + std::to_string(runs++);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return home;
}

inline RunResult Wheelhouse(const std::string& arguments, const std::string& preferencesHome = FreshPreferencesHome()) {
    const std::string command =
        "XDG_DATA_HOME='" + preferencesHome + "' " + std::string(WHEELHOUSE_EXECUTABLE) + " " + arguments + " 2>&1";
    RunResult run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.Output += buffer.data();
    const int status = pclose(pipe);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The lines of a text file (a telemetry record per line).
inline std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream stream(path);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// A telemetry file's records, parsed.
inline std::vector<nlohmann::json> Records(const std::string& path) {
    std::vector<nlohmann::json> records;
    for (const std::string& line : Lines(path)) records.push_back(nlohmann::json::parse(line));
    return records;
}

// The first record at or after `seconds` of game time (the last one when the run ended before).
inline const nlohmann::json& At(const std::vector<nlohmann::json>& records, double seconds) {
    for (const auto& record : records) {
        if (record["t"].get<double>() >= seconds - 1e-6) return record;
    }
    return records.back();
}

// How often `part` occurs in `text` (log lines in a run's output).
inline int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Runs the executable with `arguments`, its preferences in the folder `home`.
inline RunResult Run(const std::string& arguments, const std::string& home) { return Wheelhouse(arguments, home); }

} // namespace apptest
