#pragma once
// A half-line from Origin along Direction (unit length when made by the engine).
#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vector3 Origin{0.f};
    Vector3 Direction{0, 0, 1};

    Vector3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

} // namespace engine
