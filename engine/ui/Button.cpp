#include "engine/ui/Button.h"

#include "engine/core/Log.h"
#include "engine/core/MethodTable.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

void Button::OnPointerClick(const PointerEvent&) { Click(); }

void Button::Click() {
    if (!Interactable() || !IsActiveAndEnabled()) return;
    // Index loop: a call may edit the list (or destroy this button; its memory stays valid
    // until the end of the frame).
    for (std::size_t i = 0; i < Calls.size(); ++i) {
        const ButtonCall call = Calls[i];
        Run(call);
    }
    if (IsAlive()) SafeInvoke(OnClick);
}

void Button::Run(const ButtonCall& call) {
    Component* target = call.Target.Get();
    if (target == nullptr) return;
    const MethodEntry* method = MethodTable::Find(*target, call.Method);
    const std::string where = "Button '" + GetObject().Name + "'";
    if (method == nullptr) {
        Log::Error(where + ": no method '" + call.Method + "' on " + TypeRegistry::NameOf(*target));
        return;
    }
    if (method->TakesInt != call.HasArgument) {
        Log::Error(where + ": '" + call.Method + "' on " + TypeRegistry::NameOf(*target) +
                   (method->TakesInt ? " takes an int argument" : " takes no argument"));
        return;
    }
    method->Call(*target, call.Argument);
}

} // namespace engine
