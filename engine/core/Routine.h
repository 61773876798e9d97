#pragma once
// Resumable routines as C++20 coroutines. A routine belongs to a component; it runs
// synchronously up to its first wait when started, then resumes in the frame phase its
// wait names. Routines end with their component's object (destroy or deactivate) or by an
// explicit stop; disabling only the component does not stop them.
//
//   Routine Blink(LightObject& lamp) {
//       while (true) { lamp.Toggle(); co_await WaitSeconds{0.5f}; }
//   }
//   RoutineHandle handle = StartRoutine(Blink(*this));
#include <coroutine>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/BlockRecycler.h"

namespace engine {

class Component;
class RoutineScheduler;

enum class RoutineWait { None, Frame, FixedStep, Seconds, EndOfFrame, Routine };

struct RoutineState {
    std::coroutine_handle<> Handle;
    Component* Owner = nullptr;
    RoutineScheduler* Scheduler = nullptr;
    bool Running = true;
    bool Executing = false;
    RoutineWait Wait = RoutineWait::None;
    double ResumeAt = 0; // scaled game time, for RoutineWait::Seconds
    std::int64_t ParkedFrame = 0; // frame number when the current wait began
    std::shared_ptr<RoutineState> Child;              // the routine this one awaits
    std::vector<std::shared_ptr<RoutineState>> Waiters; // routines awaiting this one
    std::shared_ptr<RoutineState> NextOfOwner;          // the owner's next older routine
};

// Answers whether a routine still runs; stopping through a stale handle does nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : _State(std::move(state)) {}
    bool IsRunning() const { return _State && _State->Running; }
    explicit operator bool() const { return IsRunning(); }
    const std::shared_ptr<RoutineState>& State() const { return _State; }

private:
    std::shared_ptr<RoutineState> _State;
};

class Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineState> State;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames are recycled: a routine started every few frames allocates nothing.
        static void* operator new(std::size_t size) { return BlockRecycler::Take(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { BlockRecycler::GiveBack(frame, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : _Handle(other._Handle) { other._Handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Ownership of the coroutine frame passes to the scheduler.
    Handle Release() {
        Handle handle = _Handle;
        _Handle = {};
        return handle;
    }

    // `co_await Child()` inside a routine runs the child on the same component and resumes
    // when it ends (at once when it ends without waiting).
    struct NestedAwaiter {
        Handle Child;
        bool await_ready() const noexcept { return !Child; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter{Release()}; }

private:
    explicit Routine(Handle handle) : _Handle(handle) {}
    Handle _Handle;
};

namespace detail {
void Park(Routine::Handle handle, RoutineWait wait, double resumeAt);
double CurrentGameTime();
} // namespace detail

// Resume in the next frame's update phase.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Park(h, RoutineWait::Frame, 0); }
    void await_resume() const noexcept {}
};

// Resume right after the next physics step.
struct WaitFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Park(h, RoutineWait::FixedStep, 0); }
    void await_resume() const noexcept {}
};

// Resume once `Seconds` of scaled time have passed (checked every frame, from the next one
// on; frozen at scale 0).
struct WaitSeconds {
    float Seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Park(h, RoutineWait::Seconds, detail::CurrentGameTime() + Seconds);
    }
    void await_resume() const noexcept {}
};

// Resume at the end of this frame, after rendering.
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Park(h, RoutineWait::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};

// Resume when the routine behind `Target` ends (at once if it is not running).
// Not an aggregate on purpose: g++ 12 destroys the members of an aggregate-initialised
// co_await operand twice, which would drop a reference to the awaited routine's state.
struct WaitRoutine {
    explicit WaitRoutine(RoutineHandle target) : Target(std::move(target)) {}
    RoutineHandle Target;
    bool await_ready() const noexcept { return !Target.IsRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Runs the routines of one scene. The runtime drives the phases.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    RoutineHandle Start(Component& owner, Routine routine);
    // Harmless on a finished routine.
    void Stop(const std::shared_ptr<RoutineState>& state);

    void ResumeFixedStep();
    void ResumeFrame();      // wait-frame, then due wait-seconds
    void ResumeEndOfFrame();
    void StopAll();
    // Stops all of them without resuming any that await another one of them.
    void StopMany(const std::vector<std::shared_ptr<RoutineState>>& states);

    std::size_t WaitingCount() const;

private:
    friend void detail::Park(Routine::Handle, RoutineWait, double);
    friend struct Routine::NestedAwaiter;
    friend struct WaitRoutine;

    void Resume(const std::shared_ptr<RoutineState>& state);
    void Finish(const std::shared_ptr<RoutineState>& state);
    void ResumeList(std::vector<std::shared_ptr<RoutineState>>& list);
    std::shared_ptr<RoutineState> Adopt(Component& owner, Routine::Handle handle);

    std::vector<std::shared_ptr<RoutineState>> _Frame, _Fixed, _Seconds, _EndOfFrame, _Scratch;
};

} // namespace engine
