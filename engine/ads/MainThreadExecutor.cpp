/*
 * Work passes through two lists: _Queue, shared under the mutex, and _Running, which only RunDue
 * touches, so no lock is held while actions run.
 */
#include "engine/ads/MainThreadExecutor.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine {

void MainThreadExecutor::Post(std::function<void()> action, double dueAt) {
    const std::lock_guard<std::mutex> lock(_Mutex);
    _Queue.push_back({dueAt, _NextSequence++, std::move(action)});
}

int MainThreadExecutor::RunDue(double now) {
    {
        const std::lock_guard<std::mutex> lock(_Mutex);
        if (_Queue.empty()) return 0;
        const auto due = [now](const Item& item) { return item.DueAt <= now + Time::DueTolerance; };
        // Move the due items out under the lock, run them without it (they may post).
        auto keep = std::stable_partition(_Queue.begin(), _Queue.end(), [&due](const Item& item) { return !due(item); });
        std::move(keep, _Queue.end(), std::back_inserter(_Running));
        _Queue.erase(keep, _Queue.end());
    }
    // With now at 3, items due at 2, 0 and 0, posted in that order, run second, third, first.
    std::sort(_Running.begin(), _Running.end(), [](const Item& a, const Item& b) {
        return a.DueAt != b.DueAt ? a.DueAt < b.DueAt : a.Sequence < b.Sequence;
    });
    const int count = static_cast<int>(_Running.size());
    // An action must not call RunDue itself, as that would change _Running during this loop.
    for (Item& item : _Running) item.Action();
    _Running.clear();
    return count;
}

std::size_t MainThreadExecutor::Pending() const {
    const std::lock_guard<std::mutex> lock(_Mutex);
    return _Queue.size();
}

// Called from an action, this doesn't stop the rest of its batch, already moved to _Running.
void MainThreadExecutor::Clear() {
    const std::lock_guard<std::mutex> lock(_Mutex);
    _Queue.clear();
}

} // namespace engine
