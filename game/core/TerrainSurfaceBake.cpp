#include "game/core/TerrainSurfaceBake.h"

#include <cstddef>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/SceneSerializer.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/TerrainCollider.h"
#include "game/core/TerrainGroundEntity.h"

namespace game {
namespace {

constexpr std::string_view MarkerType = "TerrainGroundEntity";
constexpr const char* BakedFields[] = {"DominateTextures", "StepX", "StepZ"};

// Where a marker's component node sits: object indices from the "objects" list down
// through "children" lists, then the index in that object's "components".
struct NodePlace {
    std::vector<std::size_t> Objects;
    std::size_t Component = 0;

    std::string Pointer() const {
        std::string pointer = "/objects";
        for (std::size_t i = 0; i < Objects.size(); ++i) {
            if (i > 0) pointer += "/children";
            pointer += "/" + std::to_string(Objects[i]);
        }
        return pointer + "/components/" + std::to_string(Component);
    }
};

struct Marker {
    NodePlace Place;
    engine::Ref<TerrainGroundEntity> Entity;
};

struct BakedNode {
    NodePlace Place;
    engine::Json Fields;
};

bool IsMarkerNode(const engine::Json& component) {
    if (!component.is_object()) return false;
    const auto type = component.find("type");
    return type != component.end() && type->is_string() && type->get_ref<const std::string&>() == MarkerType;
}

using BuiltNodes = std::unordered_map<const engine::Json*, engine::SceneObject*>;

// Pairs the markers of a tree that is built but not yet created with their nodes. Until the
// creation hooks run an object holds one component per valid component node, in order, so
// its n-th marker is its n-th marker node. Instance nodes are left out: their terrains
// belong to the prefab file.
void CollectMarkers(const engine::Json& node, const BuiltNodes& built, NodePlace& place, std::vector<Marker>& out) {
    const auto found = built.find(&node);
    if (found == built.end()) return;
    const engine::SceneObject& object = *found->second;
    if (const auto components = node.find("components"); components != node.end() && components->is_array()) {
        std::vector<TerrainGroundEntity*> entities;
        for (const auto& component : object.Components()) {
            // Exact type, as the loader picks it by name; a derived type has a name of its own.
            if (typeid(*component) == typeid(TerrainGroundEntity)) {
                entities.push_back(static_cast<TerrainGroundEntity*>(component.get()));
            }
        }
        std::size_t seen = 0;
        for (std::size_t i = 0; i < components->size() && seen < entities.size(); ++i) {
            if (!IsMarkerNode((*components)[i])) continue;
            place.Component = i;
            out.push_back({place, entities[seen++]});
        }
    }
    if (const auto children = node.find("children"); children != node.end() && children->is_array()) {
        for (std::size_t i = 0; i < children->size(); ++i) {
            place.Objects.push_back(i);
            CollectMarkers((*children)[i], built, place, out);
            place.Objects.pop_back();
        }
    }
}

std::vector<BakedNode> Bake(const engine::Json& document, const std::string& sceneLabel) {
    engine::LoadContext context(sceneLabel);
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
        context.Error("a scene file needs an \"objects\" list");
        return {};
    }
    const engine::TypeInfo* info = engine::TypeRegistry::Find(MarkerType);
    if (info == nullptr) {
        engine::Log::Error(sceneLabel + ": the game's types are not registered; nothing baked");
        return {};
    }

    // Live, so that every terrain collider checks its painted data as it is enabled; the
    // scene never runs a frame and goes away with the bake.
    engine::Scene scratch;
    std::vector<std::pair<const engine::Json*, engine::SceneObject*>> builtList;
    context.BuiltNodes = &builtList;
    std::vector<Marker> markers;
    std::vector<engine::SceneObject*> roots;
    std::vector<engine::SceneObject*> instances;
    // The steps of SceneSerializer::LoadSceneJson, taken here so that each marker is paired
    // with its node before creation hooks can add, move or remove objects.
    const engine::Json& objects = document["objects"];
    {
        engine::JsonStep step(context, "objects");
        for (std::size_t i = 0; i < objects.size(); ++i) {
            engine::JsonStep item(context, i);
            const engine::Json& node = objects[i];
            if (node.is_object() && node.contains("prefab")) {
                // Built so the scene wakes as in play, but its terrains belong to the prefab file.
                if (engine::SceneObject* instance = engine::SceneSerializer::BuildPrefabInstance(scratch, node, nullptr, context)) {
                    instances.push_back(instance);
                }
            } else {
                builtList.clear();
                if (engine::SceneObject* root = engine::SceneSerializer::BuildObject(scratch, node, nullptr, context)) {
                    const BuiltNodes built(builtList.begin(), builtList.end());
                    NodePlace place{{i}, 0};
                    CollectMarkers(node, built, place, markers);
                    roots.push_back(root);
                }
            }
        }
    }
    roots.insert(roots.end(), instances.begin(), instances.end());
    context.Roots = roots;
    context.PathsFromRoot = false;
    context.TargetScene = &scratch;
    engine::SceneSerializer::ResolveReferences(context);
    scratch.Awaken(roots);

    engine::SaveContext save;
    std::vector<BakedNode> baked;
    for (const Marker& marker : markers) {
        const std::string where = sceneLabel + ": " + marker.Place.Pointer() + ": ";
        TerrainGroundEntity* entity = marker.Entity.Get();
        if (entity == nullptr) {
            engine::Log::Error(where + "the terrain was removed while the scene was created; not baked");
            continue;
        }
        // A collider makes its weights consistent only when enabled; unchecked ones cannot be read.
        if (const auto* terrain = entity->GetComponent<engine::TerrainCollider>();
            terrain != nullptr && !terrain->IsActiveAndEnabled()) {
            engine::Log::Error(where + "the terrain is inactive or its collider disabled; not baked");
            continue;
        }
        // Cleared first: an old bake must not pass for a new one when this one fails.
        entity->DominateTextures.clear();
        entity->CacheDominantTextures();
        if (entity->DominateTextures.empty()) {
            engine::Log::Error(where + "no painted terrain on this object; not baked");
            continue;
        }
        BakedNode node{marker.Place, engine::Json::object()};
        for (const char* name : BakedFields) {
            const engine::FieldInfo* field = info->FindField(name);
            if (field == nullptr) {
                engine::Log::Error(where + "TerrainGroundEntity has no field '" + name + "'");
                continue;
            }
            node.Fields[name] = field->Save(entity, save);
        }
        baked.push_back(std::move(node));
    }
    return baked;
}

// Writes the baked fields into their component nodes; Bake read this very structure.
template <class J>
int Apply(J& document, const std::vector<BakedNode>& baked) {
    for (const BakedNode& node : baked) {
        J* object = &document["objects"][node.Place.Objects.front()];
        for (std::size_t i = 1; i < node.Place.Objects.size(); ++i) object = &(*object)["children"][node.Place.Objects[i]];
        J& component = (*object)["components"][node.Place.Component];
        for (auto it = node.Fields.begin(); it != node.Fields.end(); ++it) component[it.key()] = J(it.value());
    }
    return static_cast<int>(baked.size());
}

} // namespace

int BakeTerrainSurfaces(engine::Json& sceneDocument, const std::string& sceneLabel) {
    return Apply(sceneDocument, Bake(sceneDocument, sceneLabel));
}

int BakeTerrainSurfaces(nlohmann::ordered_json& sceneDocument, const std::string& sceneLabel) {
    return Apply(sceneDocument, Bake(engine::Json(sceneDocument), sceneLabel));
}

} // namespace game
