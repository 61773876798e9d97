/*
 * Keeps the steps to the value being read as a stack and joins them into a JSON pointer when an
 * error is logged.
 */
#include "engine/data/LoadContext.h"

#include "engine/core/Log.h"

namespace engine {

std::string LoadContext::Path() const {
    if (_Path.empty()) return "/";
    std::string path;
    for (const auto& step : _Path) {
        path += '/';
        path += step;
    }
    return path;
}

void LoadContext::Push(std::string_view key) {
    // JSON pointer escaping, so a key with '/' or '~' still names one step.
    std::string escaped;
    // One pass over the characters keeps the '~' of an escaped slash from being escaped again:
    // "a~b/c" becomes "a~0b~1c".
    for (char c : key) {
        if (c == '~') escaped += "~0";
        else if (c == '/') escaped += "~1";
        else escaped += c;
    }
    _Path.push_back(std::move(escaped));
}

void LoadContext::Push(std::size_t index) { _Path.push_back(std::to_string(index)); }

// Takes the path from the caller because the stack may have moved on since the value was read.
void LoadContext::ErrorAt(std::string_view jsonPath, std::string_view message) {
    ++_Errors;
    Log::Error(File + ": " + std::string(jsonPath) + ": " + std::string(message));
}

void LoadContext::Error(std::string_view message) {
    ++_Errors;
    Log::Error(File + ": " + Path() + ": " + std::string(message));
}

} // namespace engine
