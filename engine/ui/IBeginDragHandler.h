#pragma once
// A pointer pressed over the element moved past the drag threshold. Drag target: the
// nearest object, from the pressed element upwards, with a drag handler (see UiSystem.h).
#include "engine/ui/PointerEvent.h"

namespace engine {

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& event) = 0;
};

} // namespace engine
