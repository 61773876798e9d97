#pragma once
// A pointer was pressed over the element. Press target: the nearest object, from the
// element under the pointer upwards, with a down, up or click handler (see UiSystem.h).
#include "engine/ui/PointerEvent.h"

namespace engine {

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};

} // namespace engine
