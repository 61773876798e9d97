#pragma once
// Scene and prefab files. An object node:
//   { "name": "Car", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Rigidbody", "enabled": true, "Mass": 1200 } ],
//     "children": [ ... ] }
// A scene file: { "type": "Scene", "objects": [ node, ... ] }.
// A prefab file: { "type": "Prefab", "root": node } or, for a variant,
//   { "type": "Prefab", "base": "prefabs/Car", "root": partial node } where the partial node
// overrides its base by the rules of PrefabMerge.h: keys replace, components match by type
// (the n-th of a type matches the n-th), children match by name (likewise), nested objects
// merge, lists replace, "remove": true deletes a matched component or child, and unmatched
// entries are added.
//
// Any node of a scene or prefab tree may instead name a prefab, {"prefab": "prefabs/Wheel",
// "name": "Wheel FL", "position": [...], ...}: an instance of it, with the node's other keys
// laid over it by the same rules. References the prefab itself holds start from the
// instance's root ("#View/Tyre" inside prefabs/Wheel); references written in the node, and
// everywhere else in the outer file, start where that file's references start, and may
// point into the instance ("#Wheel FL/View/Tyre"); a part the node removes leaves the
// prefab's references to it empty. Instances may hold instances; a prefab that would
// contain itself through any chain is refused with one line naming the chain.
// The built tree holds plain objects, so saving or cloning it gives the same tree again.
//
// Every problem gives one error line "<file>: <json path>: <what>" and loading goes on with
// what is sound.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/data/Asset.h"
#include "engine/data/LoadContext.h"

namespace engine {

class SceneSerializer {
public:
    // Builds a pending tree from an object node (or an instance node) under `parent`; hooks
    // wait for Awaken. References in the node are queued in `context`.
    static SceneObject* BuildObject(Scene& scene, const Json& node, Transform* parent, LoadContext& context);
    // Resolves the queued in-file references against context.Roots.
    static void ResolveReferences(LoadContext& context);
    static Json SaveObject(const SceneObject& object, SaveContext& context);

    // Loads a scene file into `scene` (which keeps its surviving objects); false when the
    // file cannot be read at all.
    static bool LoadScene(Scene& scene, const std::string& contentPath);
    // Loads a scene file given by its file-system path (a designer's file outside the
    // content folders); errors name that path.
    static bool LoadSceneFile(Scene& scene, const std::filesystem::path& file);
    // Loads a scene document (already parsed) into `scene`.
    static bool LoadSceneJson(Scene& scene, const Json& document, LoadContext& context);
    // An instance node {"prefab": "prefabs/Car", ...}: the prefab's tree built pending under
    // `parent`, the prefab's own references resolved inside it, then the node's other keys
    // laid over it (their references queued in `context`). Null, with one error line, when
    // the prefab cannot be loaded or would contain itself.
    static SceneObject* BuildPrefabInstance(Scene& scene, const Json& node, Transform* parent, LoadContext& context);
    static Json SaveScene(const Scene& scene);
    // An asset file's document: {"type": ..., fields...}; references to other assets are
    // written as their content paths. Null (with an error line) for unregistered types.
    static Json SaveAsset(const Asset& asset);

    // The prefab document with its base chain merged in, or nullopt (error logged).
    static std::optional<Json> ResolvePrefabJson(const std::string& contentPath, const Json& document,
                                                 LoadContext& context);
};

} // namespace engine
