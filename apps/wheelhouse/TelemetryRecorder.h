#pragma once
// Writes telemetry records (engine/core/Telemetry.h) as JSON lines, after every fixed step
// or every `interval` seconds of game time.
#include <string>

#include "apps/wheelhouse/CheckedLineFile.h"
#include "engine/core/Event.h"

namespace wheelhouse {

class TelemetryRecorder {
public:
    TelemetryRecorder() = default;
    TelemetryRecorder(const TelemetryRecorder&) = delete;
    TelemetryRecorder& operator=(const TelemetryRecorder&) = delete;
    ~TelemetryRecorder();

    // Starts recording at the end of every fixed step of the runtime; false (with an error
    // line) when the file cannot be created.
    bool Open(const std::string& path, double intervalSeconds);
    // True once a write failed (a full disk): the failure has been logged in one line and
    // nothing more is recorded.
    bool Failed() const { return _File.Failed(); }
    // Flushes and closes the file; false (with one error line, unless already given) when
    // anything could not be written.
    bool Close();

private:
    void Record();
    CheckedLineFile _File{"telemetry"};
    engine::SubscriptionId _Subscription = 0;
    double _Interval = 0;
    double _NextAt = 0;
};

} // namespace wheelhouse
