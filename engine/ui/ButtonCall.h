#pragma once
// A designer-bound click call: the public method named Method, registered for Target's type
// (TypeBuilder::Method, see MethodTable.h), called with Argument when HasArgument is set.
//   { "Target": "#Menu:MainMenu", "Method": "SceneChangerWithValue", "Argument": 2, "HasArgument": true }
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

struct ButtonCall {
    Ref<Component> Target;
    std::string Method;
    int Argument = 0;
    bool HasArgument = false; // the method takes an int

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Target", &ButtonCall::Target);
        type.Field("Method", &ButtonCall::Method);
        type.Field("Argument", &ButtonCall::Argument);
        type.Field("HasArgument", &ButtonCall::HasArgument);
    }
};

} // namespace engine
