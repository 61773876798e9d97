/*
 * Turns the argument list into a CommandLine in one pass from left to right, stopping at the first
 * bad argument. Parse matches each argument against the option names, fetches the following
 * argument through a local helper where the option takes a value, and has ParseNumber read the
 * numeric ones. Options that do not appear keep the struct's defaults. A repeated option
 * overwrites its earlier value, while --content adds to a list.
 */
#include "apps/wheelhouse/CommandLine.h"

#include <charconv>
#include <cmath>

namespace wheelhouse {
namespace {
// Succeeds only when the number takes up the whole text: "12x" stops at the x and fails, as do an
// empty text and a value out of range for T. With trailing characters `out` has already been
// changed, so it must not be used after false.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    const auto [pointer, error] = std::from_chars(text.data(), end, out);
    return error == std::errc{} && pointer == end;
}
} // namespace

const char* CommandLine::Usage() {
    return "usage: wheelhouse [--scene NAME|INDEX|FILE] [--content DIR] [--headless] [--seconds S] [--seed N] "
           "[--mobile] [--spectate] [--input-script FILE] [--telemetry FILE [--telemetry-every S]] [--step-hash FILE] "
           "[--screenshot FILE [--screenshot-at S]] [--width W --height H]";
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& arguments, std::string& error) {
    CommandLine options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // `i` is captured by reference, so ++i uses up the value and the loop does not read it as
        // an option, while `argument` stays bound to the option's name for the messages. The value
        // is taken as it stands: "--scene --headless" asks for a scene called "--headless".
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on, so a bad argument after --help still ends in an error.
            options.Help = true;
        } else if (argument == "--headless") {
            options.Headless = true;
        } else if (argument == "--mobile") {
            options.Mobile = true;
        } else if (argument == "--spectate") {
            options.Spectate = true;
        } else if (argument == "--scene") {
            if (!value(options.Scene)) return std::nullopt;
        } else if (argument == "--input-script") {
            if (!value(options.InputScript)) return std::nullopt;
        } else if (argument == "--telemetry") {
            if (!value(options.Telemetry)) return std::nullopt;
        } else if (argument == "--step-hash") {
            if (!value(options.StepHash)) return std::nullopt;
        } else if (argument == "--telemetry-every") {
            double seconds = 0;
            if (!value(text)) return std::nullopt;
            // from_chars accepts "inf" and "nan", and nan < 0 is false, so isfinite has to turn
            // them away.
            if (!ParseNumber(text, seconds) || !std::isfinite(seconds) || seconds < 0) {
                error = "--telemetry-every takes a number of seconds >= 0, not '" + text + "'";
                return std::nullopt;
            }
            options.TelemetryEvery = seconds;
        } else if (argument == "--screenshot") {
            if (!value(options.Screenshot)) return std::nullopt;
        } else if (argument == "--screenshot-at") {
            if (!value(text)) return std::nullopt;
            if (!ParseNumber(text, options.ScreenshotAt) || !std::isfinite(options.ScreenshotAt) || options.ScreenshotAt < 0) {
                error = "--screenshot-at takes a number of seconds >= 0, not '" + text + "'";
                return std::nullopt;
            }
        } else if (argument == "--width" || argument == "--height") {
            int pixels = 0;
            if (!value(text)) return std::nullopt;
            if (!ParseNumber(text, pixels) || pixels < 16 || pixels > 16384) {
                error = argument + " takes a whole number of pixels from 16 to 16384, not '" + text + "'";
                return std::nullopt;
            }
            (argument == "--width" ? options.Width : options.Height) = pixels;
        } else if (argument == "--content") {
            if (!value(text)) return std::nullopt;
            options.ContentFolders.push_back(text);
        } else if (argument == "--seconds") {
            double seconds = 0;
            if (!value(text)) return std::nullopt;
            if (!ParseNumber(text, seconds) || !std::isfinite(seconds) || seconds < 0) {
                error = "--seconds takes a number of seconds >= 0, not '" + text + "'";
                return std::nullopt;
            }
            options.Seconds = seconds;
        } else if (argument == "--seed") {
            std::uint64_t seed = 0;
            if (!value(text)) return std::nullopt;
            // An unsigned type takes no minus sign, so "-1" fails here without a range test.
            if (!ParseNumber(text, seed)) {
                error = "--seed takes a whole number >= 0, not '" + text + "'";
                return std::nullopt;
            }
            options.Seed = seed;
        } else {
            error = "unknown option '" + argument + "'";
            return std::nullopt;
        }
    }
    return options;
}

} // namespace wheelhouse
