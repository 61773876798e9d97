#pragma once
// The executable's options. Parse errors are reported as one line naming the option.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wheelhouse {

struct CommandLine {
    std::string Scene;                // a build-list name, a build index or a scene file; empty: index 0
    std::vector<std::string> ContentFolders;
    bool Headless = false;
    std::optional<double> Seconds;    // stop after this much real (simulated) time
    std::optional<std::uint64_t> Seed;
    bool Mobile = false;
    bool Spectate = false;            // the camera follows the leading AI car; the player does not drive
    std::string InputScript;          // timed input events to replay
    std::string Telemetry;            // JSON-lines file written while the game runs
    double TelemetryEvery = 0;        // seconds between records; 0: every fixed step
    std::string StepHash;             // a line per fixed step: its number and the physics state hash
    std::string Screenshot;           // PNG written once at ScreenshotAt
    double ScreenshotAt = 0;          // s of game time
    int Width = 1280;                 // window or offscreen image, pixels
    int Height = 720;
    bool Help = false;

    // Fills the options from argv; on a bad argument gives nullopt and writes why to `error`.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& arguments, std::string& error);
    static const char* Usage();
};

} // namespace wheelhouse
