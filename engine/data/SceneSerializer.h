#pragma once
// Scene and prefab files. An object node:
//   { "name": "Car", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Rigidbody", "enabled": true, "Mass": 1200 } ],
//     "children": [ ... ] }
// A scene file: { "type": "Scene", "objects": [ node, ... ] }.
// A prefab file: { "type": "Prefab", "root": node } or, for a variant,
//   { "type": "Prefab", "base": "prefabs/Car", "root": partial node } where the partial node
// overrides its base: keys replace, components match by type (the n-th of a type matches the
// n-th), children match by name (likewise), nested objects merge, lists replace,
// "remove": true deletes a matched component or child, and unmatched entries are added.
// A scene's top-level node may instead name a prefab, {"prefab": "prefabs/Car", "position":
// [...], ...}: an instance of it with the node's keys merged over it by the same rules.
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
    // Builds a pending tree from an object node under `parent`; hooks wait for Awaken.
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
    // A scene's object node {"prefab": "prefabs/Car", ...}: the prefab's tree with the node's
    // other keys merged over it by the variant rules (references inside the instance start
    // from its root), built pending; the scene wakes it with its other roots.
    static SceneObject* BuildPrefabInstance(Scene& scene, const Json& node, LoadContext& context);
    static Json SaveScene(const Scene& scene);
    // An asset file's document: {"type": ..., fields...}; references to other assets are
    // written as their content paths. Null (with an error line) for unregistered types.
    static Json SaveAsset(const Asset& asset);

    // The prefab document with its base chain merged in, or nullopt (error logged).
    static std::optional<Json> ResolvePrefabJson(const std::string& contentPath, const Json& document,
                                                 LoadContext& context);
};

} // namespace engine
