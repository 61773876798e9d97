#pragma once
// A named node of a scene: tag, layer, active flag, a Transform and an ordered list of
// components. Look-ups walk depth first in sibling order and, on each object, components
// in the order they were added; destroyed objects and components are never returned.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class Scene;

class SceneObject : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    Scene& GetScene() const { return *_Scene; }
    Transform& GetTransform() { return _Transform; }
    const Transform& GetTransform() const { return _Transform; }

    std::string Tag = "Untagged";
    bool CompareTag(std::string_view tag) const { return Tag == tag; }
    int Layer() const { return _Layer; }
    // Layers run 0..31; other values are clamped with an error line.
    void SetLayer(int layer);

    bool ActiveSelf() const { return _ActiveSelf; }
    bool ActiveInHierarchy() const { return _ActiveInHierarchy; }
    // Activating runs create and enable hooks of the subtree at once; deactivating runs
    // disable hooks and stops the subtree's routines.
    void SetActive(bool active);

    // Keeps this object's root (and so this object) alive across scene loads.
    void MarkSurvivesLoad();
    bool SurvivesLoad() const;

    // Adds a component; on an active object its OnCreate and OnEnable run before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        AttachComponent(std::move(component), Component::HookMaskOf<T>());
        return ref;
    }
    Component& AttachComponent(std::unique_ptr<Component> component, std::uint32_t hookMask);

    const std::vector<std::unique_ptr<Component>>& Components() const { return _Components; }

    template <class T> T* GetComponent() const {
        for (const auto& component : _Components) {
            if (!component->IsAlive()) continue;
            if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
        }
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& component : _Components) {
            if (!component->IsAlive()) continue;
            if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
        }
    }
    // This object, then its descendants (pre-order); inactive objects only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_ActiveInHierarchy) return nullptr;
        if (T* found = GetComponent<T>()) return found;
        for (const Transform* child : _Transform.Children()) {
            if (T* found = child->GetObject().GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!IsAlive() || (!includeInactive && !_ActiveInHierarchy)) return;
        GetComponents<T>(out);
        for (const Transform* child : _Transform.Children()) {
            child->GetObject().GetComponentsInChildren<T>(out, includeInactive);
        }
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    // This object, then its ancestors nearest first.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = &_Transform; t != nullptr; t = t->Parent()) {
            const SceneObject& object = t->GetObject();
            if (!includeInactive && !object._ActiveInHierarchy) continue;
            if (T* found = object.GetComponent<T>()) return found;
        }
        return nullptr;
    }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    void HierarchyChanged(bool wasActiveInHierarchy);
    void MarkDestroyed();

    Scene* _Scene;
    Transform _Transform;
    std::vector<std::unique_ptr<Component>> _Components;
    int _Layer = 0;
    bool _ActiveSelf = true;
    bool _ActiveInHierarchy = true;
    bool _SurvivesLoad = false;
    bool _Pending = false; // built by a loader, hooks not yet run
};

template <class T> T* Component::GetComponent() const { return _Owner->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return _Owner->GetComponentInParent<T>(includeInactive);
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return _Owner->GetComponentInChildren<T>(includeInactive);
}

} // namespace engine
