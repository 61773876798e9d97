/*
 * Logs one numbered physics hash per fixed step through a CheckedLineFile. Open subscribes Record
 * to the runtime's after-fixed-step event, and Close unsubscribes before it closes the file. The
 * callback holds `this`, so the destructor calls Close to end the subscription before the object
 * goes.
 */
#include "apps/wheelhouse/StepHashRecorder.h"

#include <cinttypes>
#include <cstdio>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace wheelhouse {

StepHashRecorder::~StepHashRecorder() { Close(); }

bool StepHashRecorder::Open(const std::string& path) {
    if (!_File.Open(path)) return false;
    _Steps = 0;
    _Subscription = engine::Runtime::Get().AfterFixedStep().Subscribe([this] { Record(); });
    return true;
}

bool StepHashRecorder::Close() {
    // Zero stands for no subscription, so a second Close skips this.
    if (_Subscription != 0) engine::Runtime::Get().AfterFixedStep().Unsubscribe(_Subscription);
    _Subscription = 0;
    return _File.Close();
}

void StepHashRecorder::Record() {
    if (_File.Failed() || !_File.IsOpen()) return;
    ++_Steps;
    // A scene without physics has no world; asking would make one for nothing.
    const engine::PhysicsWorld* world = engine::Runtime::Get().ActiveScene().FindService<engine::PhysicsWorld>();
    const std::uint64_t hash = world != nullptr ? world->StateHash() : 0;
    // Room for at most 20 digits, a space, 16 hex digits and the terminator, 38 characters.
    char line[48];
    const int length = std::snprintf(line, sizeof line, "%" PRIu64 " %016" PRIx64, _Steps, hash);
    _File.WriteLine(std::string_view(line, static_cast<std::size_t>(length)));
}

} // namespace wheelhouse
