#pragma once
// Telemetry: one JSON object per record, written by the executable (--telemetry FILE) every
// fixed step or every chosen interval. The engine writes "t", "scene" and "frame"; game
// components add their own fields through providers, so the record grows with the game
// without the writer knowing it.
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"

namespace engine {

class Telemetry {
public:
    using Record = nlohmann::json;

    // Adds fields to every record; a provider owned by a destroyed object stops being called.
    static SubscriptionId AddProvider(std::function<void(Record&)> provider, const Object* owner = nullptr);
    static void RemoveProvider(SubscriptionId id);
    // Fills a record with the clocks and every provider's fields.
    static Record Capture();
    // True while a writer is recording: providers may skip work otherwise.
    static bool IsRecording() { return _Recording; }
    static void SetRecording(bool recording) { _Recording = recording; }

private:
    static Event<Record&>& Providers();
    static inline bool _Recording = false;
};

} // namespace engine
