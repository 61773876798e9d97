#pragma once
// Paths that name an object or a component inside a tree, as written in scene and prefab
// files: steps of object names separated by '/', "Name[k]" for the k-th sibling of that
// name (from 0), and an optional ":Type" or ":Type[k]" for a component.
//   ""                     the root itself (prefabs and clones)
//   "Body/Wheel[1]"        the second child named "Wheel" of "Body"
//   "Body:WheelCollider"   the first WheelCollider on "Body"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;
class SceneObject;

struct ObjectPath {
    // The path of `target` (a scene object or a component) if it lies inside the trees of
    // `roots`. With fromRoot there must be one root and paths start below it; otherwise the
    // first step names a root.
    static std::optional<std::string> Of(const Object& target, const std::vector<const SceneObject*>& roots,
                                         bool fromRoot);
    // The object or component a path names, or null.
    static Object* Resolve(std::string_view path, const std::vector<SceneObject*>& roots, bool fromRoot);
};

} // namespace engine
