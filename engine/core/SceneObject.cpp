/*
 * Keeps a scene object's flags and component list, and leaves the hooks to the Scene. Changes of
 * activity, whether from the object's own flag or from a new parent, meet in
 * Scene::RefreshActivation. An attached component gets its owner and hook mask before any hook can
 * run.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name) : _Scene(&scene), _Transform(*this) {
    Name = std::move(name);
}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("Layer " + std::to_string(layer) + " of '" + Name + "' is outside 0..31");
        layer = std::clamp(layer, 0, 31);
    }
    _Layer = layer;
}

void SceneObject::SetActive(bool active) {
    if (_ActiveSelf == active) return;
    _ActiveSelf = active;
    _Scene->RefreshActivation(*this);
}

void SceneObject::HierarchyChanged(bool wasActiveInHierarchy) {
    const Transform* parent = _Transform.Parent();
    // A root needs only its own flag; a child also needs a parent that is active in the hierarchy.
    const bool nowActive = _ActiveSelf && (parent == nullptr || parent->GetObject()._ActiveInHierarchy);
    if (nowActive != wasActiveInHierarchy) _Scene->RefreshActivation(*this);
}

// The flag sits on the root, and SurvivesLoad reads the current root, so reparenting can change
// the answer.
void SceneObject::MarkSurvivesLoad() { _Transform.Root().GetObject()._SurvivesLoad = true; }

bool SceneObject::SurvivesLoad() const {
    return const_cast<Transform&>(_Transform).Root().GetObject()._SurvivesLoad;
}

Component& SceneObject::AttachComponent(std::unique_ptr<Component> component, std::uint32_t hookMask) {
    Component& ref = *component;
    ref._Owner = this;
    ref._Hooks = hookMask;
    _Components.push_back(std::move(component));
    // A dead object still takes ownership, which keeps the returned reference valid, but the
    // component is dead from the start and runs no creation hooks.
    if (!IsAlive()) {
        ref.MarkDead();
        return ref;
    }
    if (_Scene->IsLive() && !_Pending && _ActiveInHierarchy) {
        std::vector<Component*> created{&ref};
        _Scene->CreateAndEnable(created);
    }
    return ref;
}

void SceneObject::MarkDestroyed() {
    // Comes first so that AttachComponent marks anything added during the loops below as dead.
    MarkDead();
    // Index loops: stopping routines resumes whoever awaited them, and that code may add
    // components or children here.
    for (std::size_t i = 0; i < _Components.size(); ++i) _Scene->KillComponent(*_Components[i]);
    const auto& children = _Transform.Children();
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->GetObject().MarkDestroyed();
}

} // namespace engine
