/*
 * Runs queued jobs in order on one thread; a mutex guards the queue and stop flag, and a condition
 * variable wakes the loop.
 */
#include "engine/ads/WorkerThreadInternal.h"

namespace engine {

// _Thread is declared last, so the loop starts with the other members already built.
WorkerThread::WorkerThread() : _Thread([this] { Loop(); }) {}

WorkerThread::~WorkerThread() {
    {
        const std::lock_guard<std::mutex> lock(_Mutex);
        _Stopping = true;
    }
    _Wake.notify_one();
    _Thread.join();
}

void WorkerThread::Run(std::function<void()> job) {
    {
        const std::lock_guard<std::mutex> lock(_Mutex);
        _Jobs.push_back(std::move(job));
    }
    _Wake.notify_one();
}

void WorkerThread::Loop() {
    std::unique_lock<std::mutex> lock(_Mutex);
    while (true) {
        _Wake.wait(lock, [this] { return _Stopping || !_Jobs.empty(); });
        if (_Jobs.empty()) return; // stopping, nothing left
        std::function<void()> job = std::move(_Jobs.front());
        _Jobs.pop_front();
        // Unlocked during the job, so Run needn't wait for it.
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace engine
