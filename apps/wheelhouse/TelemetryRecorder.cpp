/*
 * Writes telemetry captures to a line file after fixed steps, thinned out by an interval of game
 * time. Open turns engine recording on only once the file is open, and Close ends the
 * subscription, turns recording off and closes the file.
 */
#include "apps/wheelhouse/TelemetryRecorder.h"

#include "engine/core/Runtime.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Time.h"

namespace wheelhouse {

TelemetryRecorder::~TelemetryRecorder() { Close(); }

bool TelemetryRecorder::Close() {
    if (_Subscription != 0) engine::Runtime::Get().AfterFixedStep().Unsubscribe(_Subscription);
    _Subscription = 0;
    engine::Telemetry::SetRecording(false);
    return _File.Close();
}

bool TelemetryRecorder::Open(const std::string& path, double intervalSeconds) {
    if (!_File.Open(path)) return false;
    _Interval = intervalSeconds;
    _NextAt = 0;
    engine::Telemetry::SetRecording(true);
    _Subscription = engine::Runtime::Get().AfterFixedStep().Subscribe([this] { Record(); });
    return true;
}

void TelemetryRecorder::Record() {
    if (_File.Failed() || !_File.IsOpen()) return;
    const double now = engine::Time::GameTime();
    // An interval of 0 skips the wait, so each step is recorded.
    if (_Interval > 0 && now + engine::Time::DueTolerance < _NextAt) return;
    // Counted from this record, not from the earlier due time: a record at 1.02 s with an interval
    // of 0.5 s makes the next due at 1.52 s.
    _NextAt = now + _Interval;
    _File.WriteLine(engine::Telemetry::Capture().dump());
}

} // namespace wheelhouse
