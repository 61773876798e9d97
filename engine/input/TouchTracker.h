#pragma once
// Turns device finger events into the frame's touch list: slot numbers for finger ids,
// phases and per-frame movement. Events arrive at any time and take effect at the next Flip.
// A finger that touches and lifts between two frames still shows Began for one frame and
// Ended in the next, so no tap is lost. Not for game code: Input is the query API.
#include <cstdint>
#include <vector>

#include "engine/input/Touch.h"

namespace engine {

class TouchTracker {
public:
    // `finger` is the device's id for the finger (any value, unique while it is down).
    // A Down for a finger that is already down counts as a Move; Move, Up and Cancel for a
    // finger that is not down are ignored.
    void Queue(std::int64_t finger, TouchAction action, Vector2 position);
    // Cancels every finger that is or will be down (focus loss).
    void CancelAll();
    // Frame start: drops the touches that ended in the previous frame, applies pending
    // events (one begin or end per finger per frame; later ones wait), updates the list.
    void Flip();
    void Clear();

    const std::vector<Touch>& Touches() const { return _Touches; }
    // Down once every pending event is applied.
    bool IsDown(std::int64_t finger) const;

private:
    struct Event {
        std::int64_t Finger;
        TouchAction Action;
        Vector2 Position;
    };
    struct Finger {
        std::int64_t Device;
        int Slot;
        Vector2 Position;      // latest applied
        Vector2 FramePosition; // at the previous frame
        TouchPhase Phase;
        bool Began;            // in this frame's Flip
        bool Ends;             // Up or Cancel applied in this frame's Flip
        bool Canceled;
    };
    Finger* Find(std::int64_t device);
    int FreeSlot() const;

    std::vector<Finger> _Fingers;
    std::vector<Event> _Pending, _Waiting;
    std::vector<std::int64_t> _LatestDown;
    std::vector<Touch> _Touches;
};

} // namespace engine
