/*
 * Turns JSON into scene objects and back. Loading runs in two stages: object trees are built with
 * their in-file references only noted in the `LoadContext`, and once all objects exist the
 * references are resolved and the scene is awakened. A prefab instance is built from the prefab's
 * saved tree in a context of its own, and then the node's overrides are laid over the live
 * objects. Variants are settled earlier, as plain JSON, by merging each prefab over its base. Most
 * errors are logged with their place in the file and cost only the part they concern.
 */
#include "engine/data/SceneSerializer.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/data/ContentFile.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/NestingLimits.h"
#include "engine/data/ObjectPath.h"
#include "engine/data/Prefab.h"
#include "engine/data/PrefabMerge.h"
#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
namespace {

const Json* Member(const Json& node, const char* key) {
    const auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// Calls `each(list)` for the list under `key` of an object node, if it has one; anything but
// a list there is an error line.
template <class Each>
void WithList(const Json& node, const char* key, const char* expected, LoadContext& context, Each each) {
    // A missing key is fine and does nothing. The step is opened before the type check, so that an
    // error and whatever `each` reports both carry the key in their path.
    const Json* list = Member(node, key);
    if (list == nullptr) return;
    JsonStep step(context, key);
    if (!list->is_array()) context.Error(std::string("expected a list of ") + expected);
    else each(*list);
}

// The keys of an object node other than its lists (and its name, when `withName` is false).
void LoadObjectKeys(SceneObject& object, const Json& node, bool withName, LoadContext& context);

// The "enabled" flag and the fields of a component node, read into `component`.
void LoadComponentFields(Component& component, const TypeInfo& info, const Json& node, LoadContext& context) {
    // Serves new components and overrides alike. The flag is touched only when the node has the
    // key, so an override that leaves it out keeps the state the prefab gave the component. "type"
    // and "enabled" are passed to `LoadFields` as keys that are not fields.
    if (const Json* enabled = Member(node, "enabled")) {
        JsonStep step(context, "enabled");
        bool value = component.Enabled();
        FieldCodec<bool>::Load(*enabled, value, context);
        component.SetEnabled(value);
    }
    info.LoadFields(&component, node, context, {"type", "enabled"});
}

// Each failure logs one error and skips this component only; the object and its other components
// are still built.
void BuildComponent(SceneObject& object, const Json& node, LoadContext& context) {
    if (!node.is_object()) {
        context.Error("expected a component object, got " + detail::KindOf(node));
        return;
    }
    if (!node.contains("type") || !node["type"].is_string()) {
        context.Error("a component needs a \"type\"");
        return;
    }
    const std::string type = node["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(type);
    if (info == nullptr || !info->CreateComponent) {
        JsonStep step(context, "type");
        context.Error("unknown component type '" + type + "'");
        return;
    }
    // The component is attached before its fields are read, so a bad field value costs that field
    // and not the component.
    Component& component = object.AttachComponent(info->CreateComponent(), info->ComponentHooks());
    LoadComponentFields(component, *info, node, context);
}

// One key of an object node other than its lists: name, tag, layer, active and the pose.
void LoadObjectKey(SceneObject& object, const std::string& key, const Json& value, LoadContext& context) {
    // The pose and layer are read into a copy of the current value and then set through the
    // object, so that its setters see the change.
    Transform& transform = object.GetTransform();
    if (key == "name") {
        FieldCodec<std::string>::Load(value, object.Name, context);
    } else if (key == "tag") {
        FieldCodec<std::string>::Load(value, object.Tag, context);
    } else if (key == "layer") {
        int layer = object.Layer();
        FieldCodec<int>::Load(value, layer, context);
        // An out-of-range layer is reported and the object keeps the one it had.
        if (layer < 0 || layer > 31) context.Error("a layer must be within 0..31");
        else object.SetLayer(layer);
    } else if (key == "active") {
        bool active = true;
        FieldCodec<bool>::Load(value, active, context);
        object.SetActive(active);
    } else if (key == "position") {
        glm::vec3 position = transform.LocalPosition();
        FieldCodec<glm::vec3>::Load(value, position, context);
        transform.SetLocalPosition(position);
    } else if (key == "rotation") {
        glm::quat rotation = transform.LocalRotation();
        FieldCodec<glm::quat>::Load(value, rotation, context);
        transform.SetLocalRotation(rotation);
    } else if (key == "scale") {
        glm::vec3 scale = transform.LocalScale();
        FieldCodec<glm::vec3>::Load(value, scale, context);
        transform.SetLocalScale(scale);
    } else {
        context.Error("unknown key '" + key + "' of an object");
    }
}

void ApplyOverrides(Scene& scene, SceneObject& object, const Json& base, const Json& over, LoadContext& context);

// The components of an instance node laid over the components built from `base`.
void ApplyComponents(SceneObject& object, const Json& base, const Json& over, LoadContext& context) {
    // Pairing is done against the full `base`, but the objects were built from a pruned copy, so
    // the indexes must be shifted. With base [A, B, C], B removed and C overridden, C pairs with 2
    // and moves to 1, its place in `built`.
    std::vector<PrefabMerge::Match> matches = PrefabMerge::MatchComponents(Member(base, "components"), over);
    PrefabMerge::SkipRemoved(matches);
    // Taken before the loop, since `BuildComponent` appends to the object's own list while the
    // match indexes count only what came from the prefab.
    std::vector<Component*> built;
    for (const auto& component : object.Components()) built.push_back(component.get());
    Json scratch;
    for (std::size_t i = 0; i < over.size(); ++i) {
        JsonStep item(context, i);
        const PrefabMerge::Match& match = matches[i];
        if (match.Remove) continue; // already left out of the build
        const Json& entry = PrefabMerge::Unmarked(over[i], scratch);
        // An index past the components that were built has nothing to override, so its entry is
        // built as a new component.
        if (match.Base == PrefabMerge::Added || match.Base >= built.size()) {
            BuildComponent(object, entry, context);
            continue;
        }
        Component& component = *built[match.Base];
        if (const TypeInfo* info = TypeRegistry::FindFor(component)) LoadComponentFields(component, *info, entry, context);
    }
}

// The children of an instance node laid over the children built from `base`.
void ApplyChildren(Scene& scene, SceneObject& object, const Json& base, const Json& over, LoadContext& context) {
    const Json* baseChildren = Member(base, "children");
    std::vector<PrefabMerge::Match> matches = PrefabMerge::MatchChildren(baseChildren, over);
    // Two sets of indexes are needed: `matches` counts in the unpruned JSON of `base`, `built` in
    // the live children. With base children [A, B, C] and A removed, an entry for C uses 2 to find
    // its JSON and 1 to find its object.
    std::vector<PrefabMerge::Match> built = matches;
    PrefabMerge::SkipRemoved(built);
    // A copy, because `BuildObject` below adds children to this same transform.
    const std::vector<Transform*> children = object.GetTransform().Children();
    Json scratch;
    for (std::size_t i = 0; i < over.size(); ++i) {
        JsonStep item(context, i);
        if (matches[i].Remove) continue;
        const Json& entry = PrefabMerge::Unmarked(over[i], scratch);
        if (matches[i].Base == PrefabMerge::Added || built[i].Base >= children.size()) {
            SceneSerializer::BuildObject(scene, entry, &object.GetTransform(), context);
            continue;
        }
        SceneObject& child = children[built[i].Base]->GetObject();
        // An entry that is not an object can still get here: it counts as named "Object" and may
        // pair with a child of that name.
        if (!entry.is_object()) {
            context.Error("expected an object node, got " + detail::KindOf(entry));
        } else if (entry.contains("prefab")) {
            JsonStep step(context, "prefab");
            context.Error("'" + child.Name + "' is already part of the instance; remove it to put an instance in its place");
        } else {
            ApplyOverrides(scene, child, (*baseChildren)[matches[i].Base], entry, context);
        }
    }
}

// Lays an instance node's keys over the objects built from the prefab's tree `base`, as a
// variant would merge them, reading every value in the context of the file that wrote it.
void ApplyOverrides(Scene& scene, SceneObject& object, const Json& base, const Json& over, LoadContext& context) {
    // The name is loaded here, unlike in `BuildObject`, since the object already exists under the
    // prefab's name and the node may rename it. Pairing of its children went by the names in
    // `base`, so renaming does not disturb it.
    LoadObjectKeys(object, over, true, context);
    WithList(over, "components", "components", context,
             [&](const Json& list) { ApplyComponents(object, base, list, context); });
    WithList(over, "children", "child objects", context,
             [&](const Json& list) { ApplyChildren(scene, object, base, list, context); });
}

void LoadObjectKeys(SceneObject& object, const Json& node, bool withName, LoadContext& context) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        // These keys are dealt with by the callers; without the skip they would be reported as
        // unknown.
        if (key == "prefab" || key == "components" || key == "children" || (key == "name" && !withName)) continue;
        JsonStep step(context, key);
        LoadObjectKey(object, key, it.value(), context);
    }
}

} // namespace

// Builds the node and then, depth first, what it holds. Null means the node itself was refused; a
// component or child that fails is logged and left out while its siblings go on. The objects stay
// pending, so the caller has to resolve references and awaken them.
SceneObject* SceneSerializer::BuildObject(Scene& scene, const Json& node, Transform* parent, LoadContext& context) {
    if (!node.is_object()) {
        context.Error("expected an object node, got " + detail::KindOf(node));
        return nullptr;
    }
    // Depth is counted on the live parents, not in the JSON, so a prefab instance placed deep in a
    // scene uses up the same limit. A root has depth 1, and a node whose parent is a root has
    // depth 2.
    int depth = 1;
    for (const Transform* above = parent; above != nullptr; above = above->Parent()) ++depth;
    if (depth > NestingLimits::MaxObjectDepth) {
        context.Error("objects nested more than " + std::to_string(NestingLimits::MaxObjectDepth) +
                      " levels deep; this one and what it holds are left out");
        return nullptr;
    }
    if (node.contains("prefab")) return BuildPrefabInstance(scene, node, parent, context);
    std::string name = "Object";
    // The name is read ahead of the other keys because creating the object needs it;
    // `LoadObjectKeys` is then told to pass over it.
    if (const Json* value = Member(node, "name")) {
        JsonStep step(context, "name");
        FieldCodec<std::string>::Load(*value, name, context);
    }
    SceneObject& object = scene.CreatePendingObject(std::move(name), parent);
    // Recorded before the children are built, so a parent comes ahead of what it holds. The pairs
    // point into `node`, so they are good only while that JSON is kept unchanged.
    if (context.BuiltNodes != nullptr) context.BuiltNodes->emplace_back(&node, &object);
    LoadObjectKeys(object, node, false, context);
    WithList(node, "components", "components", context, [&](const Json& list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            JsonStep item(context, i);
            BuildComponent(object, list[i], context);
        }
    });
    WithList(node, "children", "child objects", context, [&](const Json& list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            JsonStep item(context, i);
            BuildObject(scene, list[i], &object.GetTransform(), context);
        }
    });
    return &object;
}

// Loads the prefab, builds a copy of its tree under `parent`, links the copy's inner references
// and lays the node's own keys on top. That order matters: the inner paths were saved from the
// tree as the prefab has it, so they must be resolved before overrides rename or add parts.
SceneObject* SceneSerializer::BuildPrefabInstance(Scene& scene, const Json& node, Transform* parent,
                                                  LoadContext& context) {
    const Prefab* prefab = nullptr;
    std::string path;
    {
        // The braces end this step before the overrides are applied, so their errors are not
        // placed under "prefab".
        JsonStep step(context, "prefab");
        const Json& value = node["prefab"];
        if (!value.is_string()) {
            context.Error("expected the content path of a prefab");
            return nullptr;
        }
        path = Resources::Normalize(value.get<std::string>());
        // Must come before `LoadAsset`. A prefab being built is already in the cache but has no
        // root yet, so loading it would give that unfinished asset and an error without a reason.
        if (const std::optional<std::string> loop = Prefab::LoopBackTo(path)) {
            context.Error("'" + path + "' contains itself: " + *loop);
            return nullptr;
        }
        // Counts prefabs being built inside each other, so an instance placed directly in a scene
        // starts at 0. Checking before the load stops the recursion at the limit.
        if (Prefab::BuildingDepth() >= static_cast<std::size_t>(NestingLimits::MaxInstanceNesting)) {
            context.Error("prefab instances nested more than " + std::to_string(NestingLimits::MaxInstanceNesting) +
                          " deep; '" + path + "' is left out");
            return nullptr;
        }
        std::string failure;
        Asset* asset = Resources::LoadAsset(path, &failure);
        prefab = dynamic_cast<const Prefab*>(asset);
        // `LoadAsset` succeeded with some other asset type, so it wrote no reason of its own.
        if (asset != nullptr && prefab == nullptr) failure = "it is not a prefab";
        if (prefab == nullptr || prefab->Root() == nullptr) {
            context.Error("cannot load prefab '" + value.get<std::string>() + "': " + failure);
            return nullptr;
        }
    }
    // The prefab's tree as a clone would see it; its own references resolve from the
    // instance's root, in a load of their own.
    const Json& tree = prefab->InstanceTree();
    std::vector<Object*> externals;
    prefab->InstanceExternals(externals);
    Json pruned;
    // The tree is cached and shared by all instances of the prefab, so it is copied before
    // pruning, and only when the node removes something. Removed parts are then never built at
    // all.
    if (PrefabMerge::HasRemovals(node)) {
        pruned = tree;
        PrefabMerge::Prune(pruned, node);
    }
    // A separate context keeps the prefab's pending references apart from those of the file being
    // loaded. Its label names both files, so an error in the tree can be traced to either.
    LoadContext load(context.File + " (instance of '" + path + "')");
    load.Externals = &externals;
    load.TargetScene = &scene;
    // `pruned` is still null when nothing is removed. `SaveObject` writes no "prefab" key, so
    // nested instances arrive here as plain objects and this call does not come back to this
    // method.
    SceneObject* instance = BuildObject(scene, pruned.is_null() ? tree : pruned, parent, load);
    if (instance == nullptr) return nullptr;
    // The prefab's references all resolved in its template, so one that misses here points at
    // a part the node removes: it is left empty, as a reference to a destroyed part would be.
    for (auto& reference : load.PendingReferences) {
        if (Object* target = ObjectPath::Resolve(reference.Target, {instance}, true)) reference.Assign(target);
    }
    load.PendingReferences.clear();
    // The node's own keys belong to the file that wrote them: their errors name it and
    // their references resolve with the rest of it.
    ApplyOverrides(scene, *instance, tree, node, context);
    return instance;
}

// The caller sets `Roots` and `PathsFromRoot` first, after all objects are built, since a
// reference may name an object further down the file. The list is moved out, leaving the context
// with none pending. A path that finds nothing and a target of the wrong type are each logged, and
// the other references are still handled.
void SceneSerializer::ResolveReferences(LoadContext& context) {
    std::vector<LoadContext::PendingReference> pending = std::move(context.PendingReferences);
    context.PendingReferences.clear();
    for (auto& reference : pending) {
        Object* target = ObjectPath::Resolve(reference.Target, context.Roots, context.PathsFromRoot);
        if (target == nullptr) {
            context.ErrorAt(reference.JsonPath, "'#" + reference.Target + "' does not resolve");
        } else if (!reference.Assign(target)) {
            context.ErrorAt(reference.JsonPath, "'#" + reference.Target + "' is not of the type this field holds");
        }
    }
}

// Writes the node form that `BuildObject` reads. Name, position and rotation are always written,
// while tag, layer, active state, scale and empty lists are left out at their defaults: an
// untagged object on layer 0 with scale 1 gets none of those keys. Objects that came from an
// instance are written out in full, with no link to their prefab.
Json SceneSerializer::SaveObject(const SceneObject& object, SaveContext& context) {
    const Transform& transform = object.GetTransform();
    Json node = Json::object();
    node["name"] = object.Name;
    if (object.Tag != "Untagged") node["tag"] = object.Tag;
    if (object.Layer() != 0) node["layer"] = object.Layer();
    if (!object.ActiveSelf()) node["active"] = false;
    node["position"] = FieldCodec<glm::vec3>::Save(transform.LocalPosition(), context);
    node["rotation"] = FieldCodec<glm::quat>::Save(transform.LocalRotation(), context);
    if (transform.LocalScale() != glm::vec3(1.f)) node["scale"] = FieldCodec<glm::vec3>::Save(transform.LocalScale(), context);
    Json components = Json::array();
    for (const auto& component : object.Components()) {
        if (!component->IsAlive()) continue;
        const TypeInfo* info = TypeRegistry::FindFor(*component);
        // Without a registered factory the component could not be built again, so it is logged and
        // left out while the rest of the object is saved.
        if (info == nullptr || !info->CreateComponent) {
            Log::Error("'" + object.Name + "': a component of unregistered type " + typeid(*component).name() +
                       " cannot be saved or cloned");
            continue;
        }
        Json saved = Json::object();
        saved["type"] = info->Name;
        if (!component->Enabled()) saved["enabled"] = false;
        info->SaveFields(component.get(), saved, context);
        components.push_back(std::move(saved));
    }
    if (!components.empty()) node["components"] = std::move(components);
    Json children = Json::array();
    for (const Transform* child : transform.Children()) {
        // A destroyed child is skipped along with everything below it.
        if (child->GetObject().IsAlive()) children.push_back(SaveObject(child->GetObject(), context));
    }
    if (!children.empty()) node["children"] = std::move(children);
    return node;
}

bool SceneSerializer::LoadScene(Scene& scene, const std::string& contentPath) {
    const std::string path = Resources::Normalize(contentPath);
    std::optional<Json> document = Resources::ReadJson(path);
    if (!document) return false;
    LoadContext context(path);
    return LoadSceneJson(scene, *document, context);
}

// Reads the given file directly, without the content folders or the ".json" rule, and so repeats
// the syntax and depth checks that `LoadScene` gets from `ReadJson`.
bool SceneSerializer::LoadSceneFile(Scene& scene, const std::filesystem::path& file) {
    const std::optional<std::string> text = ContentFile::Read(file);
    if (!text) {
        Log::Error(file.string() + ": file cannot be read");
        return false;
    }
    const Json document = Json::parse(*text, nullptr, false);
    if (document.is_discarded()) {
        Log::Error(file.string() + ": JSON syntax error");
        return false;
    }
    if (const std::optional<std::string> deep = NestingLimits::FirstTooDeep(document)) {
        Log::Error(file.string() + ": " + *deep + ": " + NestingLimits::TooDeepMessage());
        return false;
    }
    LoadContext context(file.string());
    return LoadSceneJson(scene, document, context);
}

// Fails only when there is no "objects" list. Unknown keys and objects that cannot be built are
// logged, and the scene loads with what is left, so true does not mean the file had no errors.
bool SceneSerializer::LoadSceneJson(Scene& scene, const Json& document, LoadContext& context) {
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
        context.Error("a scene file needs an \"objects\" list");
        return false;
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "type" && it.key() != "objects") {
            JsonStep step(context, it.key());
            context.Error("unknown key '" + it.key() + "' of a scene");
        }
    }
    const Json& objects = document["objects"];
    std::vector<SceneObject*> roots;
    // Instances are gathered apart and appended after the loop: for a file holding A, an instance
    // P and B, the final list is A, B, P.
    std::vector<SceneObject*> instances;
    {
        JsonStep step(context, "objects");
        for (std::size_t i = 0; i < objects.size(); ++i) {
            JsonStep item(context, i);
            if (objects[i].is_object() && objects[i].contains("prefab")) {
                if (SceneObject* instance = BuildPrefabInstance(scene, objects[i], nullptr, context)) instances.push_back(instance);
            } else if (SceneObject* root = BuildObject(scene, objects[i], nullptr, context)) {
                roots.push_back(root);
            }
        }
    }
    // Instances are roots like the others: the scene's references may point into them, and
    // they wake with the rest of the file, so creation order holds across all of it.
    roots.insert(roots.end(), instances.begin(), instances.end());
    context.Roots = roots;
    context.PathsFromRoot = false;
    context.TargetScene = &scene;
    // References are resolved before `Awaken`, so objects do not wake with fields that are still
    // unassigned.
    ResolveReferences(context);
    scene.Awaken(roots);
    return true;
}

Json SceneSerializer::SaveScene(const Scene& scene) {
    SaveContext context;
    const std::vector<SceneObject*> roots = scene.Roots();
    // The context gets all roots before the first object is saved, because a field in one tree may
    // refer to an object in another.
    context.Roots.assign(roots.begin(), roots.end());
    Json objects = Json::array();
    for (const SceneObject* root : roots) objects.push_back(SaveObject(*root, context));
    return Json{{"type", "Scene"}, {"objects", std::move(objects)}};
}

Json SceneSerializer::SaveAsset(const Asset& asset) {
    const TypeInfo* info = TypeRegistry::FindFor(asset);
    if (info == nullptr || !info->CreateAsset) {
        Log::Error("'" + asset.Path + "': an asset of unregistered type " + typeid(asset).name() + " cannot be saved");
        // Becomes a JSON null, which callers can tell from the object a successful save gives.
        return nullptr;
    }
    SaveContext context;
    Json document = Json::object();
    document["type"] = info->Name;
    info->SaveFields(&asset, document, context);
    return document;
}

// ---- prefab variants --------------------------------------------------------------------

namespace {

// Follows the "base" chain by recursion and merges on the way back, so the deepest base comes
// first and each nearer file overrides it. A failure at any level gives up the whole chain. One
// context is used for all levels, so errors in a base are logged against the file first asked for.
std::optional<Json> Resolve(const std::string& path, const Json& document, LoadContext& context,
                            std::set<std::string>& visiting) {
    if (!document.is_object()) {
        context.Error("a prefab file must hold an object");
        return std::nullopt;
    }
    // A variant may have no "root"; the empty object then leaves the base as it is.
    Json root = document.contains("root") ? document["root"] : Json::object();
    if (!document.contains("base")) return Json{{"type", "Prefab"}, {"root", root}};
    JsonStep step(context, "base");
    if (!document["base"].is_string()) {
        context.Error("expected the content path of the base prefab");
        return std::nullopt;
    }
    const std::string basePath = Resources::Normalize(document["base"].get<std::string>());
    // `visiting` starts with the prefab itself, so its size is one more than the bases taken so
    // far. With a limit of 2, a third base finds size 3 and is refused.
    if (visiting.size() > static_cast<std::size_t>(NestingLimits::MaxBaseChain)) {
        context.ErrorAt("/base", "the base chain goes more than " + std::to_string(NestingLimits::MaxBaseChain) +
                                     " bases deep (next: '" + basePath + "')");
        return std::nullopt;
    }
    // If A has base B and B has base A, the set holds A and B when A comes up again; the insert
    // fails and the recursion ends.
    if (!visiting.insert(basePath).second) {
        context.Error("'" + basePath + "' is its own base (the base chain loops)");
        return std::nullopt;
    }
    std::string failure;
    std::optional<Json> baseDocument = Resources::ReadJson(basePath, &failure);
    if (!baseDocument) {
        context.Error("cannot load base prefab '" + basePath + "': " + failure);
        return std::nullopt;
    }
    std::optional<Json> resolvedBase = Resolve(basePath, *baseDocument, context, visiting);
    if (!resolvedBase) return std::nullopt;
    Json merged = (*resolvedBase)["root"];
    // A "root" that is not an object replaces the base's tree outright here, and `Prefab::Build`
    // then rejects it.
    PrefabMerge::MergeNode(merged, root);
    (void)path;
    return Json{{"type", "Prefab"}, {"root", std::move(merged)}};
}

} // namespace

std::optional<Json> SceneSerializer::ResolvePrefabJson(const std::string& contentPath, const Json& document,
                                                       LoadContext& context) {
    // Seeded with the prefab's own path, so that a file naming itself as base is caught at the
    // first step. Normalizing makes the path compare equal with or without ".json".
    std::set<std::string> visiting{Resources::Normalize(contentPath)};
    return Resolve(contentPath, document, context, visiting);
}

} // namespace engine
