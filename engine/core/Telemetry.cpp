#include "engine/core/Telemetry.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

Event<Telemetry::Record&>& Telemetry::Providers() {
    static Event<Record&> providers;
    return providers;
}

SubscriptionId Telemetry::AddProvider(std::function<void(Record&)> provider, const Object* owner) {
    return Providers().Subscribe(std::move(provider), owner);
}

void Telemetry::RemoveProvider(SubscriptionId id) { Providers().Unsubscribe(id); }

Telemetry::Record Telemetry::Capture() {
    Record record = Record::object();
    // Rounded to the microsecond so that runs on different machines print the same text.
    record["t"] = std::round(Time::GameTime() * 1e6) / 1e6;
    record["scene"] = Runtime::Get().ActiveScene().Name;
    record["frame"] = Time::FrameCount();
    SafeInvoke(Providers(), record);
    return record;
}

} // namespace engine
