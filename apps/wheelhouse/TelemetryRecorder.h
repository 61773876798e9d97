#pragma once
// Writes telemetry records (engine/core/Telemetry.h) as JSON lines, after every fixed step
// or every `interval` seconds of game time.
#include <cstdio>
#include <string>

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

private:
    void Record();
    std::FILE* _File = nullptr;
    engine::SubscriptionId _Subscription = 0;
    double _Interval = 0;
    double _NextAt = 0;
};

} // namespace wheelhouse
