/*
 * Sends each log line to every registered capture and, while echo is on, to stderr. All levels go
 * through Write, which also counts errors. The capture list, error counter and echo flag are
 * shared by the whole process and have no lock, so logging and the creation or destruction of
 * captures must not overlap between threads.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
// A local static is built on first use, so logging already works while other globals are being
// initialised.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}
long long& Errors() {
    static long long errors = 0;
    return errors;
}
bool& Echo() {
    static bool echo = true;
    return echo;
}
const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Error: return "[error] ";
    case LogLevel::Warning: return "[warning] ";
    default: return "[info] ";
    }
}
} // namespace

void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::SetEchoToStderr(bool echo) { Echo() = echo; }

long long Log::ErrorCount() { return Errors(); }

void Log::Write(LogLevel level, std::string_view message) {
    // Counted whether or not a capture is registered or echo is on.
    if (level == LogLevel::Error) ++Errors();
    for (LogCapture* capture : Captures()) {
        capture->_Lines.push_back({level, std::string(message)});
    }
    if (Echo()) {
        // The length is passed explicitly because a string_view need not end in a null character.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
    }
}

// Registers its own address, so the object must stay where it is until the destructor takes that
// address out again.
LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
    auto& captures = Captures();
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

int LogCapture::Count(LogLevel level, std::string_view message) const {
    return static_cast<int>(std::count_if(_Lines.begin(), _Lines.end(), [&](const LogLine& line) {
        return line.Level == level && line.Message == message;
    }));
}

// An empty fragment is found in every message, so it counts all lines of the level.
int LogCapture::CountContaining(LogLevel level, std::string_view fragment) const {
    return static_cast<int>(std::count_if(_Lines.begin(), _Lines.end(), [&](const LogLine& line) {
        return line.Level == level && line.Message.find(fragment) != std::string::npos;
    }));
}

int LogCapture::Errors() const {
    return static_cast<int>(std::count_if(_Lines.begin(), _Lines.end(),
                                          [](const LogLine& line) { return line.Level == LogLevel::Error; }));
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::vector<std::string> messages;
    for (const LogLine& line : _Lines) {
        if (line.Level == level) messages.push_back(line.Message);
    }
    return messages;
}

} // namespace engine
