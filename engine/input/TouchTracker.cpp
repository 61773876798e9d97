/*
 * Collects finger events between frames and turns them into the frame's touch list. Queue filters
 * events against _LatestDown, which runs ahead of the visible state, and stores them in _Pending;
 * Flip applies them to _Fingers, holds back what cannot show in this frame, and rebuilds _Touches.
 * A finger keeps its slot from its Down until the Flip after its end.
 */
#include "engine/input/TouchTracker.h"

#include <algorithm>

namespace engine {

bool TouchTracker::IsDown(std::int64_t finger) const {
    return std::find(_LatestDown.begin(), _LatestDown.end(), finger) != _LatestDown.end();
}

// Validity is judged by the state after all pending events, not by the visible one, so a Down and
// an Up queued within one frame are both accepted.
void TouchTracker::Queue(std::int64_t finger, TouchAction action, Vector2 position) {
    const bool down = IsDown(finger);
    if (action == TouchAction::Down && down) action = TouchAction::Move;
    if (action != TouchAction::Down && !down) return;
    if (action == TouchAction::Down) _LatestDown.push_back(finger);
    if (action == TouchAction::Up || action == TouchAction::Cancel) std::erase(_LatestDown, finger);
    _Pending.push_back({finger, action, position});
}

void TouchTracker::CancelAll() {
    // Iterates over a copy because Queue erases the finger from _LatestDown.
    for (const std::int64_t finger : std::vector<std::int64_t>(_LatestDown)) {
        // A cancel leaves the finger where it was last reported.
        Vector2 at{0, 0};
        if (const Finger* known = Find(finger)) at = known->Position;
        // Pending events are newer than the applied position, and the last one for this finger
        // wins.
        for (const Event& event : _Pending) {
            if (event.Finger == finger) at = event.Position;
        }
        Queue(finger, TouchAction::Cancel, at);
    }
}

void TouchTracker::Clear() {
    _Fingers.clear();
    _Pending.clear();
    _Waiting.clear();
    _LatestDown.clear();
    _Touches.clear();
}

TouchTracker::Finger* TouchTracker::Find(std::int64_t device) {
    for (Finger& finger : _Fingers) {
        if (finger.Device == device) return &finger;
    }
    return nullptr;
}

// Ends at the latest after one more slot than there are fingers. With slots 0 and 2 taken it
// returns 1.
int TouchTracker::FreeSlot() const {
    for (int slot = 0;; ++slot) {
        const bool taken = std::any_of(_Fingers.begin(), _Fingers.end(), [slot](const Finger& f) { return f.Slot == slot; });
        if (!taken) return slot;
    }
}

void TouchTracker::Flip() {
    std::erase_if(_Fingers, [](const Finger& f) { return f.Phase == TouchPhase::Ended || f.Phase == TouchPhase::Canceled; });
    for (Finger& finger : _Fingers) {
        finger.FramePosition = finger.Position;
        finger.Began = false;
        finger.Ends = false;
        finger.Canceled = false;
    }

    std::vector<std::int64_t> held; // fingers whose later events wait for the next frame
    _Waiting.clear();
    for (const Event& event : _Pending) {
        const bool waits = std::find(held.begin(), held.end(), event.Finger) != held.end();
        // Looked up again for each event because a push_back below can move the fingers in memory.
        Finger* finger = Find(event.Finger);
        // A second begin or end in one frame waits for the next frame, with everything
        // after it: a touch that ended this frame, or one that began this frame and ends.
        const bool ends = event.Action == TouchAction::Up || event.Action == TouchAction::Cancel;
        // Down, Up, Down queued between two frames shows Began in the first frame, Ended in the
        // second and a new Began in the third. Once one event of a finger waits, its later ones
        // wait too, which keeps their order.
        if (waits || (finger != nullptr && (finger->Ends || (finger->Began && ends)))) {
            if (!waits) held.push_back(event.Finger);
            _Waiting.push_back(event);
            continue;
        }
        switch (event.Action) {
        case TouchAction::Down:
            _Fingers.push_back({event.Finger, FreeSlot(), event.Position, event.Position, TouchPhase::Began, true, false, false});
            break;
        case TouchAction::Move:
            if (finger != nullptr) finger->Position = event.Position;
            break;
        case TouchAction::Up:
        case TouchAction::Cancel:
            if (finger == nullptr) break;
            finger->Position = event.Position;
            finger->Ends = true;
            finger->Canceled = event.Action == TouchAction::Cancel;
            break;
        }
    }
    // Held-back events become the start of the next frame's queue, ahead of anything queued later.
    _Pending.swap(_Waiting);

    _Touches.clear();
    for (Finger& finger : _Fingers) {
        // Began wins over movement: a finger that lands and moves in one frame reports its latest
        // position with a zero delta.
        if (finger.Began) finger.Phase = TouchPhase::Began;
        else if (finger.Ends) finger.Phase = finger.Canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        else finger.Phase = finger.Position != finger.FramePosition ? TouchPhase::Moved : TouchPhase::Stationary;
        const Vector2 delta = finger.Began ? Vector2{0, 0} : finger.Position - finger.FramePosition;
        _Touches.push_back({finger.Slot, finger.Position, delta, finger.Phase});
    }
    std::sort(_Touches.begin(), _Touches.end(), [](const Touch& a, const Touch& b) { return a.FingerId < b.FingerId; });
}

} // namespace engine
