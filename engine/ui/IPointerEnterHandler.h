#pragma once
// A pointer (pressed or not) moved onto the element. Hover target: the nearest object, from
// the element under the pointer upwards, with an enter or exit handler (see UiSystem.h).
#include "engine/ui/PointerEvent.h"

namespace engine {

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEvent& event) = 0;
};

} // namespace engine
