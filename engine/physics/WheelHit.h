#pragma once
// Where a wheel touches the ground, as of its last fixed step.
#include "engine/core/Math.h"

namespace engine {

class Collider;

struct WheelHit {
    Vector3 Point{0.f};       // world contact point (m)
    Vector3 Normal{0.f};      // world ground normal at Point, unit length
    Vector3 ForwardDir{0.f};  // unit, in the ground plane: the direction the steered wheel rolls
    Vector3 SidewaysDir{0.f}; // unit, in the ground plane, to the wheel's right (Normal x ForwardDir)
    float Force = 0;          // N, suspension force pushing the body up, >= 0
    // Slip ratio: (rim speed - ground speed along ForwardDir) / max(|that ground speed|, floor);
    // positive when the wheel spins faster than it rolls (driving), -1 for a locked wheel.
    float ForwardSlip = 0;
    // Slip angle (rad): atan(ground speed along SidewaysDir / the same denominator); positive
    // when the contact slides to the right.
    float SidewaysSlip = 0;
    engine::Collider* Collider = nullptr; // the ground; null when not grounded
};

} // namespace engine
