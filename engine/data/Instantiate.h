#pragma once
// Cloning: a prefab's template or a live object's subtree becomes a new tree in the live
// scene. Cloning goes through the same field serializer as loading, so every field that
// loads also clones; references inside the cloned tree point into the clone, references
// outside it are kept. Create and enable hooks of the clone run inside the call. A prefab's
// root is cloned from the tree the prefab keeps saved (Prefab::InstanceTree).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Scene.h"
#include "engine/data/Prefab.h"

namespace engine {

// Clones `original` (template or live) under `parent` (null: scene root), keeping its local
// pose. Null (with an error line) when the original is missing.
SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr);
SceneObject* Instantiate(const Prefab* prefab, Transform* parent = nullptr);
// Clones and places the root at a world pose.
SceneObject* Instantiate(const SceneObject* original, const glm::vec3& position, const glm::quat& rotation,
                         Transform* parent = nullptr);

// Clones the object that holds `original` (with its subtree) and returns the clone's
// counterpart of `original`; for a prefab's root component, the clone of the template.
template <class T>
T* InstantiateComponent(const T* original, Transform* parent = nullptr);

namespace detail {
// The counterpart in `cloneRoot` of `part` inside `originalRoot`, by path.
Component* Counterpart(const SceneObject& originalRoot, const Component& part, SceneObject& cloneRoot);
} // namespace detail

template <class T>
T* InstantiateComponent(const T* original, Transform* parent) {
    if (original == nullptr) {
        Instantiate(static_cast<const SceneObject*>(nullptr), parent);
        return nullptr;
    }
    const Component& component = *original;
    SceneObject& root = component.GetObject();
    SceneObject* clone = Instantiate(&root, parent);
    if (clone == nullptr) return nullptr;
    return dynamic_cast<T*>(detail::Counterpart(root, component, *clone));
}

} // namespace engine
