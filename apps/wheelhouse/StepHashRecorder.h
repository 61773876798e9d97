#pragma once
// Writes, after every fixed step, a line "<step> <hash>": the step's number from 1 and the
// active scene's physics state hash (engine::PhysicsWorld::StateHash, 16 hex digits). Two runs
// with the same seed and input are expected to write the same file; the first line that
// differs is the step where they parted.
#include <cstdint>
#include <string>

#include "apps/wheelhouse/CheckedLineFile.h"
#include "engine/core/Event.h"

namespace wheelhouse {

class StepHashRecorder {
public:
    StepHashRecorder() = default;
    StepHashRecorder(const StepHashRecorder&) = delete;
    StepHashRecorder& operator=(const StepHashRecorder&) = delete;
    ~StepHashRecorder();

    // False (with one error line) when the file cannot be created.
    bool Open(const std::string& path);
    // True once a write failed: that has been logged in one line and nothing more is written.
    bool Failed() const { return _File.Failed(); }
    // Flushes and closes the file; false (with one error line, unless already given) when
    // anything could not be written.
    bool Close();

private:
    void Record();
    CheckedLineFile _File{"step hash"};
    engine::SubscriptionId _Subscription = 0;
    std::uint64_t _Steps = 0;
};

} // namespace wheelhouse
