#include "apps/wheelhouse/TelemetryRecorder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Time.h"

namespace wheelhouse {

TelemetryRecorder::~TelemetryRecorder() { Close(); }

bool TelemetryRecorder::Close() {
    if (_Subscription != 0) engine::Runtime::Get().AfterFixedStep().Unsubscribe(_Subscription);
    _Subscription = 0;
    engine::Telemetry::SetRecording(false);
    if (_File == nullptr) return !_Failed;
    // Buffered lines reach the file only here, so a full disk often shows only now.
    errno = 0;
    const bool flushed = std::fflush(_File) == 0 && std::ferror(_File) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(_File) == 0;
    _File = nullptr;
    if (!flushed || !closed) ReportFailure(flushed ? errno : flushError);
    return !_Failed;
}

void TelemetryRecorder::ReportFailure(int error) {
    if (_Failed) return;
    _Failed = true;
    engine::Log::Error("Cannot write the telemetry file '" + _Path + "' (" +
                       (error != 0 ? std::strerror(error) : "write error") + ")");
}

bool TelemetryRecorder::Open(const std::string& path, double intervalSeconds) {
    _Path = path;
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        engine::Log::Error("Cannot write the telemetry file '" + path + "' (it is a folder)");
        return false;
    }
    _File = std::fopen(path.c_str(), "w");
    if (_File == nullptr) {
        engine::Log::Error("Cannot write the telemetry file '" + path + "' (" + std::strerror(errno) + ")");
        return false;
    }
    _Interval = intervalSeconds;
    _NextAt = 0;
    engine::Telemetry::SetRecording(true);
    _Subscription = engine::Runtime::Get().AfterFixedStep().Subscribe([this] { Record(); });
    return true;
}

void TelemetryRecorder::Record() {
    if (_Failed || _File == nullptr) return;
    const double now = engine::Time::GameTime();
    if (_Interval > 0 && now + engine::Time::DueTolerance < _NextAt) return;
    _NextAt = now + _Interval;
    const std::string line = engine::Telemetry::Capture().dump();
    errno = 0;
    if (std::fputs(line.c_str(), _File) < 0 || std::fputc('\n', _File) == EOF || std::ferror(_File) != 0) {
        ReportFailure(errno);
    }
}

} // namespace wheelhouse
