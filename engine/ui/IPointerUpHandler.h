#pragma once
// The pointer pressed over this press target was released, wherever it is now. Not sent
// when the target was deactivated or disabled in between (see UiSystem.h).
#include "engine/ui/PointerEvent.h"

namespace engine {

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

} // namespace engine
