#include "engine/data/SceneSerializer.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/data/ContentFile.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/ObjectPath.h"
#include "engine/data/Prefab.h"
#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
namespace {
void MergeNode(Json& base, const Json& over);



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
    Component& component = object.AttachComponent(info->CreateComponent(), info->ComponentHooks());
    if (node.contains("enabled")) {
        JsonStep step(context, "enabled");
        bool enabled = true;
        FieldCodec<bool>::Load(node["enabled"], enabled, context);
        component.SetEnabled(enabled);
    }
    info->LoadFields(&component, node, context, {"type", "enabled"});
}

const Json* Member(const Json& node, const char* key) {
    const auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

} // namespace

SceneObject* SceneSerializer::BuildObject(Scene& scene, const Json& node, Transform* parent, LoadContext& context) {
    if (!node.is_object()) {
        context.Error("expected an object node, got " + detail::KindOf(node));
        return nullptr;
    }
    std::string name = "Object";
    if (const Json* value = Member(node, "name")) {
        JsonStep step(context, "name");
        FieldCodec<std::string>::Load(*value, name, context);
    }
    SceneObject& object = scene.CreatePendingObject(std::move(name), parent);
    Transform& transform = object.GetTransform();
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        const Json& value = it.value();
        JsonStep step(context, key);
        if (key == "name" || key == "components" || key == "children") {
            continue;
        } else if (key == "tag") {
            FieldCodec<std::string>::Load(value, object.Tag, context);
        } else if (key == "layer") {
            int layer = object.Layer();
            FieldCodec<int>::Load(value, layer, context);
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
    if (const Json* components = Member(node, "components")) {
        JsonStep step(context, "components");
        if (!components->is_array()) {
            context.Error("expected a list of components");
        } else {
            for (std::size_t i = 0; i < components->size(); ++i) {
                JsonStep item(context, i);
                BuildComponent(object, (*components)[i], context);
            }
        }
    }
    if (const Json* children = Member(node, "children")) {
        JsonStep step(context, "children");
        if (!children->is_array()) {
            context.Error("expected a list of child objects");
        } else {
            for (std::size_t i = 0; i < children->size(); ++i) {
                JsonStep item(context, i);
                BuildObject(scene, (*children)[i], &transform, context);
            }
        }
    }
    return &object;
}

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
    LoadContext context(file.string());
    return LoadSceneJson(scene, document, context);
}

SceneObject* SceneSerializer::BuildPrefabInstance(Scene& scene, const Json& node, LoadContext& context) {
    JsonStep step(context, "prefab");
    if (!node["prefab"].is_string()) {
        context.Error("expected the content path of a prefab");
        return nullptr;
    }
    const std::string path = node["prefab"].get<std::string>();
    const Prefab* prefab = Resources::Load<Prefab>(path);
    if (prefab == nullptr || prefab->Root() == nullptr) {
        context.Error("cannot load prefab '" + path + "'");
        return nullptr;
    }
    // The same path as a clone: the prefab's tree as JSON, the scene's keys merged over it,
    // references inside resolved from the instance's root.
    SaveContext save;
    save.Roots = {prefab->Root()};
    save.PathsFromRoot = true;
    save.AllowExternals = true;
    Json merged = SaveObject(*prefab->Root(), save);
    Json overrides = node;
    overrides.erase("prefab");
    MergeNode(merged, overrides);

    LoadContext load(context.File + " (instance of '" + path + "')");
    load.Externals = &save.Externals;
    load.TargetScene = &scene;
    SceneObject* instance = BuildObject(scene, merged, nullptr, load);
    if (instance == nullptr) return nullptr;
    load.Roots = {instance};
    load.PathsFromRoot = true;
    ResolveReferences(load);
    return instance;
}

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
    std::vector<SceneObject*> instances;
    {
        JsonStep step(context, "objects");
        for (std::size_t i = 0; i < objects.size(); ++i) {
            JsonStep item(context, i);
            if (objects[i].is_object() && objects[i].contains("prefab")) {
                if (SceneObject* instance = BuildPrefabInstance(scene, objects[i], context)) instances.push_back(instance);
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
    ResolveReferences(context);
    scene.Awaken(roots);
    return true;
}

Json SceneSerializer::SaveScene(const Scene& scene) {
    SaveContext context;
    const std::vector<SceneObject*> roots = scene.Roots();
    context.Roots.assign(roots.begin(), roots.end());
    Json objects = Json::array();
    for (const SceneObject* root : roots) objects.push_back(SaveObject(*root, context));
    return Json{{"type", "Scene"}, {"objects", std::move(objects)}};
}

Json SceneSerializer::SaveAsset(const Asset& asset) {
    const TypeInfo* info = TypeRegistry::FindFor(asset);
    if (info == nullptr || !info->CreateAsset) {
        Log::Error("'" + asset.Path + "': an asset of unregistered type " + typeid(asset).name() + " cannot be saved");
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

void MergeNode(Json& base, const Json& over);

std::string TypeOf(const Json& component) {
    return component.is_object() && component.contains("type") && component["type"].is_string()
               ? component["type"].get<std::string>()
               : std::string();
}

std::string NameOf(const Json& node) {
    return node.is_object() && node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>()
                                                                                 : std::string("Object");
}

bool Removes(const Json& entry) {
    if (!entry.is_object()) return false;
    const auto it = entry.find("remove");
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

// The entry without its "remove": false marker, which is not an object key.
Json WithoutMarker(const Json& entry) {
    Json copy = entry;
    if (copy.is_object()) {
        const auto it = copy.find("remove");
        if (it != copy.end() && it->is_boolean()) copy.erase(it);
    }
    return copy;
}

// Objects merge key by key; everything else replaces.
void MergeValue(Json& base, const Json& over) {
    if (base.is_object() && over.is_object()) {
        for (auto it = over.begin(); it != over.end(); ++it) MergeValue(base[it.key()], it.value());
    } else {
        base = over;
    }
}

// Matches the n-th entry with a key among `over` to the n-th with that key in `base`.
template <class KeyOf, class MergeEntry>
void MergeList(Json& base, const Json& over, KeyOf keyOf, MergeEntry mergeEntry) {
    std::vector<bool> removed(base.size(), false);
    for (const Json& entry : over) {
        const std::string key = keyOf(entry);
        int occurrence = 0;
        for (const Json& earlier : over) {
            if (&earlier == &entry) break;
            if (keyOf(earlier) == key) ++occurrence;
        }
        int seen = 0;
        std::size_t match = base.size();
        for (std::size_t i = 0; i < base.size(); ++i) {
            if (keyOf(base[i]) == key && seen++ == occurrence) {
                match = i;
                break;
            }
        }
        if (match == base.size()) {
            if (!Removes(entry)) base.push_back(WithoutMarker(entry));
            removed.push_back(false);
        } else if (Removes(entry)) {
            removed[match] = true;
        } else {
            mergeEntry(base[match], WithoutMarker(entry));
        }
    }
    Json kept = Json::array();
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (!removed[i]) kept.push_back(std::move(base[i]));
    }
    base = std::move(kept);
}

void MergeNode(Json& base, const Json& over) {
    if (!base.is_object() || !over.is_object()) {
        base = over;
        return;
    }
    for (auto it = over.begin(); it != over.end(); ++it) {
        const std::string& key = it.key();
        const Json& value = it.value();
        if (key == "components" && value.is_array() && base.contains(key) && base[key].is_array()) {
            MergeList(base[key], value, TypeOf, [](Json& into, const Json& from) { MergeValue(into, from); });
        } else if (key == "children" && value.is_array() && base.contains(key) && base[key].is_array()) {
            MergeList(base[key], value, NameOf, [](Json& into, const Json& from) { MergeNode(into, from); });
        } else {
            base[key] = value;
        }
    }
}

std::optional<Json> Resolve(const std::string& path, const Json& document, LoadContext& context,
                            std::set<std::string>& visiting) {
    if (!document.is_object()) {
        context.Error("a prefab file must hold an object");
        return std::nullopt;
    }
    Json root = document.contains("root") ? document["root"] : Json::object();
    if (!document.contains("base")) return Json{{"type", "Prefab"}, {"root", root}};
    JsonStep step(context, "base");
    if (!document["base"].is_string()) {
        context.Error("expected the content path of the base prefab");
        return std::nullopt;
    }
    const std::string basePath = Resources::Normalize(document["base"].get<std::string>());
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
    MergeNode(merged, root);
    (void)path;
    return Json{{"type", "Prefab"}, {"root", std::move(merged)}};
}

} // namespace

std::optional<Json> SceneSerializer::ResolvePrefabJson(const std::string& contentPath, const Json& document,
                                                       LoadContext& context) {
    std::set<std::string> visiting{Resources::Normalize(contentPath)};
    return Resolve(contentPath, document, context, visiting);
}

} // namespace engine
