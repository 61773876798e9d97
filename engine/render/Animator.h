#pragma once
// Boolean parameters that drive designer-listed reactions, for props whose look follows a
// state ("LightIsOn", "IsBroken"): when a parameter changes to a reaction's Value, that
// reaction runs (activate or deactivate an object, or put a material into a renderer's
// slot). Setting a parameter to the value it has does nothing. Parameters are found by name
// or by id (StringToHash); setting an unknown one logs a warning and changes nothing.
// There is no skeletal or clip animation.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldCodec.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer;
class SceneObject;

enum class AnimatorAction {
    Activate,    // Target.SetActive(true)
    Deactivate,  // Target.SetActive(false)
    SetMaterial, // Renderer's slot Slot shows Material
};

template <>
inline const EnumTable<AnimatorAction> EnumNames<AnimatorAction>{{AnimatorAction::Activate, "Activate"},
                                                                 {AnimatorAction::Deactivate, "Deactivate"},
                                                                 {AnimatorAction::SetMaterial, "SetMaterial"}};

struct AnimatorParameter {
    std::string Name;
    bool Default = false;
    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Name", &AnimatorParameter::Name);
        type.Field("Default", &AnimatorParameter::Default);
    }
};

struct AnimatorReaction {
    std::string Parameter; // the parameter's name
    bool Value = true;     // runs when the parameter changes to this
    AnimatorAction Action = AnimatorAction::Activate;
    Ref<SceneObject> Target;        // Activate, Deactivate
    Ref<engine::Renderer> Renderer; // SetMaterial
    int Slot = 0;                   // SetMaterial: material slot index
    Ref<engine::Material> Material; // SetMaterial
    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Parameter", &AnimatorReaction::Parameter);
        type.Field("Value", &AnimatorReaction::Value);
        type.Field("Action", &AnimatorReaction::Action);
        type.Field("Target", &AnimatorReaction::Target);
        type.Field("Renderer", &AnimatorReaction::Renderer);
        type.Field("Slot", &AnimatorReaction::Slot);
        type.Field("Material", &AnimatorReaction::Material);
    }
};

class Animator : public Component {
public:
    std::vector<AnimatorParameter> Parameters;
    std::vector<AnimatorReaction> Reactions;

    // The id of a parameter name (a 32-bit FNV-1a hash), the same on every run.
    static int StringToHash(std::string_view name);

    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    // The parameter's value; false for an unknown one.
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    bool HasParameter(int id) const;

    // Takes the parameters' defaults (without running reactions).
    void OnCreate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Parameters", &Animator::Parameters);
        type.Field("Reactions", &Animator::Reactions);
    }

private:
    struct State {
        int Id;
        bool Value;
    };
    State* Find(int id);
    const State* Find(int id) const;
    void EnsureStates();
    void Set(int id, bool value, std::string_view nameForLog);

    std::vector<State> _States;
    bool _StatesBuilt = false;
};

} // namespace engine
