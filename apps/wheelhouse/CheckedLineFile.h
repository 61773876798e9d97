#pragma once
// A text file a run writes line by line (telemetry, step hashes) whose failures are never
// silent: a folder or an unwritable path, a write that fails (a full disk) or a flush at close
// each give one error line "Cannot write the <what> file '<path>' (<reason>)", and after a
// failure nothing more is written.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace wheelhouse {

class CheckedLineFile {
public:
    // `what` names the file in error lines ("telemetry", "step hash").
    explicit CheckedLineFile(std::string what) : _What(std::move(what)) {}
    CheckedLineFile(const CheckedLineFile&) = delete;
    CheckedLineFile& operator=(const CheckedLineFile&) = delete;
    ~CheckedLineFile() { Close(); }

    // False (with one error line) when the file cannot be created.
    bool Open(const std::string& path);
    bool IsOpen() const { return _File != nullptr; }
    // Writes `line` and a newline; does nothing once a write has failed.
    void WriteLine(std::string_view line);
    // True once a write failed: that has been logged in one line.
    bool Failed() const { return _Failed; }
    // Flushes and closes the file; false (with one error line, unless already given) when
    // anything could not be written.
    bool Close();

private:
    void ReportFailure(int error);
    std::string _What;
    std::string _Path;
    std::FILE* _File = nullptr;
    bool _Failed = false;
};

} // namespace wheelhouse
