/*
 * Runs coroutines in step with the frame loop. Starting or awaiting a routine hands its frame to a
 * shared state, which the scheduler resumes until the coroutine suspends. The wait it suspends on
 * files that state in the list of a frame phase, or among the waiters of another routine; draining
 * the list, or the end of that routine, resumes it. Normal ends and stops meet in Finish, which
 * destroys the frame, stops a nested child and releases the waiters. The Running and Executing
 * flags keep a frame from being destroyed while its own code is on the stack.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// Rethrows the current exception so the catch clauses can sort it by type. Once this returns, the
// coroutine reaches its final suspend point, so Resume sees it as done and its waiters go on as
// after a normal end.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& error) {
        Log::Error(std::string("Routine stopped by an exception: ") + error.what());
    } catch (...) {
        Log::Error("Routine stopped by an exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_Handle) _Handle.destroy();
        _Handle = other._Handle;
        other._Handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (_Handle) _Handle.destroy();
}

namespace detail {

void Park(Routine::Handle handle, RoutineWait wait, double resumeAt) {
    const std::shared_ptr<RoutineState>& state = handle.promise().State;
    // A routine stopped during its own execution is filed nowhere; it just suspends, and Resume
    // then finishes it.
    if (!state || !state->Running || state->Scheduler == nullptr) return;
    state->Wait = wait;
    state->ResumeAt = resumeAt;
    state->ParkedFrame = Time::FrameCount();
    RoutineScheduler& scheduler = *state->Scheduler;
    switch (wait) {
    case RoutineWait::Frame: scheduler._Frame.push_back(state); break;
    case RoutineWait::FixedStep: scheduler._Fixed.push_back(state); break;
    case RoutineWait::Seconds: scheduler._Seconds.push_back(state); break;
    case RoutineWait::EndOfFrame: scheduler._EndOfFrame.push_back(state); break;
    default: break;
    }
}

double CurrentGameTime() { return Time::GameTime(); }

} // namespace detail

bool Routine::NestedAwaiter::await_suspend(Handle parent) {
    std::shared_ptr<RoutineState> parentState = parent.promise().State;
    RoutineScheduler& scheduler = *parentState->Scheduler;
    std::shared_ptr<RoutineState> childState = scheduler.Adopt(*parentState->Owner, Child);
    Child = {};
    // Runs the child up to its first wait. The child has no waiters yet, so ending here cannot
    // resume the parent, which is still executing.
    scheduler.Resume(childState);
    if (!parentState->Running) {
        // The child stopped its parent: stay suspended so the scheduler can discard it.
        scheduler.Stop(childState);
        return true;
    }
    if (!childState->Running) return false; // ended without waiting: carry on at once
    parentState->Wait = RoutineWait::Routine;
    parentState->Child = childState;
    childState->Waiters.push_back(parentState);
    return true;
}

void WaitRoutine::await_suspend(Routine::Handle h) const {
    const std::shared_ptr<RoutineState>& state = h.promise().State;
    state->Wait = RoutineWait::Routine;
    // Child stays unset, unlike in a nested await, so stopping this routine leaves the target
    // running.
    Target.State()->Waiters.push_back(state);
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

std::shared_ptr<RoutineState> RoutineScheduler::Adopt(Component& owner, Routine::Handle handle) {
    // From recycled memory, like the routine's frame.
    auto state = std::allocate_shared<RoutineState>(RecyclingAllocator<RoutineState>());
    state->Handle = handle;
    state->Owner = &owner;
    state->Scheduler = this;
    handle.promise().State = state;
    owner.TrackRoutine(state);
    return state;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return {};
    std::shared_ptr<RoutineState> state = Adopt(owner, handle);
    Resume(state);
    return RoutineHandle(state);
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    if (!state->Running || !state->Handle) return;
    state->Wait = RoutineWait::None;
    state->Executing = true;
    state->Handle.resume();
    state->Executing = false;
    // A stop that arrived during resume() only cleared Running; the frame is destroyed here, after
    // control has left it.
    if (state->Handle.done() || !state->Running) Finish(state);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state) {
    state->Running = false;
    if (state->Executing) return; // Resume finishes it once the routine is back on hold
    if (state->Handle) {
        std::coroutine_handle<> handle = state->Handle;
        state->Handle = {};
        handle.destroy();
    }
    // Running is already false for this routine, so the child's own Finish passes over it instead
    // of resuming it.
    if (std::shared_ptr<RoutineState> child = std::move(state->Child)) Stop(child);
    std::vector<std::shared_ptr<RoutineState>> waiters = std::move(state->Waiters);
    for (const auto& waiter : waiters) {
        // Stopping a routine wakes its waiters just as a normal end does; waiters stopped in the
        // meantime are passed over.
        if (waiter->Running && waiter->Wait == RoutineWait::Routine) {
            waiter->Child.reset();
            Resume(waiter);
        }
    }
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
    if (!state || !state->Running) return;
    Finish(state);
}

void RoutineScheduler::ResumeList(std::vector<std::shared_ptr<RoutineState>>& list) {
    // Routines that wait again during the pass land in the emptied list and stay there until the
    // next pass.
    _Scratch.swap(list);
    for (const auto& state : _Scratch) Resume(state);
    _Scratch.clear();
}

void RoutineScheduler::ResumeFixedStep() { ResumeList(_Fixed); }

void RoutineScheduler::ResumeFrame() {
    // A wait begun in this frame (by a start or update hook) is for a later frame.
    const std::int64_t frame = Time::FrameCount();
    _Scratch.swap(_Frame);
    for (const auto& state : _Scratch) {
        if (!state->Running) continue;
        if (state->ParkedFrame < frame) {
            Resume(state);
        } else {
            _Frame.push_back(state);
        }
    }
    _Scratch.clear();
    if (_Seconds.empty()) return;
    const double now = Time::GameTime();
    _Scratch.swap(_Seconds);
    for (const auto& state : _Scratch) {
        if (!state->Running) continue;
        // Example: WaitSeconds{0.5f} begun at game time 2.0 sets ResumeAt to 2.5, so a frame at
        // 2.25 keeps it and one at 2.5 resumes it. A wait of zero seconds still lasts until a
        // later frame.
        if (state->ParkedFrame < frame && state->ResumeAt <= now + Time::DueTolerance) {
            Resume(state);
        } else {
            _Seconds.push_back(state);
        }
    }
    _Scratch.clear();
}

void RoutineScheduler::ResumeEndOfFrame() { ResumeList(_EndOfFrame); }

void RoutineScheduler::StopAll() {
    std::vector<std::shared_ptr<RoutineState>> all;
    for (auto* list : {&_Frame, &_Fixed, &_Seconds, &_EndOfFrame}) {
        all.insert(all.end(), list->begin(), list->end());
        list->clear();
    }
    // Routines waiting on others sit in no list: reach them through their targets.
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The vector grows while it is walked, so waiters of waiters are reached too; an index
        // survives the reallocation.
        for (const auto& waiter : all[i]->Waiters) all.push_back(waiter);
    }
    StopMany(all);
}

void RoutineScheduler::StopMany(const std::vector<std::shared_ptr<RoutineState>>& states) {
    // Mark first, so no waiter among them resumes while its siblings are torn down.
    std::vector<std::shared_ptr<RoutineState>> running;
    for (const auto& state : states) {
        if (state->Running) running.push_back(state);
    }
    for (const auto& state : running) state->Running = false;
    // Calls Finish directly, since Stop would ignore states that are already marked.
    for (const auto& state : running) Finish(state);
}

std::size_t RoutineScheduler::WaitingCount() const {
    std::size_t count = 0;
    for (const auto* list : {&_Frame, &_Fixed, &_Seconds, &_EndOfFrame}) {
        // Stopped routines can linger in a list until its next pass, so they are not counted.
        // Routines awaiting another routine sit in no list and are left out too.
        count += static_cast<std::size_t>(
            std::count_if(list->begin(), list->end(), [](const auto& state) { return state->Running; }));
    }
    return count;
}

} // namespace engine
