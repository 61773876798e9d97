/*
 * Keeps a table of boolean values keyed by hashed parameter name and runs the matching reactions
 * when one of them flips. The table is built from Parameters on first use or in OnCreate, so reads
 * and writes work before creation too. SetBool and GetBool by name hash the name and use the id
 * path, and both setters end in Set, the one place where a value changes and reactions fire.
 */
#include "engine/render/Animator.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

namespace engine {

int Animator::StringToHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        // The cast keeps a char above 127 from being sign-extended, which would change the hash
        // where char is signed.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

void Animator::EnsureStates() {
    if (_StatesBuilt) return;
    _StatesBuilt = true;
    _States.clear();
    for (const AnimatorParameter& parameter : Parameters) {
        const int id = StringToHash(parameter.Name);
        // Of two parameters with the same name, or names that hash alike, the first one's default
        // wins.
        if (Find(id) == nullptr) _States.push_back({id, parameter.Default});
    }
}

void Animator::OnCreate() {
    // Clearing the flag forces a rebuild, so values set earlier fall back to the defaults.
    _StatesBuilt = false;
    EnsureStates();
}

Animator::State* Animator::Find(int id) {
    for (State& state : _States) {
        if (state.Id == id) return &state;
    }
    return nullptr;
}

const Animator::State* Animator::Find(int id) const { return const_cast<Animator*>(this)->Find(id); }

bool Animator::HasParameter(int id) const {
    const_cast<Animator*>(this)->EnsureStates();
    return Find(id) != nullptr;
}

void Animator::SetBool(std::string_view name, bool value) { Set(StringToHash(name), value, name); }
void Animator::SetBool(int id, bool value) { Set(id, value, {}); }

bool Animator::GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }

bool Animator::GetBool(int id) const {
    const_cast<Animator*>(this)->EnsureStates();
    const State* state = Find(id);
    return state != nullptr && state->Value;
}

void Animator::Set(int id, bool value, std::string_view nameForLog) {
    EnsureStates();
    State* state = Find(id);
    if (state == nullptr) {
        const std::string name = nameForLog.empty() ? std::to_string(id) : std::string(nameForLog);
        Log::Warning("Animator on '" + GetObject().Name + "': parameter '" + name + "' does not exist");
        return;
    }
    if (state->Value == value) return;
    // Stored before the reactions run, so code they trigger that reads this parameter gets the new
    // value.
    state->Value = value;
    for (const AnimatorReaction& reaction : Reactions) {
        if (reaction.Value != value || StringToHash(reaction.Parameter) != id) continue;
        switch (reaction.Action) {
        case AnimatorAction::Activate:
        case AnimatorAction::Deactivate:
            if (SceneObject* target = reaction.Target.Get())
                target->SetActive(reaction.Action == AnimatorAction::Activate);
            break;
        case AnimatorAction::SetMaterial:
            if (engine::Renderer* renderer = reaction.Renderer.Get()) {
                if (reaction.Slot < 0) break;
                const auto slot = static_cast<std::size_t>(reaction.Slot);
                if (renderer->SharedMaterials.size() <= slot) renderer->SharedMaterials.resize(slot + 1);
                renderer->SharedMaterials[slot] = reaction.Material;
            }
            break;
        }
    }
}

} // namespace engine
