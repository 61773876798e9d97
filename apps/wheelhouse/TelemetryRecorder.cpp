#include "apps/wheelhouse/TelemetryRecorder.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Time.h"

namespace wheelhouse {

TelemetryRecorder::~TelemetryRecorder() {
    if (_Subscription != 0) engine::Runtime::Get().AfterFixedStep().Unsubscribe(_Subscription);
    if (_File != nullptr) std::fclose(_File);
    engine::Telemetry::SetRecording(false);
}

bool TelemetryRecorder::Open(const std::string& path, double intervalSeconds) {
    _File = std::fopen(path.c_str(), "w");
    if (_File == nullptr) {
        engine::Log::Error("Cannot write the telemetry file '" + path + "'");
        return false;
    }
    _Interval = intervalSeconds;
    _NextAt = 0;
    engine::Telemetry::SetRecording(true);
    _Subscription = engine::Runtime::Get().AfterFixedStep().Subscribe([this] { Record(); });
    return true;
}

void TelemetryRecorder::Record() {
    const double now = engine::Time::GameTime();
    if (_Interval > 0 && now + engine::Time::DueTolerance < _NextAt) return;
    _NextAt = now + _Interval;
    const std::string line = engine::Telemetry::Capture().dump();
    std::fputs(line.c_str(), _File);
    std::fputc('\n', _File);
}

} // namespace wheelhouse
