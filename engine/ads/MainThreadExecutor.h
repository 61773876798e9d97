#pragma once
// Hands work from any thread to the main thread. Post may be called from any thread; RunDue
// only from the main thread, which calls it once a frame. An action posted while RunDue runs
// (also by one of the actions it runs) waits for the next call, so "at the next update"
// holds whoever posts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadExecutor {
public:
    // Queues `action` for the first RunDue whose clock has reached `dueAt` (engine real
    // time, seconds; 0: the next call).
    void Post(std::function<void()> action, double dueAt = 0);
    // Runs every queued action due at `now`, earliest due first, then in posting order;
    // returns how many ran. Allocates nothing while the queue is empty.
    int RunDue(double now);
    std::size_t Pending() const;
    // Drops everything queued (the service is going away).
    void Clear();

private:
    struct Item {
        double DueAt = 0;
        std::uint64_t Sequence = 0;
        std::function<void()> Action;
    };
    mutable std::mutex _Mutex;
    std::vector<Item> _Queue;
    std::vector<Item> _Running; // main thread only
    std::uint64_t _NextSequence = 0;
};

} // namespace engine
