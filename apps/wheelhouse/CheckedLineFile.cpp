/*
 * Writes text lines through a C FILE handle and turns the first failed write or close into one
 * logged line and a lasting failed state. Open clears that state, WriteLine and Close pass their
 * errors to ReportFailure, and the destructor closes what is still open.
 */
#include "apps/wheelhouse/CheckedLineFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace wheelhouse {

bool CheckedLineFile::Open(const std::string& path) {
    Close();
    _Path = path;
    _Failed = false;
    std::error_code ignored;
    // The error_code overload does not throw for a failed lookup: a path it cannot examine counts
    // as no folder and goes on to fopen.
    if (std::filesystem::is_directory(path, ignored)) {
        engine::Log::Error("Cannot write the " + _What + " file '" + path + "' (it is a folder)");
        return false;
    }
    _File = std::fopen(path.c_str(), "w");
    if (_File == nullptr) {
        engine::Log::Error("Cannot write the " + _What + " file '" + path + "' (" + std::strerror(errno) + ")");
        return false;
    }
    return true;
}

void CheckedLineFile::WriteLine(std::string_view line) {
    if (_Failed || _File == nullptr) return;
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), _File) != line.size() || std::fputc('\n', _File) == EOF ||
        std::ferror(_File) != 0) {
        ReportFailure(errno);
    }
}

bool CheckedLineFile::Close() {
    if (_File == nullptr) return !_Failed;
    // Buffered lines reach the file only here, so a full disk often shows only now.
    errno = 0;
    const bool flushed = std::fflush(_File) == 0 && std::ferror(_File) == 0;
    // fclose may change errno, so the flush's code is kept first.
    const int flushError = errno;
    const bool closed = std::fclose(_File) == 0;
    _File = nullptr;
    if (!flushed || !closed) ReportFailure(flushed ? errno : flushError);
    return !_Failed;
}

void CheckedLineFile::ReportFailure(int error) {
    if (_Failed) return;
    _Failed = true;
    engine::Log::Error("Cannot write the " + _What + " file '" + _Path + "' (" +
                       (error != 0 ? std::strerror(error) : "write error") + ")");
}

} // namespace wheelhouse
