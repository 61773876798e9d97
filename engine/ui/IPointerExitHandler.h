#pragma once
// A pointer left the hover target that got its enter, or a touch lifted. Deactivating or
// disabling the target does not send it (see UiSystem.h).
#include "engine/ui/PointerEvent.h"

namespace engine {

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEvent& event) = 0;
};

} // namespace engine
