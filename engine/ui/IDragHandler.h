#pragma once
// A dragging pointer moved. The deltas of a drag add up to the pointer's movement since
// its press, in canvas units (see UiSystem.h).
#include "engine/ui/PointerEvent.h"

namespace engine {

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEvent& event) = 0;
};

} // namespace engine
