#pragma once
// A dragging pointer was released (after the up and the click, if any).
// See UiSystem.h.
#include "engine/ui/PointerEvent.h"

namespace engine {

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEvent& event) = 0;
};

} // namespace engine
