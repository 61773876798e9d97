#pragma once
// What a pointer handler receives. Positions are screen pixels (origin bottom-left, y up);
// the delta is in the receiving object's canvas units (pixels divided by its canvas scale).
#include "engine/core/Math.h"

namespace engine {

struct PointerEvent {
    int PointerId = 0;          // touch slot 0, 1, 2 ... or UiSystem::MousePointerId
    Vector2 Position{0.f};      // pixels, where the pointer is now
    Vector2 Delta{0.f};         // canvas units: the movement since the previous frame; for begin-drag and
                                // the first drag, since the press; zero for end-drag and a lifted touch's exit
    Vector2 PressPosition{0.f}; // pixels, where the current press began (Position when not pressed)
    int Button = 0;             // mouse button as fed (0: left, or a touch)
};

} // namespace engine
