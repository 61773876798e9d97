#pragma once
// Engine log: error, warning and information lines with fixed texts. Lines go to stderr
// (prefixed by their level) and to every active LogCapture, so tests can assert exact texts.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel Level;
    std::string Message;
};

struct Log {
    static void Error(std::string_view message);
    static void Warning(std::string_view message);
    static void Info(std::string_view message);
    static void Write(LogLevel level, std::string_view message);
    // Silences stderr output (captures still receive lines); for benchmarks and fuzzing.
    static void SetEchoToStderr(bool echo);
    // Error lines written since the process started; counting keeps nothing else.
    static long long ErrorCount();
};

// Records every line logged while it lives. Captures nest; each sees all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _Lines; }
    // Number of lines of the given level whose message equals `message` exactly.
    int Count(LogLevel level, std::string_view message) const;
    // Number of lines of the given level containing `fragment`.
    int CountContaining(LogLevel level, std::string_view fragment) const;
    int Errors() const;
    // The messages of the lines of one level, in the order logged.
    std::vector<std::string> Messages(LogLevel level) const;
    void Clear() { _Lines.clear(); }

private:
    friend struct Log;
    std::vector<LogLine> _Lines;
};

} // namespace engine
