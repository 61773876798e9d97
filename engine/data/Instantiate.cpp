/*
 * Clones a scene object by turning it into a JSON tree and building a new object from that tree.
 * The prefab and placement overloads both lead to the first overload, which picks the tree, builds
 * the object, resolves its queued references and then awakens it if the scene is live. References
 * that leave the tree travel beside it in a list of externals, which has to stay alive until they
 * are resolved.
 */
#include "engine/data/Instantiate.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/ObjectPath.h"
#include "engine/data/SceneSerializer.h"

namespace engine {

SceneObject* Instantiate(const SceneObject* original, Transform* parent) {
    if (original == nullptr || !original->IsAlive()) {
        Log::Error("Instantiate: the original is missing or destroyed");
        return nullptr;
    }
    Scene& scene = parent ? parent->GetObject().GetScene() : Runtime::Get().ActiveScene();
    // A prefab's root clones from the tree its prefab keeps saved; anything else is saved now.
    const Prefab* prefab = Prefab::Owning(*original);
    // Stays null when a prefab's root is cloned, and that null later selects the prefab's own
    // tree. A child inside a prefab is saved here like a live object.
    Json saved;
    std::vector<Object*> externals;
    if (prefab == nullptr || prefab->Root() != original) {
        SaveContext save;
        save.Roots = {original};
        save.PathsFromRoot = true;
        save.AllowExternals = true;
        saved = SceneSerializer::SaveObject(*original, save);
        externals = std::move(save.Externals);
    } else {
        prefab->InstanceExternals(externals);
    }
    const Json& node = saved.is_null() ? prefab->InstanceTree() : saved;

    LoadContext load("clone of '" + original->Name + "'");
    load.Externals = &externals;
    load.TargetScene = &scene;
    SceneObject* clone = SceneSerializer::BuildObject(scene, node, parent, load);
    if (clone == nullptr) return nullptr;
    // In-file paths start at the clone, which exists only once BuildObject returns, so the roots
    // are set between building and resolving.
    load.Roots = {clone};
    load.PathsFromRoot = true;
    SceneSerializer::ResolveReferences(load);
    // Comes after resolving, so hooks run with the references already assigned.
    if (scene.IsLive()) scene.Awaken({clone});
    return clone;
}

SceneObject* Instantiate(const Prefab* prefab, Transform* parent) {
    if (prefab == nullptr || !prefab->IsAlive() || prefab->Root() == nullptr) {
        Log::Error("Instantiate: the prefab is missing");
        return nullptr;
    }
    return Instantiate(prefab->Root(), parent);
}

SceneObject* Instantiate(const SceneObject* original, const glm::vec3& position, const glm::quat& rotation,
                         Transform* parent) {
    SceneObject* clone = Instantiate(original, parent);
    // In a live scene the clone is already awake here, so its hooks ran before this pose was set.
    if (clone != nullptr) clone->GetTransform().SetPositionAndRotation(position, rotation);
    return clone;
}

namespace detail {
Component* Counterpart(const SceneObject& originalRoot, const Component& part, SceneObject& cloneRoot) {
    // The path taken in the original is walked again in the clone, so the second component of a
    // type leads to the clone's second one.
    const std::optional<std::string> path = ObjectPath::Of(part, {&originalRoot}, true);
    if (!path) return nullptr;
    return dynamic_cast<Component*>(ObjectPath::Resolve(*path, {&cloneRoot}, true));
}
} // namespace detail

} // namespace engine
