#include "apps/wheelhouse/StepHashRecorder.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace wheelhouse {

StepHashRecorder::~StepHashRecorder() { Close(); }

bool StepHashRecorder::Open(const std::string& path) {
    _Path = path;
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        engine::Log::Error("Cannot write the step hash file '" + path + "' (it is a folder)");
        return false;
    }
    _File = std::fopen(path.c_str(), "w");
    if (_File == nullptr) {
        engine::Log::Error("Cannot write the step hash file '" + path + "' (" + std::strerror(errno) + ")");
        return false;
    }
    _Steps = 0;
    _Subscription = engine::Runtime::Get().AfterFixedStep().Subscribe([this] { Record(); });
    return true;
}

bool StepHashRecorder::Close() {
    if (_Subscription != 0) engine::Runtime::Get().AfterFixedStep().Unsubscribe(_Subscription);
    _Subscription = 0;
    if (_File == nullptr) return !_Failed;
    errno = 0;
    const bool flushed = std::fflush(_File) == 0 && std::ferror(_File) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(_File) == 0;
    _File = nullptr;
    if (!flushed || !closed) ReportFailure(flushed ? errno : flushError);
    return !_Failed;
}

void StepHashRecorder::ReportFailure(int error) {
    if (_Failed) return;
    _Failed = true;
    engine::Log::Error("Cannot write the step hash file '" + _Path + "' (" +
                       (error != 0 ? std::strerror(error) : "write error") + ")");
}

void StepHashRecorder::Record() {
    if (_Failed || _File == nullptr) return;
    ++_Steps;
    // A scene without physics has no world; asking would make one for nothing.
    const engine::PhysicsWorld* world = engine::Runtime::Get().ActiveScene().FindService<engine::PhysicsWorld>();
    const std::uint64_t hash = world != nullptr ? world->StateHash() : 0;
    errno = 0;
    if (std::fprintf(_File, "%" PRIu64 " %016" PRIx64 "\n", _Steps, hash) < 0 || std::ferror(_File) != 0) {
        ReportFailure(errno);
    }
}

} // namespace wheelhouse
