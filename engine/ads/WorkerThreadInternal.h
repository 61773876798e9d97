#pragma once
// One background thread that runs jobs in order: the simulated ads network's thread, from
// which completions reach the main thread only through a MainThreadExecutor. Destruction
// finishes the queued jobs and joins the thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class WorkerThread {
public:
    WorkerThread();
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Run(std::function<void()> job);

private:
    void Loop();

    std::mutex _Mutex;
    std::condition_variable _Wake;
    std::deque<std::function<void()>> _Jobs;
    bool _Stopping = false;
    std::thread _Thread;
};

} // namespace engine
