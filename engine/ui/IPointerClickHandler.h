#pragma once
// A pointer was pressed and released over the same press target (see UiSystem.h): the
// release's press target is the one that got the down.
#include "engine/ui/PointerEvent.h"

namespace engine {

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};

} // namespace engine
