#pragma once
// A clickable Selectable. A click (down and up over it, see UiSystem.h) while it is
// interactable, active and enabled runs its designer-bound Calls in order, then OnClick's
// listeners.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/ButtonCall.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    // Code-bound listeners.
    Event<> OnClick;
    // Designer-bound calls. A call whose target is missing or destroyed is skipped; one
    // naming a method that is not registered for the target's type, or whose int parameter
    // disagrees with HasArgument, logs one error line and calls nothing.
    std::vector<ButtonCall> Calls;

    // What a click does; nothing unless interactable, active and enabled.
    void Click();

    void OnPointerClick(const PointerEvent& event) override;

    template <class Builder>
    static void Reflect(Builder& type) {
        Selectable::Reflect(type);
        type.Field("Calls", &Button::Calls);
    }

private:
    void Run(const ButtonCall& call);
};

} // namespace engine
