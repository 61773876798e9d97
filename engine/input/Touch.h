#pragma once
// One finger on the screen, as the game reads it in a frame.
#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase {
    Began,      // touched down this frame
    Moved,      // moved since the previous frame
    Stationary, // down, not moved since the previous frame
    Ended,      // lifted this frame; gone in the next
    Canceled,   // taken away by the system (focus lost); gone in the next frame
};

// What a device reports about a finger, for the entry points that feed touches.
enum class TouchAction { Down, Move, Up, Cancel };

struct Touch {
    // Small slot number: 0, 1, 2 ... in order of touch-down; a slot is free again the frame
    // after its touch ended, and the lowest free slot is taken first. Touches are listed in
    // slot order, so while no earlier finger has lifted, FingerId equals the list position.
    int FingerId = -1;
    Vector2 Position{0, 0};      // pixels, origin bottom-left, y up
    Vector2 DeltaPosition{0, 0}; // pixels moved since the previous frame; 0 when it began
    TouchPhase Phase = TouchPhase::Canceled;
};

} // namespace engine
